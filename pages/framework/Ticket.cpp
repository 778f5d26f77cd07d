// The pages' ticket: the record's values handed to the domain ticket and back, and the ticket's
// XML.
#include "pages/framework/Ticket.h"

#include <optional>
#include <string>

#include "db/RecordValue.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "runtime/ISAPIData.h"

namespace {

// A text field of the record: NULL reads as empty, as the domain row keeps it.
template <size_t N>
std::string Text(const char (&text)[N], SQLLEN indicator) {
    // The indicator decides alone: for a NULL column the content of the buffer is not looked at.
    return indicator == SQL_NULL_DATA ? std::string() : std::string(text);
}

// A date of the record; a zero-filled date that nobody set is no date, as the record's insert
// takes it.
std::optional<TIMESTAMP_STRUCT> Date(const TIMESTAMP_STRUCT& value, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    // Only the day is tested, so a zero date counts as no date whatever its time part holds.
    if (value.year == 0 && value.month == 0 && value.day == 0) return std::nullopt;
    return value;
}

template <class T>
void Put(const T& from, T& value, SQLLEN& indicator) {
    // The optional is always filled, so a 0 from the domain row is stored as 0 and not as NULL.
    // Both sides must have the same type T; fields whose types differ, such as the texts and the
    // bool flags, call Store directly in Pull.
    Store(std::optional<T>(from), value, indicator);
}

}  // namespace

// The base class is built before m_ticket, which is why Actor() can be called in the initializer
// list.
CTicket::CTicket(CISAPIData* request, int ticketId)
    : CXMLDataClass(request), m_ticket(Actor(), ticketId) {
    // The record starts as the domain ticket's new row; only the three dates it leaves unset are
    // NULL.
    Pull();
}

CTicket::~CTicket() = default;

int CTicket::Run(PageEntry_t&) {
    return -1;
}

// Copies the page's record into the domain ticket. Only texts and dates look at their indicators;
// the numbers are handed over as they stand. To hand over "no date", a page sets the indicator to
// SQL_NULL_DATA or zeroes the date.
void CTicket::Push() {
    Actor();  // the domain ticket acts for the session's agent as he is now
    m_ticket.SetId(m_TicketID);
    // A reference to the domain ticket's own row, so the assignments below take effect at once.
    domain::TicketRow& r = m_ticket.Row();
    r.state = m_TicketStateID;
    r.box = m_TicketBoxID;
    r.owner = m_OwnerID;
    r.subject = Text(m_Subject, m_SubjectLen);
    r.contacts = Text(m_Contacts, m_ContactsLen);
    r.priority = m_PriorityID;
    r.created = Date(m_DateCreated, m_DateCreatedLen);
    r.opened = Date(m_OpenTimestamp, m_OpenTimestampLen);
    r.openMins = m_OpenMins;
    r.autoReplied = m_AutoReplied != 0;
    r.ageAlerted = m_AgeAlerted != 0;
    r.deleted = m_IsDeleted;
    r.deletedTime = Date(m_DeletedTime, m_DeletedTimeLen);
    r.deletedBy = m_DeletedBy;
    r.lockedTime = Date(m_LockedTime, m_LockedTimeLen);
    r.lockedBy = m_LockedBy;
    r.category = m_TicketCategoryID;
    r.useTickler = m_UseTickler != 0;
    r.reopen = Date(m_TicklerDateToReopen, m_TicklerDateToReopenLen);
    r.folder = m_FolderID;
}

