// The ticket search: criteria from the URL become one statement with every value bound, limited
// to the boxes the agent may view; the found tickets can be deleted, restored, unlocked, taken
// over or escalated.
#include "pages/tickets/TicketSearch.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/Ticket.h"
#include "pages/tickets/UnreadCounts.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr unsigned kTextNullDate = 9;
constexpr unsigned kTextUnknownAgent = 235;
constexpr size_t kMaxBoundText = 256;

// Subjects and other bound texts are at most this long in the statement.
std::string Clip(const std::string& text) {
    return text.size() > kMaxBoundText ? text.substr(0, kMaxBoundText) : text;
}

const char* SortColumn(int sortBy) {
    switch (sortBy) {
        case 1:
            return "T.DateCreated";
        case 2:
            return "T.Subject";
        case 3:
            return "TicketBoxes.Name";
        case 4:
            return "TicketCategories.Description";
        case 5:
            return "T.TicketID";
        case 6:
            return "T.PriorityID";
        case 0:
        case 7:
            return "T.Contacts";
        default:
            return "T.DateCreated";
    }
}

// Messages still being written (unsaved, 3) stay out of sight.
const CStatement<void(int32_t)> kRestore[] = {
    {"TicketSearch.RestoreTicket", "UPDATE Tickets SET IsDeleted=0,LockedBy=0 WHERE TicketID=?"},
    {"TicketSearch.RestoreInbound",
     "UPDATE InboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1"},
    {"TicketSearch.RestoreOutbound",
     "UPDATE OutboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1"},
};

struct CategoryRow {
    int32_t id = 0;
    std::string description;
    auto Columns() { return std::tie(id, description); }
};
const CStatement<CategoryRow()> kCategories{
    "TicketSearch.Categories",
    "SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description"};

// The default address of the message's contact (the first contact of an outbound message).
const CStatement<std::optional<std::string>(int32_t)> kInboundContactEmail{
    "TicketSearch.InboundContactEmail",
    "SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
    "Contacts.DefaultEmailAddressID) FROM InboundMessages INNER JOIN Contacts "
    "on Contacts.ContactID = InboundMessages.ContactID WHERE InboundMessageID=?"};
const CStatement<std::optional<std::string>(int32_t)> kOutboundContactEmail{
    "TicketSearch.OutboundContactEmail",
    "SELECT TOP 1 (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
    "Contacts.DefaultEmailAddressID) FROM OutboundMessageContacts INNER JOIN "
    "Contacts on Contacts.ContactID = OutboundMessageContacts.ContactID WHERE "
    "OutboundMessageID=?"};

}  // namespace

CTicketSearch::CTicketSearch(CISAPIData* request) : CXMLDataClass(request) {}

int CTicketSearch::Run(PageEntry_t&) {
    if (!m_request->GetFormInt("MsgID", m_msgID, true))
        m_request->GetURLInt("MsgID", m_msgID, true);
    if (m_msgID > 0) {
        if (!m_request->GetFormString("MsgType", m_msgType, true))
            m_request->GetURLString("MsgType", m_msgType, false);
        m_inbound = m_msgType == "inbound";
    }
    m_hasMergeID = m_request->GetFormString("MergeID", m_mergeID, true) ||
                   m_request->GetURLString("MergeID", m_mergeID, true);

    std::string action;
    if (!m_request->XMLForm().empty())
        m_request->GetXMLFormString("ACTION", action, true);
    else
        m_request->GetURLString("ACTION", action, true);

    CXMLDocument& doc = PageDoc();
    if (action == "search") {
        ReadCriteria();
        Search();
    } else if (action == "delete" || action == "restore" || action == "unlock" ||
               action == "takeownership" || action == "escalate") {
        if (action == "delete")
            DeleteTickets();
        else if (action == "restore")
            RestoreTickets();
        else if (action == "unlock")
            UnlockTickets();
        else if (action == "takeownership")
            TakeOwnership();
        else
            EscalateTickets();
        doc.AddElement("UpdateAllCounts", nullptr, false, true);
        doc.AddElement("Refresh", nullptr, false, true);
    } else {
        ShowForm();
    }

    if (m_msgID > 0)
        CXMLChild(doc, "ChangeTicket").Attr("MsgID", m_msgID).Attr("MsgType", m_msgType);
    if (m_hasMergeID) CXMLChild(doc, "MergeTicket").Attr("MergeID", m_mergeID);
    return 0;
}

