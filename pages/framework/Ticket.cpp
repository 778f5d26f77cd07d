// The ticket object's data, loading, access checks, XML and agent-activity rows. State and
// property changes live in TicketChanges.cpp, the edit lock in TicketLock.cpp, merge, delete
// and creation in TicketMerge.cpp.
#include "pages/framework/Ticket.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.sql.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"
#include "domain/TicketReadRule.h"

namespace {

constexpr SQLLEN kTimestampLength = sizeof(TIMESTAMP_STRUCT);
// AgentActivityLog.Data1 and Data2 hold 50 bytes.
constexpr size_t kActivityDataBytes = 50;

// The stored row, read into the record the ticket object is: the record keeps a NULL indicator
// beside each value, which its readers test.
struct TicketRow {
    std::optional<int32_t> state, box, owner;
    std::optional<std::string> subject, contacts;
    std::optional<int32_t> priority;
    std::optional<TIMESTAMP_STRUCT> created, opened;
    std::optional<int32_t> openMins;
    std::optional<bool> autoReplied, ageAlerted;
    std::optional<unsigned char> deleted;
    std::optional<TIMESTAMP_STRUCT> deletedTime;
    std::optional<int32_t> deletedBy;
    std::optional<TIMESTAMP_STRUCT> lockedTime;
    std::optional<int32_t> lockedBy, category;
    std::optional<bool> useTickler;
    std::optional<TIMESTAMP_STRUCT> reopen;
    std::optional<int32_t> folder;
    auto Columns() {
        return std::tie(state, box, owner, subject, contacts, priority, created, opened, openMins,
                        autoReplied, ageAlerted, deleted, deletedTime, deletedBy, lockedTime,
                        lockedBy, category, useTickler, reopen, folder);
    }
};
const CStatement<TicketRow(int32_t)> kRow{
    "Ticket.Row",
    "SELECT TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,PriorityID,DateCreated,"
    "OpenTimestamp,OpenMins,AutoReplied,AgeAlerted,IsDeleted,DeletedTime,DeletedBy,LockedTime,"
    "LockedBy,TicketCategoryID,UseTickler,TicklerDateToReopen,FolderID FROM Tickets WHERE "
    "TicketID=?"};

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
    StoreNull(m_DeletedTimeLen);
    StoreNull(m_LockedTimeLen);
    StoreNull(m_TicklerDateToReopenLen);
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
    const std::optional<TicketRow> read = kRow.One(Db(), m_TicketID);
    if (!read) return false;
    Store(read->state, row.m_TicketStateID, row.m_TicketStateIDLen);
    Store(read->box, row.m_TicketBoxID, row.m_TicketBoxIDLen);
    Store(read->owner, row.m_OwnerID, row.m_OwnerIDLen);
    Store(read->subject, row.m_Subject, row.m_SubjectLen);
    Store(read->contacts, row.m_Contacts, row.m_ContactsLen);
    Store(read->priority, row.m_PriorityID, row.m_PriorityIDLen);
    Store(read->created, row.m_DateCreated, row.m_DateCreatedLen);
    Store(read->opened, row.m_OpenTimestamp, row.m_OpenTimestampLen);
    Store(read->openMins, row.m_OpenMins, row.m_OpenMinsLen);
    Store(read->autoReplied, row.m_AutoReplied, row.m_AutoRepliedLen);
    Store(read->ageAlerted, row.m_AgeAlerted, row.m_AgeAlertedLen);
    Store(read->deleted, row.m_IsDeleted, row.m_IsDeletedLen);
    Store(read->deletedTime, row.m_DeletedTime, row.m_DeletedTimeLen);
    Store(read->deletedBy, row.m_DeletedBy, row.m_DeletedByLen);
    Store(read->lockedTime, row.m_LockedTime, row.m_LockedTimeLen);
    Store(read->lockedBy, row.m_LockedBy, row.m_LockedByLen);
    Store(read->category, row.m_TicketCategoryID, row.m_TicketCategoryIDLen);
    Store(read->useTickler, row.m_UseTickler, row.m_UseTicklerLen);
    Store(read->reopen, row.m_TicklerDateToReopen, row.m_TicklerDateToReopenLen);
    Store(read->folder, row.m_FolderID, row.m_FolderIDLen);
    return true;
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
    const Placement placement = BoxAndOwner(true);
    ticketBoxId = placement.box;
    ownerId = placement.owner;
}

CTicket::Placement CTicket::BoxAndOwner(bool reRead) {
    if (!reRead) return {m_TicketBoxID, m_OwnerID, m_TicketCategoryID};
    if (m_TicketID <= 0)
        TICKET_FAIL(kTicketFailure, CORVString("A valid Ticket ID must be specified"));
    const std::optional<BoxOwnerRow> row = kBoxAndOwner.One(Db(), m_TicketID);
    if (!row) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
    return {row->box, row->owner, row->category};
}

