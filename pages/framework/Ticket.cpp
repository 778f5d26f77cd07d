// The ticket object's data, loading, access checks, XML and agent-activity rows. State and
// property changes live in TicketChanges.cpp, the edit lock in TicketLock.cpp, merge, delete
// and creation in TicketMerge.cpp.
#include "pages/framework/Ticket.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr SQLLEN kTimestampLength = sizeof(TIMESTAMP_STRUCT);
// AgentActivityLog.Data1 and Data2 hold 50 bytes.
constexpr size_t kActivityDataBytes = 50;

std::string CutUtf8(const char* text, size_t bytes) {
    std::string out = text ? text : "";
    if (out.size() <= bytes) return out;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
    out.resize(end);
    return out;
}

}  // namespace

const int CTicket::kSwitchParameter[kSwitchCount] = {48, 50, 51, 52, 53, 54, 55,
                                                     56, 57, 58, 59, 84, 85, 86};

CTicket::CTicket(CISAPIData* request, int ticketId) : CXMLDataClass(request) {
    m_TicketID = ticketId;
    m_TicketStateID = kTicketOpen;
    m_TicketBoxID = 1;
    m_PriorityID = 3;
    m_IsDeleted = kTicketNotStored;
    GetTimeStamp(&m_DateCreated);
    m_DateCreatedLen = kTimestampLength;
    m_OpenTimestamp = m_DateCreated;
    m_OpenTimestampLen = kTimestampLength;
    m_DeletedTimeLen = SQL_NULL_DATA;
    m_LockedTimeLen = SQL_NULL_DATA;
    m_TicklerDateToReopenLen = SQL_NULL_DATA;
    for (int i = 0; i < kSwitchCount; ++i)
        GetServerParameter(kSwitchParameter[i], m_switches[i], "");
}

CTicket::~CTicket() {
    if (m_keepLock || m_lockCount <= 0 || m_TicketID <= 0) return;
    try {
        Unlock(true);
    } catch (const CORVException& e) {
        TheDebugLog().Write(
            (std::string("CTicket::~CTicket unlock failed: ") + e.GetMessageText()).c_str());
    } catch (const ODBCError_t& e) {
        TheDebugLog().Write(
            (std::string("CTicket::~CTicket unlock failed: ") + e.m_message).c_str());
    } catch (...) {
        TheDebugLog().Write("CTicket::~CTicket unlock failed");
    }
}

int CTicket::Run(PageEntry_t&) {
    return -1;
}

bool CTicket::ReadRow(TTickets& row) {
    row.m_TicketID = m_TicketID;
    return row.TTickets::Query(*m_request->m_statement) == 0;
}

unsigned char CTicket::Query() {
    if (m_TicketID <= 0) TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
    TTickets row;
    if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
    static_cast<TTickets&>(*this) = row;
    m_accessLevel = RequireRead(false);
    return m_accessLevel;
}

void CTicket::QueryBoxAndOwner(int& ticketBoxId, int& ownerId) {
    if (m_TicketID <= 0)
        TICKET_FAIL(kTicketFailure, CORVString("A valid Ticket ID must be specified"));
    int32_t id = m_TicketID, box = 0, owner = 0;
    SQLLEN boxLen = 0, ownerLen = 0;
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindCol(box, &boxLen);
    q.BindCol(owner, &ownerLen);
    q.BindParam(id);
    q.Execute("SELECT TicketBoxID, OwnerID FROM Tickets WHERE TicketID = ?");
    if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
    ticketBoxId = box;
    ownerId = owner;
}

void CTicket::BoxAndOwner(bool reRead, int& ticketBoxId, int& ownerId) {
    if (reRead) {
        QueryBoxAndOwner(ticketBoxId, ownerId);
    } else {
        ticketBoxId = m_TicketBoxID;
        ownerId = m_OwnerID;
    }
}

// Rights on a ticket come from its box, and for an owned ticket also from the owning agent: who
// may see or change an agent's work may see or change that agent's tickets.
unsigned char CTicket::RequireRead(bool reRead) {
    if (SessionIsAdmin()) return kAccessDelete;
    int box = 0, owner = 0;
    BoxAndOwner(reRead, box, owner);
    if (owner <= 0) return RequireAccess(kObjectTicketBox, box, kAccessView);
    const unsigned char boxLevel = GetAccessLevel(kObjectTicketBox, box);
    if (boxLevel >= kAccessDelete) return boxLevel;
    const unsigned char level = std::max(boxLevel, GetAccessLevel(kObjectAgent, owner));
    if (level < kAccessView) ThrowAccessDenied(kObjectTicketBox, box, kAccessView);
    return level;
}