void CTicketSearch::ReadDateRange(const char* useName, const char* startName, const char* endName,
                                  DateRange& range) {
    m_request->GetURLBool(useName, range.use, true);
    if (!range.use) return;
    std::string start, end;
    m_request->GetURLString(startName, start, false);
    m_request->GetURLString(endName, end, false);
    CORVString(start).GetDate(range.start);
    CORVString(end).GetDate(range.end);
    range.start.hour = range.start.minute = range.start.second = 0;
    range.start.fraction = 0;
    range.end.hour = 23;
    range.end.minute = 59;
    range.end.second = 59;
    range.end.fraction = 0;
}

void CTicketSearch::ReadCriteria() {
    CISAPIData& r = *m_request;
    r.GetURLString("SUBJECT", m_subject, true);
    r.GetURLBool("SUBJECT_EXACT", m_subjectExact, true);
    r.GetURLString("SUBJECT2", m_subject2, true);
    r.GetURLBool("ANDOR", m_andOr, true);
    r.GetURLString("CONTACT_NAME", m_contactName, true);
    r.GetURLBool("CONTACT_NAME_EXACT", m_contactNameExact, true);
    r.GetURLString("CONTACT_EMAIL", m_contactEmail, true);
    r.GetURLBool("CONTACT_EMAIL_EXACT", m_contactEmailExact, true);
    r.GetURLString("TICKETID", m_ticketIDs, true);
    r.GetURLInt("TICKETIDMATCH", m_ticketIDMatch, true);
    r.GetURLInt("TICKETBOXID", m_ticketBoxID, true);
    r.GetURLInt("OWNERID", m_ownerID, true);
    r.GetURLInt("PRIORITYID", m_priorityID, true);
    r.GetURLInt("STATEID", m_stateID, true);
    r.GetURLInt("TICKETCATEGORYID", m_categoryID, true);
    r.GetURLInt("TICKETLOCKSTATEID", m_lockStateID, true);
    r.GetURLString("MSGSUBJECT", m_msgSubject, true);
    r.GetURLBool("MSGSUBJECT_EXACT", m_msgSubjectExact, true);
    r.GetURLString("MESSAGE_BODY", m_messageBody, true);
    r.GetURLInt("MESSAGETYPE", m_messageType, true);
    r.GetURLInt("MESSAGEID", m_messageID, true);
    r.GetURLString("TICKET_NOTE", m_ticketNote, true);
    ReadDateRange("USE_CREATED_DATE", "CREATE_START_DATE", "CREATE_END_DATE", m_created);
    ReadDateRange("USE_OPENED_DATE", "OPEN_START_DATE", "OPEN_END_DATE", m_opened);
    ReadDateRange("USE_EMAIL_DATE", "EMAIL_START_DATE", "EMAIL_END_DATE", m_emailed);
    m_maxLines = ReadMaxLines(true, m_maxLines);
    r.GetURLInt("SORTBY", m_sortBy, true);
    r.GetURLInt("SORTASCENDING", m_sortAscending, true);
    // The configured time-out is the longest a search may run: the URL may only shorten it, so
    // no request can hold a worker and the database on an endless LIKE scan.
    m_timeout = LoadTimeout();
    int asked = 0;
    if (r.GetURLInt("ODBC_TIMEOUT", asked, true) && asked >= 1 && asked < m_timeout)
        m_timeout = asked;
}

