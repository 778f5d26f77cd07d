// The contact history: a paged list of the contact's live tickets, newest first, limited for
// agents who are not administrators to the boxes they may view, with read counts per ticket;
// and the delete, take-ownership and escalate actions through the ticket object.
#include "pages/people/ContactHistory.h"

#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/ContactFns.h"

namespace {

constexpr const char* kLinkedCondition =
    "Tickets.IsDeleted=0 AND Tickets.TicketID IN (SELECT TicketID FROM TicketContacts WHERE "
    "ContactID=?)";

constexpr const char* kRowsSql =
    "SELECT TOP %d Tickets.TicketID, Tickets.TicketBoxID, Tickets.OwnerID, Tickets.LockedBy, "
    "Tickets.PriorityID, Tickets.TicketStateID, Tickets.Subject, Tickets.Contacts, "
    "Tickets.OpenTimestamp, Tickets.UseTickler, (SELECT COUNT(*) FROM InboundMessages WHERE "
    "Tickets.TicketID = InboundMessages.TicketID AND IsDeleted=0) + (SELECT COUNT(*) FROM "
    "OutboundMessages WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as "
    "MsgCount, (SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = TicketNotes.TicketID) as "
    "NoteCount FROM Tickets %sWHERE %s%s ORDER BY OpenTimeStamp DESC, TicketID DESC";

constexpr const char* kRightsJoin =
    "INNER JOIN TicketBoxes ON Tickets.TicketBoxID = TicketBoxes.TicketBoxID INNER JOIN Objects "
    "ON TicketBoxes.ObjectID = Objects.ObjectID ";
constexpr const char* kRightsTest =
    "EXISTS (SELECT TOP 1 AccessControlID FROM AccessControl WHERE ObjectID = "
    "TicketBoxes.ObjectID AND AccessLevel >=? AND (AgentID=? OR GroupID IN (SELECT GroupID FROM "
    "AgentGroupings WHERE AgentID=?)))))";

// One listed ticket.
struct Row {
    int32_t ticketId = 0, boxId = 0, ownerId = 0, lockedBy = 0, priorityId = 0, stateId = 0;
    char subject[256] = {}, contacts[256] = {};
    TIMESTAMP_STRUCT opened{};
    unsigned char useTickler = 0;
    int32_t msgCount = 0, noteCount = 0;
    SQLLEN lens[12] = {};
};

const char* Either(const char* text, SQLLEN len, const char* empty) {
    return (len == SQL_NULL_DATA || !text[0]) ? empty : text;
}

}  // namespace

int CContactHistory::Run(PageEntry_t&) {
    std::string action;
    if (!m_request->GetURLString("Action", action, true))
        m_request->GetXMLFormString("Action", action, true);
    if (action == "delete" || action == "takeownership" || action == "escalate") {
        std::string ids;
        m_request->GetXMLFormString("selectId", ids, false);
        if (action == "delete")
            DeleteTickets(ids);
        else if (action == "takeownership")
            TakeOwnership(ids);
        else
            EscalateTickets(ids);
        PageDoc().AddElement("UpdateAllCounts", nullptr, false, true);
        return 0;
    }

    std::string email;
    if (m_request->GetURLString("Email", email, true) && !email.empty()) {
        const int contactId = FindContactByEmail(*m_request->m_statement, email.c_str());
        if (contactId == 0) ORV_THROW(1283, "Unable to find contact record!", 1, "");
        ListTickets(contactId);
        return 0;
    }
    int contactId = 0;
    m_request->GetURLInt("ContactID", contactId, false);
    ListTickets(contactId);
    return 0;
}

void CContactHistory::ShowContact(int contactId) {
    m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessView);
    CODBCQuery& query = *m_request->m_statement;
    char name[256] = {}, email[256] = {};
    SQLLEN nameLen = 0, emailLen = 0;
    const int32_t contact = contactId;
    query.Initialize(1, 0);
    query.BindParam(contact);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(email, sizeof email, &emailLen);
    query.Execute(
        "SELECT Contacts.Name, (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
        "Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?");
    if (query.Fetch() != 0) {
        CORVString text;
        text.Format("Invalid ContactID %d\n", contactId);
        ORV_THROW(771, text, 1, "");
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "ID", contactId);
    doc.SetAttribute(doc.GetCurrent(), "AccessLevel", m_accessLevel);
    doc.AddElement("Name", Either(name, nameLen, Either(email, emailLen, "")), false, true);
    doc.LeaveElement();
}