// The reverse of Push, and the two lists of fields must match. A field missing from Push would
// lose the page's change at the next Pull; one missing from Pull would send its old value back at
// the next Push.
void CTicket::Pull() {
    m_TicketID = m_ticket.Id();
    const domain::TicketRow& r = m_ticket.Row();
    Put(r.state, m_TicketStateID, m_TicketStateIDLen);
    Put(r.box, m_TicketBoxID, m_TicketBoxIDLen);
    Put(r.owner, m_OwnerID, m_OwnerIDLen);
    Store(std::optional<std::string>(r.subject), m_Subject, m_SubjectLen);
    Store(std::optional<std::string>(r.contacts), m_Contacts, m_ContactsLen);
    Put(r.priority, m_PriorityID, m_PriorityIDLen);
    Store(r.created, m_DateCreated, m_DateCreatedLen);
    Store(r.opened, m_OpenTimestamp, m_OpenTimestampLen);
    Put(r.openMins, m_OpenMins, m_OpenMinsLen);
    Store(std::optional<bool>(r.autoReplied), m_AutoReplied, m_AutoRepliedLen);
    Store(std::optional<bool>(r.ageAlerted), m_AgeAlerted, m_AgeAlertedLen);
    Put(r.deleted, m_IsDeleted, m_IsDeletedLen);
    Store(r.deletedTime, m_DeletedTime, m_DeletedTimeLen);
    Put(r.deletedBy, m_DeletedBy, m_DeletedByLen);
    Store(r.lockedTime, m_LockedTime, m_LockedTimeLen);
    Put(r.lockedBy, m_LockedBy, m_LockedByLen);
    Put(r.category, m_TicketCategoryID, m_TicketCategoryIDLen);
    Store(std::optional<bool>(r.useTickler), m_UseTickler, m_UseTicklerLen);
    Store(r.reopen, m_TicklerDateToReopen, m_TicklerDateToReopenLen);
    Put(r.folder, m_FolderID, m_FolderIDLen);
}

// The frame of nearly every operation below: the record goes to the domain ticket, the operation
// runs there, and the result comes back into the record. Pages can therefore work on the record's
// fields between calls.
template <class Operation>
auto CTicket::Synced(Operation&& operation) -> decltype(operation()) {
    // Runs before the guard exists, so if it throws, no Pull follows and the record keeps the
    // page's values.
    Push();
    struct PullAfter {
        CTicket& ticket;
        // A destructor, so that the record is refreshed also when the operation throws. Being one,
        // it must not let an exception out of Pull, which would end the process.
        ~PullAfter() { ticket.Pull(); }
    } pullAfter{*this};
    // The result is built before pullAfter is destroyed, so Pull cannot change a result returned
    // by value.
    return operation();
}

unsigned char CTicket::Query() {
    return Synced([&] { return m_ticket.Query(); });
}

std::optional<domain::TicketRow> CTicket::ReadRow() {
    // The record is refreshed from m_ticket.Row(), not from the row returned here.
    return Synced([&] { return m_ticket.ReadRow(); });
}

void CTicket::QueryBoxAndOwner(int& ticketBoxId, int& ownerId) {
    // The results go to the caller's variables before Pull runs. Passing m_TicketBoxID or
    // m_OwnerID themselves would let Pull overwrite them with the domain row's values.
    Synced([&] { m_ticket.QueryBoxAndOwner(ticketBoxId, ownerId); });
}

unsigned char CTicket::RequireRead(bool reRead) {
    return Synced([&] { return m_ticket.RequireRead(reRead); });
}

unsigned char CTicket::RequireEdit(bool reRead) {
    return Synced([&] { return m_ticket.RequireEdit(reRead); });
}

unsigned char CTicket::RequireDelete(bool reRead) {
    return Synced([&] { return m_ticket.RequireDelete(reRead); });
}

void CTicket::LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                               const char* data1, const char* data2) {
    // Not wrapped in Synced: without a Push, pending changes of the record stay behind and the
    // actor is not refreshed; without a Pull, the record stays as it is.
    m_ticket.LogAgentActivity(agentId, activityId, id1, id2, id3, data1, data2);
}

void CTicket::GetTicketLabel(const CORVException& caught, std::string& out) {
    Synced([&] { m_ticket.GetTicketLabel(caught, out); });
}

void CTicket::GetSubject(std::string& out) {
    Synced([&] { m_ticket.GetSubject(out); });
}

void CTicket::Lock(bool requireEdit) {
    // Pull brings lockedTime and lockedBy back into the record, also when the call ends in an
    // exception.
    Synced([&] { m_ticket.Lock(requireEdit); });
}

void CTicket::Unlock(bool force) {
    Synced([&] { m_ticket.Unlock(force); });
}

int CTicket::ForceUnlock() {
    return Synced([&] { return m_ticket.ForceUnlock(); });
}

void CTicket::Open(bool writeHistory) {
    Synced([&] { m_ticket.Open(writeHistory); });
}

void CTicket::Close() {
    Synced([&] { m_ticket.Close(); });
}

void CTicket::OnHold() {
    Synced([&] { m_ticket.OnHold(); });
}

void CTicket::OnHold7() {
    Synced([&] { m_ticket.OnHold7(); });
}

void CTicket::Escalate() {
    Synced([&] { m_ticket.Escalate(); });
}