int CTicketSearch::LoadTimeout() {
    std::string value;
    GetServerParameter(40, value, "60");
    const int seconds = std::atoi(value.c_str());
    return seconds > 0 ? seconds : 60;
}

void CTicketSearch::BindText(const std::string& text) {
    m_boundTexts.push_back(Clip(text));
    m_request->m_statement->BindParam(m_boundTexts.back().c_str());
}

void CTicketSearch::BindInt(int value) {
    m_boundInts.push_back(value);
    m_request->m_statement->BindParam(m_boundInts.back());
}

void CTicketSearch::BindDate(const TIMESTAMP_STRUCT& value) {
    m_boundDates.push_back(value);
    m_boundLens.push_back(sizeof(TIMESTAMP_STRUCT));
    m_request->m_statement->BindParam(m_boundDates.back(), &m_boundLens.back());
}

void CTicketSearch::BindContains(const std::string& term) {
    CORVString pattern(Clip(term));
    pattern.EscapeLikePattern();
    m_boundTexts.push_back("%" + pattern.str() + "%");
    m_request->m_statement->BindParam(m_boundTexts.back().c_str());
}

std::string CTicketSearch::MessageCondition(const char* column, bool exact,
                                            const std::string& term) {
    const char* tables[2][2] = {{"InboundMessages", "1"}, {"OutboundMessages", "2"}};
    std::string out = "(";
    bool first = true;
    for (auto& table : tables) {
        const int type = table[1][0] - '0';
        if (m_messageType != 0 && m_messageType != type) continue;
        if (!first) out += " OR ";
        first = false;
        out += std::string("T.TicketID IN (SELECT TicketID FROM ") + table[0] + " WHERE " + column +
               (exact ? "=?" : " LIKE ?");
        if (LiveMessagesOnly()) out += " AND IsDeleted=0";
        out += ")";
        if (exact)
            BindText(term);
        else
            BindContains(term);
    }
    if (first) return "";  // a message type outside 0-2 looks at no messages
    return out + ")";
}