void CContactHistory::ListTickets(int contactId) {
    CXMLDocument& doc = PageDoc();
    int view = 0;
    if (m_request->GetURLInt("TicketBoxView", view, true)) {
        doc.AddElement("TicketBoxView", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", view);
    }
    ShowContact(contactId);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t contact = contactId;
    int32_t count = 0;
    query.Initialize(1, 0);
    query.BindParam(contact);
    query.BindCol(count);
    query.Execute(
        "SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND TicketID IN (SELECT TicketID FROM "
        "TicketContacts WHERE ContactID=?)");
    query.Fetch();
    SetItemCount(count);
    WritePageInfo();

    doc.AddElement("TicketBoxItemList", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Type", "ContactHistory");
    doc.SetAttribute(doc.GetChild(), "SortBy", "-1");
    doc.SetAttribute(doc.GetChild(), "SortAscending", "-1");

    const int32_t agent = SessionAgentID(), viewLevel = kAccessView;
    const bool restricted = !SessionIsAdmin();
    std::string rights;
    if (restricted) {
        rights = " AND (";
        rights += GetAccessLevel(kObjectTicketBox, 0) >= kAccessView
                      ? "UseDefaultRights=1 OR (UseDefaultRights=0 AND "
                      : "UseDefaultRights=0 AND (";
        rights += kRightsTest;
    }
    CORVString sql;
    sql.Format(kRowsSql, LastRow(), restricted ? kRightsJoin : "", kLinkedCondition,
               rights.c_str());

    Row row;
    query.Initialize(1, 0);
    query.BindParam(contact);
    if (restricted) {
        query.BindParam(viewLevel);
        query.BindParam(agent);
        query.BindParam(agent);
    }
    query.BindCol(row.ticketId, &row.lens[0]);
    query.BindCol(row.boxId, &row.lens[1]);
    query.BindCol(row.ownerId, &row.lens[2]);
    query.BindCol(row.lockedBy, &row.lens[3]);
    query.BindCol(row.priorityId, &row.lens[4]);
    query.BindCol(row.stateId, &row.lens[5]);
    query.BindCol(row.subject, sizeof row.subject, &row.lens[6]);
    query.BindCol(row.contacts, sizeof row.contacts, &row.lens[7]);
    query.BindCol(row.opened, &row.lens[8]);
    query.BindColBit(row.useTickler, &row.lens[9]);
    query.BindCol(row.msgCount, &row.lens[10]);
    query.BindCol(row.noteCount, &row.lens[11]);
    query.Execute(sql.c_str());

    // Forward reading up to the page's first row works on every driver; the TOP clause bounds
    // what is skipped.
    std::vector<Row> rows;
    for (int n = 1; query.Fetch() == 0; ++n) {
        if (n >= FirstRow()) rows.push_back(row);
        row = Row();
    }

    for (const Row& r : rows) {
        int unreadMessages = 0, unreadNotes = 0;
        CountUnread(r.ticketId, unreadMessages, unreadNotes);
        doc.AddElement("Item", nullptr, false, true);
        doc.EnterElement();
        const int item = doc.GetCurrent();
        doc.SetAttribute(item, "ID", r.ticketId);
        AddTicketBoxNameAttrib("TicketBox", r.boxId);
        AddAgentNameAttrib("Owner", r.ownerId, "");
        doc.SetAttribute(item, "Subject", Either(r.subject, r.lens[6], "[No Subject]"));
        doc.SetAttribute(item, "Contact", Either(r.contacts, r.lens[7], "[No Contacts]"));
        if (r.stateId == kTicketClosed && r.useTickler) {
            doc.SetAttribute(item, "State", kTicketWaiting);
            doc.SetAttribute(item, "StateName", "Closed - Set To Reopen");
        } else {
            doc.SetAttribute(item, "State", r.stateId);
            AddTicketStateAttrib("StateName", r.stateId);
        }
        doc.SetAttribute(item, "Priority", r.priorityId);
        AddTicketPriorityAttrib("PriorityName", r.priorityId);
        CORVString date;
        GetDateTimeString(&r.opened, r.lens[8], &date, true, true);
        doc.SetAttribute(item, "Date", date.c_str());
        doc.SetAttribute(item, "LockedBy", r.lockedBy == agent ? 0 : r.lockedBy);
        doc.SetAttribute(item, "MsgCount", r.msgCount);
        doc.SetAttribute(item, "NoteCount", r.noteCount);
        doc.SetAttribute(item, "hasunread", unreadMessages > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadcount", unreadMessages);
        doc.SetAttribute(item, "hasunreadnotes", unreadNotes > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadnotecount", unreadNotes);
        doc.LeaveElement();
    }
}

void CContactHistory::CountUnread(int ticketId, int& unreadMessages, int& unreadNotes) {
    TIMESTAMP_STRUCT cutoff{};
    SQLLEN cutoffLen = sizeof cutoff;
    const bool useCutoff = GetUnreadCutoffDate(cutoff);
    const char* msgCut = useCutoff ? " AND InboundMessages.DateReceived > ?" : "";
    const char* noteCut = useCutoff ? " AND TicketNotes.DateCreated > ?" : "";
    CORVString sql;
    sql.Format(
        "SELECT (SELECT COUNT(*) FROM InboundMessageRead INNER JOIN InboundMessages ON "
        "InboundMessageRead.InboundMessageID = InboundMessages.InboundMessageID INNER JOIN "
        "Tickets ON InboundMessages.TicketID = Tickets.TicketID WHERE InboundMessageRead.AgentID=? "
        "AND Tickets.TicketID=? AND InboundMessages.IsDeleted=0%s), (SELECT COUNT(*) FROM "
        "InboundMessages WHERE InboundMessages.TicketID=? AND InboundMessages.IsDeleted=0%s), "
        "(SELECT COUNT(*) FROM TicketNotesRead INNER JOIN TicketNotes ON "
        "TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID INNER JOIN Tickets ON "
        "TicketNotes.TicketID = Tickets.TicketID WHERE TicketNotesRead.AgentID=? AND "
        "Tickets.TicketID=?%s), (SELECT COUNT(*) FROM TicketNotes WHERE TicketNotes.TicketID=?%s)",
        msgCut, msgCut, noteCut, noteCut);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = SessionAgentID(), ticket = ticketId;
    int32_t counts[4] = {};
    query.Initialize(1, 0);
    for (int part = 0; part < 4; ++part) {
        if (part == 0 || part == 2) query.BindParam(agent);
        query.BindParam(ticket);
        if (useCutoff) query.BindParam(cutoff, &cutoffLen);
    }
    for (int32_t& c : counts) query.BindCol(c);
    query.Execute(sql.c_str());
    query.Fetch();
    unreadMessages = counts[1] - counts[0];
    unreadNotes = counts[3] - counts[2];
}

void CContactHistory::DeleteTickets(const std::string& ids) {
    CORVString list(ids);
    list.ResetListPos();
    int id = 0;
    while (list.GetNextInt(id)) {
        CTicket ticket(m_request, id);
        ticket.Delete(true);
    }
}

void CContactHistory::TakeOwnership(const std::string& ids) {
    CORVString list(ids);
    list.ResetListPos();
    int id = 0;
    while (list.GetNextInt(id)) {
        CTicket ticket(m_request, id);
        ticket.Reassign(SessionAgentID());
    }
}

void CContactHistory::EscalateTickets(const std::string& ids) {
    CORVString list(ids);
    list.ResetListPos();
    int id = 0;
    while (list.GetNextInt(id)) {
        CTicket ticket(m_request, id);
        ticket.Escalate();
    }
}