void CTicket::SetState(int stateId) {
    Synced([&] { m_ticket.SetState(stateId); });
}

void CTicket::SetPriority(int priorityId) {
    Synced([&] { m_ticket.SetPriority(priorityId); });
}

void CTicket::SetTicketBox(int ticketBoxId) {
    Synced([&] { m_ticket.SetTicketBox(ticketBoxId); });
}

void CTicket::SetTicketCategory(int categoryId) {
    Synced([&] { m_ticket.SetTicketCategory(categoryId); });
}

void CTicket::Reassign(int newOwnerId) {
    Synced([&] { m_ticket.Reassign(newOwnerId); });
}

void CTicket::SetTickler() {
    // Takes no arguments: m_UseTickler and m_TicklerDateToReopen with its indicator reach the
    // domain ticket through Push, so set them before the call.
    Synced([&] { m_ticket.SetTickler(); });
}

void CTicket::ClearTickler() {
    Synced([&] { m_ticket.ClearTickler(); });
}

void CTicket::SetFolder() {
    // The folder likewise comes from m_FolderID, to be set beforehand.
    Synced([&] { m_ticket.SetFolder(); });
}

bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    return Synced([&] { return m_ticket.Merge(destinationTicketId, requireEdit); });
}

void CTicket::Delete(bool checkRights) {
    Synced([&] { m_ticket.Delete(checkRights); });
}

bool CTicket::Restore() {
    return Synced([&] { return m_ticket.Restore(); });
}

void CTicket::LogRestored() {
    Synced([&] { m_ticket.LogRestored(); });
}

int CTicket::Insert() {
    // The new ticket's values are those of the record at the time of the call. Afterwards
    // m_TicketID holds whatever id the domain ticket then has.
    return Synced([&] { return m_ticket.Insert(); });
}

int CTicket::GetMessageCount(bool requireRead) {
    return Synced([&] { return m_ticket.GetMessageCount(requireRead); });
}

int CTicket::GetNoteCount() {
    return Synced([&] { return m_ticket.GetNoteCount(); });
}

// Writes from the record as it stands, without Push or Pull, so a page that changed fields sees
// its own values in the XML.
void CTicket::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    CXMLChild ticket(doc, "Ticket");
    std::string text;
    // The look-up in the argument fills text before this body runs. The reference returned is to
    // that one shared string, so it has to be used before the next look-up.
    auto cached = [&](bool found, const char* fallback) -> const std::string& {
        if (!found) text = fallback;
        return text;
    };
    auto agentName = [&](int agentId) -> const std::string& {
        // Cleared first so that the text of the previous look-up cannot show up as the name of an
        // agent who is not found.
        text.clear();
        if (agentId == 0)
            text = "-- NONE --";
        else
            GetAgentName(agentId, text);
        return text;
    };

    // Changes the member itself and has to come before StateID and StateName, so that both show
    // the open state. A later Push carries that state on to the domain ticket.
    if (m_TicketStateID == kTicketReopened) m_TicketStateID = kTicketOpen;
    // The session agent's own lock is shown as none: for agent 7 a lock by 7 gives 0 and the name
    // "-- NONE --", a lock by 9 stays 9.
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
    // Asked of the domain ticket, as the record has no such field.
    ticket.Attr("AccessLevel", m_ticket.AccessLevel());
    ticket.Attr("Subject", m_Subject[0] ? m_Subject : "[No Subject]");
    ticket.Attr("Contact", m_Contacts[0] ? m_Contacts : "[No Contacts]");
    ticket.Attr("FolderID", m_FolderID);
    ticket.Attr("usetickler", m_UseTickler);
    CORVString reopen;
    // Needs both the flag and a date that is not NULL; otherwise reopen stays empty and the
    // attribute gets the word "NULL".
    if (m_UseTickler && Nullable(m_TicklerDateToReopen, m_TicklerDateToReopenLen))
        GetLongDateString(m_TicklerDateToReopen.year, m_TicklerDateToReopen.month,
                          m_TicklerDateToReopen.day, &reopen);
    ticket.Attr("reopentime", reopen.empty() ? "NULL" : reopen.c_str());
    ticket.Attr("TicketCategoryID", m_TicketCategoryID);
    GetTicketCategoryName(m_TicketCategoryID, text);  // "Unassigned" when not cached
    ticket.Attr("TicketCategoryName", text);
}