void CTicketSearch::BuildWhere(std::string& out) {
    std::vector<std::string> terms;
    if (m_stateID == 5)
        terms.push_back("T.IsDeleted = 1");
    else if (m_stateID != 0)
        terms.push_back("T.IsDeleted = 0");

    if (!m_ticketIDs.empty()) {
        const std::vector<int> ids = ParseFormIdList(m_ticketIDs, "TICKETID");
        if (ids.empty()) {
            terms.push_back("1=0");  // nothing usable was given: no id can match
        } else if (m_ticketIDMatch == 1 || m_ticketIDMatch == 2) {
            terms.push_back(m_ticketIDMatch == 1 ? "T.TicketID < ?" : "T.TicketID > ?");
            BindInt(ids.front());
        } else {
            std::string list;
            for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
            terms.push_back("T.TicketID IN (" + list + ")");
        }
    }

    if (!m_subject.empty()) {
        if (m_subjectExact) {
            terms.push_back("T.Subject = ?");
            BindText(m_subject);
        } else {
            // A subject that contains the term matches whatever surrounds it, so one pattern
            // finds what word-boundary patterns would find as well.
            std::string group = "(T.Subject LIKE ?";
            BindContains(m_subject);
            if (!m_subject2.empty()) {
                group += m_andOr ? " OR " : " AND ";
                group += "T.Subject LIKE ?";
                BindContains(m_subject2);
            }
            terms.push_back(group + ")");
        }
    }

    const CAgentSession* session = m_request->m_agentSession;
    if (session && session->RequireGetOldest) {
        std::string allowed;
        GetServerParameter(93, allowed, "0");
        if (std::atoi(allowed.c_str()) == 0) {
            terms.push_back("T.OwnerID = ?");
            BindInt(SessionAgentID());
        }
    } else if (m_ownerID >= 0) {
        terms.push_back("T.OwnerID = ?");
        BindInt(m_ownerID);
    }

    if (m_categoryID >= 0) {
        terms.push_back("T.TicketCategoryID = ?");
        BindInt(m_categoryID);
    }
    if (m_lockStateID >= 0) terms.push_back(m_lockStateID == 0 ? "T.LockedBy>0" : "T.LockedBy=0");
    if (m_priorityID > 0) {
        terms.push_back("T.PriorityID = ?");
        BindInt(m_priorityID);
    }
    if (m_ticketBoxID > 0) {
        terms.push_back("T.TicketBoxID = ?");
        BindInt(m_ticketBoxID);
    }
    if (m_stateID == 2) {
        terms.push_back("T.TicketStateID>1");
    } else if (m_stateID > 0 && m_stateID != 5) {
        terms.push_back("T.TicketStateID = ?");
        BindInt(m_stateID);
    }

    if (m_created.use) {
        terms.push_back("T.DateCreated BETWEEN ? AND ?");
        BindDate(m_created.start);
        BindDate(m_created.end);
    }
    if (m_opened.use) {
        terms.push_back("T.OpenTimestamp BETWEEN ? AND ?");
        BindDate(m_opened.start);
        BindDate(m_opened.end);
    }
    if (m_emailed.use) {
        terms.push_back(
            "T.TicketID IN (SELECT TicketID FROM InboundMessages WHERE TicketID=T.TicketID AND "
            "EmailDateTime BETWEEN ? AND ?)");
        BindDate(m_emailed.start);
        BindDate(m_emailed.end);
    }

    if (!m_contactName.empty() || !m_contactEmail.empty()) {
        std::string c =
            "T.TicketID IN (SELECT TicketContacts.TicketID FROM TicketContacts INNER JOIN Contacts "
            "ON Contacts.ContactID = TicketContacts.ContactID WHERE ";
        if (!m_contactName.empty()) {
            c += m_contactNameExact ? "Contacts.Name = ?" : "Contacts.Name LIKE ?";
            if (m_contactNameExact)
                BindText(m_contactName);
            else
                BindContains(m_contactName);
        }
        if (!m_contactEmail.empty()) {
            if (!m_contactName.empty()) c += " AND ";
            c += "EXISTS (SELECT PersonalDataID FROM PersonalData WHERE PersonalData.ContactID = "
                 "Contacts.ContactID AND PersonalDataTypeID=1 AND DataValue";
            c += m_contactEmailExact ? " = ?)" : " LIKE ?)";
            if (m_contactEmailExact)
                BindText(m_contactEmail);
            else
                BindContains(m_contactEmail);
        }
        terms.push_back(c + ")");
    }

    if (!m_msgSubject.empty()) {
        std::string c = MessageCondition("Subject", m_msgSubjectExact, m_msgSubject);
        terms.push_back(c.empty() ? "1=0" : c);
    }
    if (!m_messageBody.empty()) {
        std::string c = MessageCondition("Body", false, m_messageBody);
        terms.push_back(c.empty() ? "1=0" : c);
    }
    if (!m_ticketNote.empty()) {
        terms.push_back("T.TicketID IN (SELECT TicketID FROM TicketNotes WHERE Note LIKE ? )");
        BindContains(m_ticketNote);
    }

    if (m_msgID > 0) {
        // NOT IN keeps every ticket when the message is gone, where != would keep none.
        terms.push_back(m_inbound ? "T.TicketID NOT IN (SELECT TicketID FROM InboundMessages WHERE "
                                    "InboundMessageID=?)"
                                  : "T.TicketID NOT IN (SELECT TicketID FROM OutboundMessages "
                                    "WHERE OutboundMessageID=?)");
        BindInt(m_msgID);
    }
    if (m_messageID >= 1 && (m_messageType == 1 || m_messageType == 2)) {
        terms.push_back(m_messageType == 1 ? "T.TicketID IN (SELECT TicketID FROM InboundMessages "
                                             "WHERE InboundMessageID=?)"
                                           : "T.TicketID IN (SELECT TicketID FROM "
                                             "OutboundMessages WHERE OutboundMessageID=?)");
        BindInt(m_messageID);
    }

    out.clear();
    for (const std::string& term : terms) out += (out.empty() ? "" : " AND ") + term;
}