// Reading follows the one read rule of tickets (box and category), whoever owns the ticket.
// Beyond reading, rights on the owning agent count as well: who may change an agent's work may
// change that agent's tickets.
unsigned char CTicket::RequireOwnedLevel(bool reRead, unsigned char needed, bool answerNeeded) {
    if (SessionIsAdmin()) return kAccessDelete;
    const auto [box, owner, category] = BoxAndOwner(reRead);
    if (!MayReadTicket(Db(), SessionReader(), box, category))
        ThrowAccessDenied(kObjectTicketBox, box, kAccessView);
    if (owner <= 0) return RequireAccess(kObjectTicketBox, box, needed);
    const unsigned char boxLevel = GetAccessLevel(kObjectTicketBox, box);
    if (boxLevel >= kAccessDelete) return boxLevel;
    const unsigned char level = std::max(boxLevel, GetAccessLevel(kObjectAgent, owner));
    if (level < needed) ThrowAccessDenied(kObjectTicketBox, box, needed);
    return answerNeeded ? needed : level;
}

unsigned char CTicket::RequireRead(bool reRead) {
    return RequireOwnedLevel(reRead, kAccessView, false);
}

unsigned char CTicket::RequireEdit(bool reRead) {
    return RequireOwnedLevel(reRead, kAccessChange, true);
}

unsigned char CTicket::RequireDelete(bool reRead) {
    if (SessionIsAdmin()) return kAccessDelete;
    return RequireAccess(kObjectTicketBox, BoxAndOwner(reRead).box, kAccessDelete);
}

void CTicket::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    CXMLChild ticket(doc, "Ticket");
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

    ticket.Attr("ID", m_TicketID);
    ticket.Attr("TicketBoxID", m_TicketBoxID);
    ticket.Attr("TicketBox", cached(GetTicketBoxName(m_TicketBoxID, text), "Unknown"));
    ticket.Attr("PriorityID", m_PriorityID);
    ticket.Attr("PriorityName", cached(GetTicketPriorityName(m_PriorityID, text), "Unknown"));
    ticket.Attr("StateID", m_TicketStateID);
    ticket.Attr("StateName", cached(GetTicketStateName(m_TicketStateID, text), "Unknown"));
    ticket.Attr("OwnerID", m_OwnerID);
    ticket.Attr("Owner", agentName(m_OwnerID));
    CORVString date;
    GetDateTimeString(&m_DateCreated, m_DateCreatedLen, &date, true, true);
    ticket.Attr("DateCreated", date.c_str());
    ticket.Attr("OpenMins", m_OpenMins);
    ticket.Attr("LockedBy", lockedBy);
    ticket.Attr("LockedByName", agentName(lockedBy));
    ticket.Attr("AccessLevel", m_accessLevel);
    ticket.Attr("Subject", m_Subject[0] ? m_Subject : "[No Subject]");
    ticket.Attr("Contact", m_Contacts[0] ? m_Contacts : "[No Contacts]");
    ticket.Attr("FolderID", m_FolderID);
    ticket.Attr("usetickler", m_UseTickler);
    CORVString reopen;
    if (m_UseTickler && Nullable(m_TicklerDateToReopen, m_TicklerDateToReopenLen))
        GetLongDateString(m_TicklerDateToReopen.year, m_TicklerDateToReopen.month,
                          m_TicklerDateToReopen.day, &reopen);
    ticket.Attr("reopentime", reopen.empty() ? "NULL" : reopen.c_str());
    ticket.Attr("TicketCategoryID", m_TicketCategoryID);
    GetTicketCategoryName(m_TicketCategoryID, text);  // "Unassigned" when not cached
    ticket.Attr("TicketCategoryName", text);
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
    kLogActivity.Run(Db(), agentId, activityId, id1, id2, id3,
                     Utf8Prefix(data1 ? data1 : "", kActivityDataBytes),
                     Utf8Prefix(data2 ? data2 : "", kActivityDataBytes));
}

void CTicket::GetSubject(std::string& out) {
    try {
        const std::optional<std::string> subject = kSubject.One(Db(), m_TicketID);
        if (!subject) return;
        out = subject->empty() ? "[No Subject]" : *subject;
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
    const std::optional<int32_t> count = kMessageCount.One(Db(), m_TicketID);
    if (!count) TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
    return *count;
}

int CTicket::GetNoteCount() {
    return kNoteCount.One(Db(), m_TicketID).value_or(0);
}