unsigned char CTicket::RequireEdit(bool reRead) {
    if (SessionIsAdmin()) return kAccessDelete;
    int box = 0, owner = 0;
    BoxAndOwner(reRead, box, owner);
    if (owner <= 0) return RequireAccess(kObjectTicketBox, box, kAccessChange);
    const unsigned char boxLevel = GetAccessLevel(kObjectTicketBox, box);
    if (boxLevel >= kAccessDelete) return boxLevel;
    if (std::max(boxLevel, GetAccessLevel(kObjectAgent, owner)) < kAccessChange)
        ThrowAccessDenied(kObjectTicketBox, box, kAccessChange);
    return kAccessChange;
}

unsigned char CTicket::RequireDelete(bool reRead) {
    if (SessionIsAdmin()) return kAccessDelete;
    int box = 0, owner = 0;
    BoxAndOwner(reRead, box, owner);
    return RequireAccess(kObjectTicketBox, box, kAccessDelete);
}

void CTicket::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Ticket", nullptr, false, true);
    const int e = doc.GetChild();
    std::string text;
    auto cached = [&](bool found, const char* fallback) -> const std::string& {
        if (!found) text = fallback;
        return text;
    };
    auto agentName = [&](int agentId) -> const std::string& {
        text.clear();
        if (agentId == 0)
            text = "-- NONE --";
        else
            GetAgentName(agentId, text);
        return text;
    };

    if (m_TicketStateID == kTicketReopened) m_TicketStateID = kTicketOpen;
    const int lockedBy = m_LockedBy == SessionAgentID() ? 0 : m_LockedBy;

    doc.SetAttribute(e, "ID", m_TicketID);
    doc.SetAttribute(e, "TicketBoxID", m_TicketBoxID);
    doc.SetAttribute(e, "TicketBox", cached(GetTicketBoxName(m_TicketBoxID, text), "Unknown"));
    doc.SetAttribute(e, "PriorityID", m_PriorityID);
    doc.SetAttribute(e, "PriorityName",
                     cached(GetTicketPriorityName(m_PriorityID, text), "Unknown"));
    doc.SetAttribute(e, "StateID", m_TicketStateID);
    doc.SetAttribute(e, "StateName", cached(GetTicketStateName(m_TicketStateID, text), "Unknown"));
    doc.SetAttribute(e, "OwnerID", m_OwnerID);
    doc.SetAttribute(e, "Owner", agentName(m_OwnerID));
    CORVString date;
    GetDateTimeString(&m_DateCreated, m_DateCreatedLen, &date, true, true);
    doc.SetAttribute(e, "DateCreated", date.c_str());
    doc.SetAttribute(e, "OpenMins", m_OpenMins);
    doc.SetAttribute(e, "LockedBy", lockedBy);
    doc.SetAttribute(e, "LockedByName", agentName(lockedBy));
    doc.SetAttribute(e, "AccessLevel", m_accessLevel);
    doc.SetAttribute(e, "Subject", m_Subject[0] ? m_Subject : "[No Subject]");
    doc.SetAttribute(e, "Contact", m_Contacts[0] ? m_Contacts : "[No Contacts]");
    doc.SetAttribute(e, "FolderID", m_FolderID);
    doc.SetAttribute(e, "usetickler", m_UseTickler);
    CORVString reopen;
    if (m_UseTickler && m_TicklerDateToReopenLen != SQL_NULL_DATA)
        GetLongDateString(m_TicklerDateToReopen.year, m_TicklerDateToReopen.month,
                          m_TicklerDateToReopen.day, &reopen);
    doc.SetAttribute(e, "reopentime", reopen.empty() ? "NULL" : reopen.c_str());
    doc.SetAttribute(e, "TicketCategoryID", m_TicketCategoryID);
    GetTicketCategoryName(m_TicketCategoryID, text);  // "Unassigned" when not cached
    doc.SetAttribute(e, "TicketCategoryName", text);
}