void CTicketSearch::Search() {
    CXMLDocument& doc = PageDoc();
    std::optional<CXMLScope> list(std::in_place, doc, "TicketBoxItemList");
    list->Attr("Type", "Search")
        .Attr("SortBy", m_sortBy)
        .Attr("SortAscending", m_sortAscending)
        .Attr("RequireGetOldest", "0");

    std::string dateMode;
    GetServerParameter(67, dateMode, "0");
    const char* dateColumn = "T.OpenTimeStamp";
    switch (std::atoi(dateMode.c_str())) {
        case 1:
            dateColumn =
                "CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID AND "
                "(TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) > "
                "T.OpenTimeStamp THEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE "
                "TicketID=T.TicketID AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER "
                "BY DateTime DESC) ELSE T.OpenTimeStamp END AS OpenTimeStamp";
            break;
        case 2:
            dateColumn =
                "CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID) = 1 "
                "THEN (SELECT TOP 1 EmailDateTime FROM InboundMessages WHERE TicketID=T.TicketID) "
                "ELSE T.OpenTimeStamp END AS OpenTimeStamp";
            break;
        default:
            break;
    }
    const char* live = LiveMessagesOnly() ? " AND IsDeleted=0" : "";

    // The level look-up may use the statement: it comes before any binding.
    const bool admin = SessionIsAdmin();
    const bool defaultView = !admin && GetAccessLevel(kObjectTicketBox, 0) >= kAccessView;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    std::string where;
    BuildWhere(where);
    if (!admin) {
        // Boxes on default rights follow the agent's level on the default box object; the
        // others need a level of 2 from a row of their own for the agent or one of its groups.
        std::string access =
            "EXISTS (SELECT AccessControlID FROM AccessControl WHERE ObjectID = "
            "TicketBoxes.ObjectID AND AccessLevel >=? AND (AgentID=? OR GroupID IN (SELECT "
            "GroupID FROM AgentGroupings WHERE AgentID=?)))";
        access = defaultView ? "(Objects.UseDefaultRights=1 OR (Objects.UseDefaultRights=0 AND " +
                                   access + "))"
                             : "(Objects.UseDefaultRights=0 AND " + access + ")";
        BindInt(kAccessView);
        BindInt(SessionAgentID());
        BindInt(SessionAgentID());
        where += (where.empty() ? "" : " AND ") + access;
    }

    CORVString sql;
    sql.Format(
        "SELECT TOP %d T.TicketID, T.TicketBoxID, T.OwnerID, T.LockedBy, T.PriorityID, "
        "T.TicketStateID, T.Subject, T.Contacts, %s, T.DateCreated, T.IsDeleted, T.UseTickler, "
        "T.TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID%s)+"
        "(SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=T.TicketID%s), (SELECT COUNT(*) "
        "FROM TicketNotes WHERE TicketID=T.TicketID) FROM Tickets as T INNER JOIN TicketBoxes ON "
        "T.TicketBoxID = TicketBoxes.TicketBoxID INNER JOIN TicketCategories ON "
        "T.TicketCategoryID = TicketCategories.TicketCategoryID INNER JOIN Objects ON "
        "TicketBoxes.ObjectID = Objects.ObjectID %s%s Order By %s%s",
        m_maxLines + 1, dateColumn, live, live, where.empty() ? "" : "WHERE ", where.c_str(),
        SortColumn(m_sortBy), m_sortAscending == 0 ? " DESC" : "");

    CTicketSearchRow row;
    SQLLEN deletedLen = 0, ticklerLen = 0;
    query.BindCol(row.TicketID);
    query.BindCol(row.TicketBoxID);
    query.BindCol(row.OwnerID);
    query.BindCol(row.LockedBy);
    query.BindCol(row.PriorityID);
    query.BindCol(row.TicketStateID);
    query.BindCol(row.Subject, sizeof row.Subject, &row.SubjectLen);
    query.BindCol(row.Contacts, sizeof row.Contacts, &row.ContactsLen);
    query.BindCol(row.ListDate, &row.ListDateLen);
    query.BindCol(row.DateCreated, &row.DateCreatedLen);
    query.BindColBit(row.IsDeleted, &deletedLen);
    query.BindColBit(row.UseTickler, &ticklerLen);
    query.BindCol(row.TicketCategoryID);
    query.BindCol(row.MsgCount);
    query.BindCol(row.NoteCount);
    if (m_timeout > 0) query.SetQueryTimeout(m_timeout);
    query.Execute(sql.c_str());
    std::vector<CTicketSearchRow> rows;
    while (query.Fetch() == 0) {
        if (deletedLen == SQL_NULL_DATA) row.IsDeleted = 0;
        if (ticklerLen == SQL_NULL_DATA) row.UseTickler = 0;
        rows.push_back(row);
        row = CTicketSearchRow();
    }
    query.Close();

    const bool more = static_cast<int>(rows.size()) > m_maxLines;
    if (more) rows.resize(m_maxLines);
    for (const CTicketSearchRow& r : rows) {
        CXMLScope scope(doc, "Item");
        const int item = scope.Element();
        doc.SetAttribute(item, "ID", r.TicketID);
        AddTicketBoxNameAttrib("TicketBox", r.TicketBoxID);
        std::string owner;
        if (r.OwnerID == 0)
            owner = "-- NONE --";
        else if (!GetAgentName(r.OwnerID, owner))
            owner = CORVString(kTextUnknownAgent).c_str();
        doc.SetAttribute(item, "Owner", owner);
        // The document escapes attribute text itself.
        doc.SetAttribute(
            item, "Subject",
            r.SubjectLen == SQL_NULL_DATA || !r.Subject[0] ? "[No Subject]" : r.Subject);
        doc.SetAttribute(
            item, "Contact",
            r.ContactsLen == SQL_NULL_DATA || !r.Contacts[0] ? "[No Contacts]" : r.Contacts);
        if (r.TicketStateID == kTicketClosed && r.UseTickler) {
            doc.SetAttribute(item, "State", 7);
            doc.SetAttribute(item, "StateName", "Closed - Set To Reopen");
        } else {
            doc.SetAttribute(item, "State", r.TicketStateID);
            AddTicketStateAttrib("StateName", r.TicketStateID);
        }
        doc.SetAttribute(item, "Priority", r.PriorityID);
        AddTicketPriorityAttrib("PriorityName", r.PriorityID);
        doc.SetAttribute(item, "TicketCategory", r.TicketCategoryID);
        AddTicketCategoryAttrib("TicketCategoryName", r.TicketCategoryID);
        CORVString date;
        if (r.ListDateLen == SQL_NULL_DATA)
            date.LoadString(kTextNullDate);
        else
            GetDateTimeString(&r.ListDate, r.ListDateLen, &date, true, true);
        doc.SetAttribute(item, "Date", date.c_str());
        CORVString created;
        if (r.DateCreatedLen == SQL_NULL_DATA)
            created.LoadString(kTextNullDate);
        else
            GetDateTimeString(&r.DateCreated, r.DateCreatedLen, &created, true, true);
        doc.SetAttribute(item, "DateCreated", created.c_str());
        doc.SetAttribute(item, "LockedBy", r.LockedBy);
        std::string locker;
        if (r.LockedBy == 0)
            locker = "-- NONE --";
        else
            GetAgentName(r.LockedBy, locker);
        doc.SetAttribute(item, "LockedByName", locker);
        doc.SetAttribute(item, "MsgCount", r.MsgCount);
        doc.SetAttribute(item, "NoteCount", r.NoteCount);
        doc.SetAttribute(item, "IsDeleted", r.IsDeleted);
        int unreadMessages = 0, unreadNotes = 0;
        GetUnreadCounts(r.TicketID, unreadMessages, unreadNotes);
        doc.SetAttribute(item, "hasunread", unreadMessages > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadcount", unreadMessages);
        doc.SetAttribute(item, "hasunreadnotes", unreadNotes > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadnotecount", unreadNotes);
    }
    list.reset();  // "More" follows the list, outside it
    if (more) {
        CORVString text;
        text.Format("Maxium search result count reached (%d).", m_maxLines);
        CXMLChild(doc, "More").Attr("Description", text.c_str());
    }
}

void CTicketSearch::GetUnreadCounts(int ticketID, int& unreadMessages, int& unreadNotes) {
    if (!m_cutoffRead) {
        m_useCutoff = GetUnreadCutoffDate(m_cutoff);
        m_cutoffRead = true;
    }
    UnreadRule rule;
    rule.shared = false;
    rule.agentID = SessionAgentID();
    rule.useCutoff = m_useCutoff;
    rule.cutoff = m_cutoff;
    CountUnreadItems(*m_request->m_statement, ticketID, rule, unreadMessages, unreadNotes);
}

std::vector<int> CTicketSearch::SelectedIds() {
    std::string text;
    m_request->GetXMLFormString("selectId", text, false);
    return ParseFormIdList(text, "selectId");
}

void CTicketSearch::DeleteTickets() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Delete(true);
    }
}

