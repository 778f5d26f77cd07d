// The session file: the sessions written as XML at every housekeeping round and at shutdown,
// read once at start-up and deleted, so that agents stay logged in across a restart. The file
// holds live session ids, so it is private to the service account and is only trusted when
// nobody else could have written it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "platform/ConfigStore.h"
#include "runtime/RequestGuard.h"
#include "runtime/SessionManager.h"

namespace {

void SetTimeAttributes(CXMLDocument& doc, int element, const char* high, const char* low,
                       const SYSTEMTIME& time) {
    const int64_t value = SystemTimeToFileTime64(time);
    doc.SetAttribute(element, high, static_cast<int>(static_cast<int32_t>(value >> 32)));
    doc.SetAttribute(element, low,
                     static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(value))));
}

void SetDisplayTime(CXMLDocument& doc, int element, const char* name, const SYSTEMTIME& time) {
    CORVString text;
    GetSystemTimeString(&time, &text, true, true);
    doc.SetAttribute(element, name, text.c_str());
}

SYSTEMTIME ReadTime(const CXMLDocument& doc, const char* high, const char* low) {
    const uint32_t h = static_cast<uint32_t>(std::atoi(doc.GetChildAttribute(high).c_str()));
    const uint32_t l = static_cast<uint32_t>(std::atoi(doc.GetChildAttribute(low).c_str()));
    SYSTEMTIME out{};
    FileTime64ToSystemTime(static_cast<int64_t>((uint64_t(h) << 32) | l), &out);
    return out;
}

int ReadInt(const CXMLDocument& doc, const char* name) {
    return std::atoi(doc.GetChildAttribute(name).c_str());
}

// Steps to the next child when it has that name; the file lists each kind in one run, so a
// child of another kind ends the run and the position stays where it was.
bool NextChildNamed(CXMLDocument& doc, const char* name) {
    doc.SavePosition("run");
    if (doc.FindChildElement(nullptr) && doc.GetChildTagName() == name) return true;
    doc.RestorePosition("run");
    return false;
}

// Written whole under another name and renamed, so a reader never sees half a file; the mode
// keeps the session ids from every other account.
bool WritePrivateFile(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Only a file of this account that no one else may write can carry sessions into the process.
bool IsTrustedFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

}  // namespace

std::string CSessionManager::SessionFilePath() {
    return ConfigStore::RunFolder() + "/sessions.xml";
}

void CSessionManager::AddSessionsXML(CXMLDocument* doc, bool withKeys) {
    {
        CCritSecLock guard(browserLock);
        for (const auto& [id, session] : browserSessions) {
            doc->AddElement("BrowserSession", session.LastPage, false, true);
            const int e = doc->GetChild();
            doc->SetAttribute(e, "ID", id);
            doc->SetAttribute(e, "AgentID", session.AgentID);
            SetTimeAttributes(*doc, e, "LastRequestHigh", "LastRequestLow", session.LastRequest);
            doc->SetAttribute(e, "IP", session.IP);
            doc->SetAttribute(e, "UserAgent", session.UserAgent);
            SetDisplayTime(*doc, e, "LastRequest", session.LastRequest);
            if (withKeys && !session.RecoveryKey.empty())
                doc->SetAttribute(e, "RecoveryKey", session.RecoveryKey);
            if (withKeys) doc->SetAttribute(e, "RequestToken", session.RequestToken);
        }
    }
    {
        CCritSecLock guard(agentLock);
        for (const auto& [id, session] : agentSessions) {
            doc->AddElement("AgentSession", nullptr, false, true);
            const int e = doc->GetChild();
            doc->SetAttribute(e, "AgentID", session.AgentID);
            doc->SetAttribute(e, "IsAdmin", session.IsAdmin ? 1 : 0);
            SetTimeAttributes(*doc, e, "CreateTimeHigh", "CreateTimeLow", session.CreateTime);
            doc->SetAttribute(e, "AgentUserName", session.AgentUserName);
            doc->SetAttribute(e, "EscalateToAgentID", session.EscalateToAgentID);
            doc->SetAttribute(e, "RefCount", session.RefCount);
            doc->SetAttribute(e, "MaxRowsPerPage", session.MaxRowsPerPage);
            doc->SetAttribute(e, "IP", session.IP);
            if (withKeys) doc->SetAttribute(e, "Credentials", session.Credentials);
            SetDisplayTime(*doc, e, "CreateTime", session.CreateTime);
            doc->EnterElement();
            if (!session.UserXML.empty()) doc->AddSubDocument(session.UserXML, false, true);
            doc->LeaveElement();
        }
    }
    CCritSecLock guard(resetLock);
    if (!resetPending) return;
    for (int32_t agentId : resetAgents) {
        doc->AddElement("ResetLock", nullptr, false, true);
        doc->SetAttribute(doc->GetChild(), "AgentID", agentId);
    }
}