bool CTicket::IsSwitchOn(Switch which) const {
    return std::atoi(m_switches[which].c_str()) > 0;
}

bool CTicket::IsActivityEnabled(int activityId) const {
    Switch gate;
    switch (activityId) {
        case kActivityDeletedTicket:
        case kActivityMergedTicket:
            gate = kSwitchTicketDelete;
            break;
        case kActivityCreatedTicket:
            gate = kSwitchTicketCreate;
            break;
        case kActivityMovedTicket:
            gate = kSwitchTicketMove;
            break;
        case kActivityEscalatedTicket:
            gate = kSwitchTicketEscalate;
            break;
        case kActivityReassignedTicket:
            gate = kSwitchTicketReassign;
            break;
        case kActivityRestoredTicket:
            gate = kSwitchTicketRestore;
            break;
        case kActivityOpenedTicket:
            gate = kSwitchTicketOpen;
            break;
        case kActivityClosedTicket:
            gate = kSwitchTicketClose;
            break;
        case kActivityAddedMessage:
        case kActivityCopiedMessage:
        case kActivitySavedMessage:
            gate = kSwitchMessageAdd;
            break;
        case kActivityDeletedMessage:
            gate = kSwitchMessageDelete;
            break;
        case kActivityRevokedMessage:
            gate = kSwitchMessageRevoke;
            break;
        case kActivityReleasedMessage:
            gate = kSwitchMessageRelease;
            break;
        case kActivityReturnedMessage:
            gate = kSwitchMessageReturn;
            break;
        default:
            return false;  // no switch of the ticket object gates it
    }
    return IsSwitchOn(kSwitchAgentActivity) && IsSwitchOn(gate);
}

void CTicket::LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                               const char* data1, const char* data2) {
    const int32_t values[5] = {agentId, activityId, id1, id2, id3};
    const std::string text1 = CutUtf8(data1, kActivityDataBytes);
    const std::string text2 = CutUtf8(data2, kActivityDataBytes);
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    for (const int32_t& v : values) q.BindParam(v);
    q.BindParam(text1.c_str());
    q.BindParam(text2.c_str());
    q.Execute(
        "INSERT INTO AgentActivityLog (AgentID,ActivityID,ID1,ID2,ID3,Data1,Data2) VALUES "
        "(?,?,?,?,?,?,?)");
}

void CTicket::GetSubject(std::string& out) {
    try {
        int32_t id = m_TicketID;
        char subject[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindCol(subject, sizeof(subject), &len);
        q.BindParam(id);
        q.Execute("SELECT Subject FROM Tickets WHERE TicketID = ?");
        if (q.Fetch() != 0) return;
        out = (len == SQL_NULL_DATA || subject[0] == '\0') ? "[No Subject]" : subject;
    } catch (...) {
        // The subject only decorates a failure text; a failing read must not hide that failure.
    }
}

void CTicket::GetTicketLabel(const CORVException& caught, std::string& out) {
    out.clear();
    if (caught.m_code == kTicketFailure) {
        out = std::to_string(m_TicketID);
        return;
    }
    GetSubject(out);
}

void CTicket::Rethrow(const CORVException& caught, const char* format, bool byId) {
    std::string label;
    if (byId)
        label = std::to_string(m_TicketID);
    else
        GetTicketLabel(caught, label);
    CORVString text;
    text.Format(format, label.c_str(), caught.GetMessageText());
    TICKET_FAIL(caught.m_code, text);
}

int CTicket::GetMessageCount(bool requireRead) {
    if (requireRead) RequireRead(true);
    int32_t id = m_TicketID, count = 0;
    SQLLEN len = 0;
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindCol(count, &len);
    q.BindParam(id);
    q.Execute(
        "SELECT (SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=0 AND TicketID = "
        "Tickets.TicketID) + (SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=0 AND "
        "TicketID = Tickets.TicketID) FROM Tickets WHERE TicketID=? AND IsDeleted=0");
    if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
    return count;
}

int CTicket::GetNoteCount() {
    int32_t id = m_TicketID, count = 0;
    SQLLEN len = 0;
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindCol(count, &len);
    q.BindParam(id);
    q.Execute("SELECT COUNT(*) FROM TicketNotes WHERE TicketID = ? ");
    q.Fetch();
    return count;
}