void CTicketSearch::TakeOwnership() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Reassign(SessionAgentID());
    }
}

void CTicketSearch::EscalateTickets() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Escalate();
    }
}

void CTicketSearch::UnlockTickets() {
    RequireAdmin();
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.ForceUnlock();
    }
}

void CTicketSearch::RestoreTickets() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Query();
        // Bringing a ticket back out of the trash undoes a delete: it needs the delete level.
        ticket.RequireDelete(false);
        {
            CDbTransaction transaction(Db());
            for (const auto& restore : kRestore) restore.Run(Db(), id);
            AddTicketHistoryRestored(Db().StatementQuery(), id, SessionAgentID(),
                                     ticket.m_TicketStateID, ticket.m_TicketBoxID, ticket.m_OwnerID,
                                     ticket.m_PriorityID, ticket.m_TicketCategoryID);
            transaction.Commit();
        }
        if (ticket.IsSwitchOn(CTicket::kSwitchAgentActivity) &&
            ticket.IsSwitchOn(CTicket::kSwitchTicketRestore))
            ticket.LogAgentActivity(SessionAgentID(), kActivityRestoredTicket, id, 0, 0);
    }
}

void CTicketSearch::ShowForm() {
    CXMLDocument& doc = PageDoc();
    std::string timeout;
    GetServerParameter(40, timeout, "60");
    CXMLChild(doc, "Parameters")
        .Attr("MaxRecs", SessionRowsPerPage())
        .Attr("ODBC_TIMEOUT", timeout);

    ListAccessibleAgentNames(kAccessView, 0);
    ListAccessibleTicketBoxNames(kAccessView, doc, 0);
    ListTicketPriorities();
    ListTicketStates();

    {
        CXMLScope categories(doc, "TicketCategoryNames");
        for (const CategoryRow& category : kCategories.All(Db()))
            CXMLChild(doc, "TicketCategory")
                .Attr("ID", category.id)
                .Attr("Description", category.description);
    }

    if (m_msgID > 0) {
        std::string email;
        GetMessageContactEmail(email);
        CXMLChild(doc, "DEFAULT_DATA").Attr("CONTACT_EMAIL", email);
    }
}

void CTicketSearch::GetMessageContactEmail(std::string& out) {
    out = (m_inbound ? kInboundContactEmail : kOutboundContactEmail)
              .One(Db(), m_msgID)
              .value_or(std::nullopt)
              .value_or("");
}