void CSessionManager::SaveSessions() {
    CXMLDocument doc;
    doc.SetDocument("<root/>");
    doc.FindElement();
    AddSessionsXML(&doc, true);
    doc.AddElement("Version", kFileVersion, false, true);
    if (!WritePrivateFile(SessionFilePath(), doc.Text()))
        TheDebugLog().Write(
            "CSessionManager::SaveSessions - the session file could not be written");
}

void CSessionManager::LoadSessions() {
    // Other front ends may share the database, so without a file of its own this front end
    // knows of no session it held and releases nothing: their agents' locks and unsaved replies
    // are theirs to release.
    const std::string path = SessionFilePath();
    CXMLDocument doc;
    if (!IsTrustedFile(path) || !doc.LoadFile(path.c_str()) || !doc.FindElement()) {
        if (access(path.c_str(), F_OK) == 0 && !IsTrustedFile(path)) {
            TheDebugLog().Write(
                "CSessionManager::LoadSessions - ignoring a session file that other accounts "
                "could have written");
            unlink(path.c_str());
        }
        return;
    }
    std::string version;
    if (doc.FindChildElement("Version")) version = doc.GetChildData();
    if (version != kFileVersion) {
        // Nothing is restored, so what the listed agents held here is released.
        doc.ResetPosition();
        doc.FindElement();
        CCritSecLock guard(resetLock);
        while (doc.FindChildElement("AgentSession")) resetAgents.push_back(ReadInt(doc, "AgentID"));
        resetPending = !resetAgents.empty();
        unlink(path.c_str());
        return;
    }

    doc.ResetPosition();
    doc.FindElement();
    {
        CCritSecLock guard(browserLock);
        while (NextChildNamed(doc, "BrowserSession")) {
            CBrowserSession session;
            const std::string id = doc.GetChildAttribute("ID");
            session.AgentID = ReadInt(doc, "AgentID");
            session.LastRequest = ReadTime(doc, "LastRequestHigh", "LastRequestLow");
            session.IP = doc.GetChildAttribute("IP");
            session.UserAgent = doc.GetChildAttribute("UserAgent");
            session.LastPage = doc.GetChildData();
            session.RecoveryKey = doc.GetChildAttribute("RecoveryKey");
            session.RequestToken = doc.GetChildAttribute("RequestToken");
            // A session saved before sessions had tokens gets one: its pages carry it from
            // the next one on.
            if (session.RequestToken.empty()) session.RequestToken = CRequestGuard::NewToken();
            browserSessions[id] = session;
        }
    }

    std::unique_ptr<CODBCQuery> query;
    bool databaseDown = false;
    {
        CCritSecLock guard(agentLock);
        while (NextChildNamed(doc, "AgentSession")) {
            CAgentSession session;
            session.AgentID = ReadInt(doc, "AgentID");
            session.CreateTime = ReadTime(doc, "CreateTimeHigh", "CreateTimeLow");
            session.IsAdmin = ReadInt(doc, "IsAdmin") != 0;
            session.AgentUserName = doc.GetChildAttribute("AgentUserName");
            session.EscalateToAgentID = ReadInt(doc, "EscalateToAgentID");
            session.RefCount = ReadInt(doc, "RefCount");
            session.MaxRowsPerPage = ReadInt(doc, "MaxRowsPerPage");
            session.IP = doc.GetChildAttribute("IP");
            // A file of an older build has none: the monitor's next round gives them.
            session.Credentials = doc.GetChildAttribute("Credentials");
            doc.EnterElement();
            if (doc.FindChildElement("user")) session.UserXML = doc.GetChildSubDocument();
            doc.LeaveElement();
            agentSessions[static_cast<uint32_t>(session.AgentID)] = session;
            // The settings come fresh from the database. When it cannot be reached the sessions
            // are kept and reloaded at their next request instead of failing the start.
            if (!databaseDown) {
                try {
                    if (!query) query = std::make_unique<CODBCQuery>();
                    RefreshAgentSession(&session, *query->GetConnection());
                    continue;
                } catch (const ODBCError_t& e) {
                    TheDebugLog().Write(
                        (std::string("CSessionManager::LoadSessions - agent sessions kept for a "
                                     "later reload: ") +
                         e.m_message)
                            .c_str());
                    databaseDown = true;
                } catch (const CORVException& e) {
                    TheDebugLog().Write(
                        (std::string("CSessionManager::LoadSessions - agent sessions kept for a "
                                     "later reload: ") +
                         e.GetMessageText())
                            .c_str());
                    databaseDown = true;
                }
            }
            agentSessions[static_cast<uint32_t>(session.AgentID)].RefreshPending = true;
        }
    }

    {
        // A release of "every agent" in a file of an older build names no one; on a shared
        // database it is not this front end's to do.
        CCritSecLock guard(resetLock);
        while (doc.FindChildElement("ResetLock")) resetAgents.push_back(ReadInt(doc, "AgentID"));
        resetPending = !resetAgents.empty();
    }
    unlink(path.c_str());
}
