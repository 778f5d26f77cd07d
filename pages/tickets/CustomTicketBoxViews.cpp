// Agent folders: list, add (names unique per agent, hung under the agent's own "my tickets"
// view) and delete in batches, moving the agent's tickets out of deleted folders first.
#include "pages/tickets/CustomTicketBoxViews.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kObjectAgent = 1;
constexpr size_t kBatch = 25;

}  // namespace

int CCustomTicketBoxViews::Run(PageEntry_t&) {
    m_request->GetURLInt("AgentID", m_agentID, false);
    std::string action;
    if (m_request->IsXMLRequest()) m_request->GetXMLFormString("action", action, true);
    const bool change = action == "insert" || action == "delete";
    unsigned char level = 4;
    if (m_agentID == 0)
        RequireAdmin();
    else
        level = RequireAccess(kObjectAgent, m_agentID, change ? 3 : 2);
    if (action == "insert")
        AddFolder();
    else if (action == "delete")
        DeleteFolders();
    else
        ListFolders(level);
    return 0;
}

std::vector<int> CCustomTicketBoxViews::ParseFolderIds(const std::string& text) {
    std::vector<int> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos) {
            item = item.substr(first, last - first + 1);
            char* stop = nullptr;
            errno = 0;
            const long value = std::strtol(item.c_str(), &stop, 10);
            if (*stop == '\0' && errno == 0 && value >= INT32_MIN && value <= INT32_MAX)
                ids.push_back(static_cast<int>(value));
        }
        start = end + 1;
    }
    return ids;
}

void CCustomTicketBoxViews::ListFolders(unsigned char level) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("access", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("level", static_cast<int>(level));
    doc.LeaveElement();

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    int32_t folderID = 0;
    char name[56] = {};
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(folderID);
    query.BindCol(name, sizeof name);
    query.Execute("SELECT FolderID, Name FROM Folders WHERE AgentID = ?");
    doc.AddElement("myfolders", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("folder", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "id", folderID);
        doc.EnterElement();
        doc.AddElement("name", name, false, true);
        doc.LeaveElement();
    }
    doc.LeaveElement();
}

void CCustomTicketBoxViews::AddFolder() {
    char name[56] = {};
    m_request->GetXMLFormBuffer("txtFolder", name, 55, false);
    if (name[0] == '\0') return;

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    int32_t parent = 0;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindParam(agent);
    query.BindCol(parent);
    query.Execute(
        "SELECT TicketBoxViewID FROM TicketBoxViews WHERE (AgentID = ?) AND (TicketBoxID = 0) "
        "AND (AgentBoxID = ?) AND (TicketBoxViewTypeID = 1)");
    if (query.Fetch() != 0) parent = 0;

    int32_t existing = 0;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindParam(name);
    query.BindCol(existing);
    query.Execute("SELECT FolderID FROM Folders WHERE AgentID = ? AND Name = ?");
    if (query.Fetch() == 0)
        throw CORVException("CustomTicketBoxViews", __LINE__, 1541,
                            "The specified folder already exists", 0, "txtFolder");

    query.Initialize(1, 0);
    query.BindParam(name);
    query.BindParam(agent);
    query.BindParam(parent);
    query.Execute("INSERT INTO Folders (Name, AgentID, ParentID) VALUES(?, ?, ?)");
}

void CCustomTicketBoxViews::DeleteFolders() {
    std::string selection;
    m_request->GetXMLFormString("selectID", selection, false);
    const std::vector<int> ids = ParseFolderIds(selection);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    for (size_t at = 0; at < ids.size(); at += kBatch) {
        // Rendered from parsed integers only, so the list cannot carry SQL.
        std::string list;
        for (size_t i = at; i < ids.size() && i < at + kBatch; ++i) {
            if (!list.empty()) list += ',';
            list += std::to_string(ids[i]);
        }
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.Execute(
            ("UPDATE Tickets SET FolderID = 0 WHERE OwnerID = ? AND FolderID IN (" + list + ")")
                .c_str());
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.Execute(
            ("DELETE FROM Folders WHERE AgentID = ? AND FolderID IN (" + list + ")").c_str());
    }
}
