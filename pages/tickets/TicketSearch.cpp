// The ticket search: criteria from the URL become one statement with every value bound, limited
// to the boxes the agent may view; the found tickets can be deleted, restored, unlocked, taken
// over or escalated.
#include "pages/tickets/TicketSearch.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/Ticket.h"
#include "pages/tickets/ListedTicket.h"
#include "pages/tickets/TicketSearch.sql.h"
#include "pages/tickets/UnreadCounts.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"
#include "domain/TextColumn.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketReadRule.h"

namespace {

constexpr size_t kMaxBoundText = 256;

// Subjects and other bound texts are at most this long in the statement.
std::string Clip(const std::string& text) {
    return text.size() > kMaxBoundText ? text.substr(0, kMaxBoundText) : text;
}

// The sort choices by their number; numbers outside the list sort by date.
const CColumnList kSortColumns{
    "T.Contacts", "T.DateCreated", "T.Subject", "TicketBoxes.Name", "TicketCategories.Description",
    "T.TicketID", "T.PriorityID",  "T.Contacts"};

enum { kMessageSubject = 0, kMessageBody = 1 };
const CColumnList kMessageTables{"InboundMessages", "OutboundMessages"};
// The columns searched for a word, answered from their trigram indexes, by table and column.
constexpr CTextColumn kTicketSubject{"Tickets", "TicketID", "Subject"};
constexpr CTextColumn kMessageText[2][2] = {{{"InboundMessages", "InboundMessageID", "Subject"},
                                             {"InboundMessages", "InboundMessageID", "Body"}},
                                            {{"OutboundMessages", "OutboundMessageID", "Subject"},
                                             {"OutboundMessages", "OutboundMessageID", "Body"}}};
constexpr CTextColumn kContactName{"Contacts", "ContactID", "Name"};
constexpr CTextColumn kAddress{"PersonalData", "PersonalDataID", "DataValue"};

// The date a ticket is listed with (server parameter 67): opened, last reopened or received.
SqlText ListDateColumn(int mode) {
    switch (mode) {
        case 1:
            return "CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID "
                   "AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime "
                   "DESC) > T.OpenTimeStamp THEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE "
                   "TicketID=T.TicketID AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) "
                   "ORDER BY DateTime DESC) ELSE T.OpenTimeStamp END AS OpenTimeStamp";
        case 2:
            return "CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID) = 1 "
                   "THEN (SELECT TOP 1 EmailDateTime FROM InboundMessages WHERE "
                   "TicketID=T.TicketID) ELSE T.OpenTimeStamp END AS OpenTimeStamp";
        default:
            return "T.OpenTimeStamp";
    }
}

const CStatement<SearchRow(SqlValues)> kSearch{
    "TicketSearch.Search",
    "SELECT TOP {top} T.TicketID, T.TicketBoxID, T.OwnerID, T.LockedBy, T.PriorityID, "
    "T.TicketStateID, T.Subject, T.Contacts, {date}, T.DateCreated, T.IsDeleted, T.UseTickler, "
    "T.TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID{live})+"
    "(SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=T.TicketID{live}), (SELECT COUNT(*) "
    "FROM TicketNotes WHERE TicketID=T.TicketID) FROM Tickets as T INNER JOIN TicketBoxes ON "
    "T.TicketBoxID = TicketBoxes.TicketBoxID INNER JOIN TicketCategories ON "
    "T.TicketCategoryID = TicketCategories.TicketCategoryID INNER JOIN Objects ON "
    "TicketBoxes.ObjectID = Objects.ObjectID {where} Order By {sort}{dir}",
    CSqlBuilder()
        .Integer("top", 26)
        .Text("date", "T.OpenTimeStamp")
        .Text("live", " AND IsDeleted=0")
        .Text("where", "WHERE T.IsDeleted = 0 AND T.OwnerID = ?")
        .Column("sort", kSortColumns, 1)
        .Text("dir", " DESC")};

const CActionMap<CTicketSearch> kSelectedActions{
    {"delete", &CTicketSearch::DeleteTickets},     {"restore", &CTicketSearch::RestoreTickets},
    {"unlock", &CTicketSearch::UnlockTickets},     {"takeownership", &CTicketSearch::TakeOwnership},
    {"escalate", &CTicketSearch::EscalateTickets},
};

}  // namespace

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
    } else if (kSelectedActions.Run(*this, action)) {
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
    r.GetURLString("QUICK", m_quick, true);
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

std::string CTicketSearch::Contains(const std::string& term) {
    CORVString pattern(Clip(term));
    pattern.EscapeLikePattern();
    return "%" + pattern.str() + "%";
}

CSqlFragment CTicketSearch::MessageCondition(int column, bool exact, const std::string& term,
                                             bool throughIndex) {
    // A word many messages hold: the messages of each ticket read newest first. Otherwise one
    // list of the tickets of the messages found: PostgreSQL would answer an OR of two lists by
    // testing every ticket.
    const bool each = !exact && !throughIndex;
    CSqlFragment out;
    for (int table = 0; table < 2; ++table) {
        if (m_messageType != 0 && m_messageType != table + 1) continue;
        (each ? out.Join(" OR ").Add("EXISTS (SELECT 1 FROM ")
              : out.Join(" UNION ALL ").Add("SELECT TicketID FROM "))
            .Column(kMessageTables, table)
            .Add(each ? SqlText(" WHERE TicketID=T.TicketID AND ") : SqlText(" WHERE "));
        if (exact)
            out.Add(column == kMessageSubject ? SqlText("Subject=?") : SqlText("Body=?"),
                    Clip(term));
        else
            out.Add(kMessageText[table][column].Contains(Db().GetDialect(), "", Clip(term),
                                                         Contains(term), throughIndex));
        if (LiveMessagesOnly()) out.Add(" AND IsDeleted=0");
        if (each) out.Add(EachTicket()).Add(")");
    }
    // A message type outside 0-2 looks at no messages.
    if (out.Empty()) return CSqlFragment().Add("1=0");
    return CSqlFragment().Add(each ? SqlText("(") : SqlText("T.TicketID IN (")).Add(out).Add(")");
}

SqlText CTicketSearch::EachTicket() {
    // PostgreSQL would answer a sub-select per ticket by hashing every row it could find, a
    // whole table for a common word; OFFSET 0 keeps it a look-up per ticket.
    return Db().GetDialect() == SqlDialect::PostgreSQL ? SqlText(" OFFSET 0") : SqlText("");
}

// The search box's one text: a ticket number, or words of the subject, of a contact's name or
// address, or of a message's text.
CSqlFragment CTicketSearch::QuickCondition(const FewWords& few) {
    const std::string like = Contains(m_quick);
    const SqlDialect dialect = Db().GetDialect();
    // The ways besides the subject and the messages, each a list of the tickets it finds
    // through its own index.
    std::vector<CSqlFragment> ways;
    if (few.quickContacts) {
        // A list for names and one for addresses: one list of the contacts either finds would
        // be sorted to drop doubles, an OR of the two tests every contact.
        const std::string none;
        ways.push_back(ContactTickets(ContactTests({m_quick, false, true}, {none}, true)));
        ways.push_back(ContactTickets(ContactTests({none}, {m_quick, false, true}, true)));
    }
    std::vector<CSqlFragment> messages(2);
    for (int table = 0; table < 2; ++table)
        messages[table]
            .Add("SELECT TicketID FROM ")
            .Column(kMessageTables, table)
            .Add(few.quickMessages ? SqlText(" WHERE IsDeleted=0 AND ")
                                   : SqlText(" WHERE TicketID=T.TicketID AND IsDeleted=0 AND "))
            .Add(kMessageText[table][kMessageBody].Contains(dialect, "", Clip(m_quick), like,
                                                            few.quickMessages));
    const std::string digits = !m_quick.empty() && m_quick[0] == '#' ? m_quick.substr(1) : m_quick;
    if (!digits.empty() && digits.size() <= 9 &&
        digits.find_first_not_of("0123456789") == std::string::npos)
        ways.emplace_back().Add("SELECT TicketID FROM Tickets WHERE TicketID = ?",
                                std::stoi(digits));

    CSqlFragment out;
    if (!few.quick || !few.quickMessages || !few.quickContacts) {
        // A word many subjects or messages hold: the newest tickets are read first and tested
        // each, the messages of each ticket by its own index unless few messages hold the word.
        out.Add("(").Add(kTicketSubject.Contains(dialect, "T.", Clip(m_quick), like, few.quick));
        for (const CSqlFragment& message : messages)
            out.Add(few.quickMessages ? SqlText(" OR T.TicketID IN (") : SqlText(" OR EXISTS ("))
                .Add(message)
                .Add(few.quickMessages ? SqlText(")") : EachTicket())
                .Add(few.quickMessages ? SqlText("") : SqlText(")"));
        for (const CSqlFragment& way : ways) out.Add(" OR T.TicketID IN (").Add(way).Add(")");
        if (!few.quickContacts)
            out.Add(" OR ").Add(
                ContactCondition({m_quick, false, false}, {m_quick, false, false}, true, false));
        return out.Add(")");
    }
    // One list of the tickets every way finds: PostgreSQL would answer an OR of the ways by
    // reading every ticket and testing each.
    out.Add("T.TicketID IN (SELECT TicketID FROM Tickets WHERE ")
        .Add(kTicketSubject.Contains(dialect, "", Clip(m_quick), like));
    for (const CSqlFragment& message : messages) out.Add(" UNION ALL ").Add(message);
    for (const CSqlFragment& way : ways) out.Add(" UNION ALL ").Add(way);
    return out.Add(")");
}

CSqlFragment CTicketSearch::ContactTests(const ContactWord& name, const ContactWord& address,
                                         bool either) {
    const SqlDialect dialect = Db().GetDialect();
    CSqlFragment tests;
    if (!name.text.empty()) {
        if (name.exact)
            tests.Add("Contacts.Name = ?", Clip(name.text));
        else
            tests.Add(kContactName.Contains(dialect, "Contacts.", Clip(name.text),
                                            Contains(name.text), name.few));
    }
    if (address.text.empty()) return tests;
    tests.Join(either ? SqlText(" OR ") : SqlText(" AND "));
    if (!address.exact && !address.few)
        // Many contacts hold it: only the contact at hand is looked at.
        return tests
            .Add(
                "EXISTS (SELECT 1 FROM PersonalData WHERE PersonalData.ContactID = "
                "Contacts.ContactID AND PersonalDataTypeID=1 AND DataValue LIKE ?",
                Contains(address.text))
            .Add(EachTicket())
            .Add(")");
    // Uncorrelated: the matching addresses are found once, not once per ticket contact.
    tests.Add(
        "Contacts.ContactID IN (SELECT ContactID FROM PersonalData WHERE PersonalDataTypeID=1 "
        "AND ");
    if (address.exact)
        tests.Add("DataValue = ?", Clip(address.text));
    else
        tests.Add(kAddress.Contains(dialect, "", Clip(address.text), Contains(address.text)));
    return tests.Add(")");
}

CSqlFragment CTicketSearch::ContactTickets(const CSqlFragment& tests) {
    return CSqlFragment()
        .Add(
            "SELECT TicketContacts.TicketID FROM TicketContacts INNER JOIN Contacts ON "
            "Contacts.ContactID = TicketContacts.ContactID WHERE ")
        .Add(tests);
}

CSqlFragment CTicketSearch::ContactCondition(const ContactWord& name, const ContactWord& address,
                                             bool either, bool few) {
    const CSqlFragment tests = ContactTests(name, address, either);
    if (few) return CSqlFragment().Add("T.TicketID IN (").Add(ContactTickets(tests)).Add(")");
    // Words many contacts hold: the contacts of each ticket are tested, the newest ticket first.
    return CSqlFragment()
        .Add(
            "EXISTS (SELECT 1 FROM TicketContacts INNER JOIN Contacts ON Contacts.ContactID = "
            "TicketContacts.ContactID WHERE TicketContacts.TicketID = T.TicketID AND (")
        .Add(tests)
        .Add(")")
        .Add(EachTicket())
        .Add(")");
}

bool CTicketSearch::FewMessages(int column, const std::string& term) {
    for (int table = 0; table < 2; ++table)
        if ((m_messageType == 0 || m_messageType == table + 1) &&
            !kMessageText[table][column].FindsFew(Db(), term))
            return false;
    return true;
}

CTicketSearch::FewWords CTicketSearch::WeighWords() {
    FewWords few;
    few.subject =
        !m_subject.empty() && (m_subjectExact ? kTicketSubject.HoldsFew(Db(), Clip(m_subject))
                                              : kTicketSubject.FindsFew(Db(), m_subject));
    few.subject2 = !m_subjectExact && kTicketSubject.FindsFew(Db(), m_subject2);
    few.quick = kTicketSubject.FindsFew(Db(), m_quick);
    few.quickMessages = CTextColumn::Indexed(m_quick) &&
                        kMessageText[0][kMessageBody].FindsFew(Db(), m_quick) &&
                        kMessageText[1][kMessageBody].FindsFew(Db(), m_quick);
    few.messageSubject = !m_msgSubjectExact && CTextColumn::Indexed(m_msgSubject) &&
                         FewMessages(kMessageSubject, m_msgSubject);
    few.messageBody =
        CTextColumn::Indexed(m_messageBody) && FewMessages(kMessageBody, m_messageBody);
    if (!m_quick.empty())
        few.quickContacts =
            kContactName.FindsFew(Db(), m_quick) && kAddress.FindsFew(Db(), m_quick);
    few.contactName = !m_contactName.empty() &&
                      (m_contactNameExact || kContactName.FindsFew(Db(), m_contactName));
    few.contactEmail =
        !m_contactEmail.empty() && (m_contactEmailExact || kAddress.FindsFew(Db(), m_contactEmail));
    few.contacts = few.contactName || few.contactEmail;
    return few;
}

bool CTicketSearch::FindsFewTickets(const FewWords& few) const {
    const bool subject =
        few.subject && (m_subjectExact || m_subject2.empty() || !m_andOr || few.subject2);
    const bool ids = !m_ticketIDs.empty() && m_ticketIDMatch != 1 && m_ticketIDMatch != 2;
    return (few.quick && few.quickMessages && few.quickContacts) || subject || few.messageSubject ||
           few.messageBody || few.contacts || ids ||
           (m_messageID >= 1 && (m_messageType == 1 || m_messageType == 2));
}

CSqlFragment CTicketSearch::BuildWhere() {
    CSqlFragment where;
    auto term = [&where]() -> CSqlFragment& { return where.Join(" AND "); };
    // Deleted tickets show when asked for (the state "Deleted", or any state in the full search
    // form); the quick search leaves them out, and unsaved ones too.
    // When a criterion finds few tickets, they are read by their keys and sorted: the "+" keeps
    // the planner from walking every live ticket newest first through the date index instead.
    // Words most tickets hold are looked for in the newest tickets first, others through the
    // index.
    const FewWords words = WeighWords();
    const bool few = FindsFewTickets(words);
    if (m_stateID == 5)
        term().Add(few ? SqlText("+T.IsDeleted = 1") : SqlText("T.IsDeleted = 1"));
    else if (m_stateID != 0 || !m_quick.empty())
        term().Add(few ? SqlText("+T.IsDeleted = 0") : SqlText("T.IsDeleted = 0"));
    else
        // A ticket still being written in a composer is its author's alone until it is saved.
        term().Add("(T.IsDeleted <> ? OR T.OwnerID = ?)", int32_t{kTicketUnsaved},
                   SessionAgentID());
    if (!m_quick.empty()) term().Add(QuickCondition(words));

    if (!m_ticketIDs.empty()) {
        const std::vector<int> ids = ParseTypedIdList(m_ticketIDs);
        if (ids.empty()) {
            term().Add("1=0");  // no number was given: no id can match
        } else if (m_ticketIDMatch == 1 || m_ticketIDMatch == 2) {
            term().Add(m_ticketIDMatch == 1 ? SqlText("T.TicketID < ?") : SqlText("T.TicketID > ?"),
                       ids.front());
        } else {
            term().Add("T.TicketID IN (");
            for (size_t i = 0; i < ids.size(); ++i) (i ? where.Add(",") : where).Integer(ids[i]);
            where.Add(")");
        }
    }

    if (!m_subject.empty()) {
        if (m_subjectExact) {
            // A subject many tickets have is looked for in the newest tickets first: "+" keeps
            // SQLite from reading them all through the subject's index (PostgreSQL's planner
            // knows the common subjects).
            term().Add(words.subject || Db().GetDialect() != SqlDialect::SQLite
                           ? SqlText("T.Subject = ?")
                           : SqlText("+T.Subject = ?"),
                       Clip(m_subject));
        } else {
            // A subject that contains the term matches whatever surrounds it, so one pattern
            // finds what word-boundary patterns would find as well.
            const SqlDialect dialect = Db().GetDialect();
            term().Add("(").Add(kTicketSubject.Contains(dialect, "T.", Clip(m_subject),
                                                        Contains(m_subject), words.subject));
            if (!m_subject2.empty())
                where.Add(m_andOr ? SqlText(" OR ") : SqlText(" AND "))
                    .Add(kTicketSubject.Contains(dialect, "T.", Clip(m_subject2),
                                                 Contains(m_subject2), words.subject2));
            where.Add(")");
        }
    }

    const CAgentSession* session = m_request->m_agentSession;
    if (session && session->RequireGetOldest) {
        std::string allowed;
        GetServerParameter(93, allowed, "0");
        if (std::atoi(allowed.c_str()) == 0) term().Add("T.OwnerID = ?", SessionAgentID());
    } else if (m_ownerID >= 0) {
        term().Add("T.OwnerID = ?", m_ownerID);
    }

    if (m_categoryID >= 0) term().Add("T.TicketCategoryID = ?", m_categoryID);
    if (m_lockStateID >= 0)
        term().Add(m_lockStateID == 0 ? SqlText("T.LockedBy>0") : SqlText("T.LockedBy=0"));
    if (m_priorityID > 0) term().Add("T.PriorityID = ?", m_priorityID);
    if (m_ticketBoxID > 0) term().Add("T.TicketBoxID = ?", m_ticketBoxID);
    if (m_stateID == 2)
        term().Add("T.TicketStateID>1");
    else if (m_stateID > 0 && m_stateID != 5)
        term().Add("T.TicketStateID = ?", m_stateID);

    if (m_created.use) term().Add("T.DateCreated BETWEEN ? AND ?", m_created.start, m_created.end);
    if (m_opened.use) term().Add("T.OpenTimestamp BETWEEN ? AND ?", m_opened.start, m_opened.end);
    if (m_emailed.use)
        term().Add(
            "T.TicketID IN (SELECT TicketID FROM InboundMessages WHERE TicketID=T.TicketID AND "
            "EmailDateTime BETWEEN ? AND ?)",
            m_emailed.start, m_emailed.end);

    if (!m_contactName.empty() || !m_contactEmail.empty())
        term().Add(ContactCondition({m_contactName, m_contactNameExact, words.contactName},
                                    {m_contactEmail, m_contactEmailExact, words.contactEmail},
                                    false, words.contacts));

    if (!m_msgSubject.empty())
        term().Add(MessageCondition(kMessageSubject, m_msgSubjectExact, m_msgSubject,
                                    words.messageSubject));
    if (!m_messageBody.empty())
        term().Add(MessageCondition(kMessageBody, false, m_messageBody, words.messageBody));
    if (!m_ticketNote.empty())
        term().Add("T.TicketID IN (SELECT TicketID FROM TicketNotes WHERE Note LIKE ? )",
                   Contains(m_ticketNote));

    if (m_msgID > 0)
        // NOT IN keeps every ticket when the message is gone, where != would keep none.
        term().Add(m_inbound ? SqlText("T.TicketID NOT IN (SELECT TicketID FROM InboundMessages "
                                       "WHERE InboundMessageID=?)")
                             : SqlText("T.TicketID NOT IN (SELECT TicketID FROM OutboundMessages "
                                       "WHERE OutboundMessageID=?)"),
                   m_msgID);
    if (m_messageID >= 1 && (m_messageType == 1 || m_messageType == 2))
        term().Add(m_messageType == 1 ? SqlText("T.TicketID IN (SELECT TicketID FROM "
                                                "InboundMessages WHERE InboundMessageID=?)")
                                      : SqlText("T.TicketID IN (SELECT TicketID FROM "
                                                "OutboundMessages WHERE OutboundMessageID=?)"),
                   m_messageID);
    return where;
}

void CTicketSearch::Search() {
    CXMLDocument& doc = PageDoc();
    std::optional<CXMLScope> list(std::in_place, doc, "TicketBoxItemList");
    list->Attr("Type", "Search")
        .Attr("SortBy", m_sortBy)
        .Attr("SortAscending", m_sortAscending)
        .Attr("RequireGetOldest", "0");

    const CSqlFragment where = BuildWhere();
    const CSqlFragment readable =
        ReadableTickets(SessionReader(), {"T.TicketBoxID", "T.TicketCategoryID"});
    CSqlFragment clause;
    if (!where.Empty()) clause.Add("WHERE ").Add(where);
    if (!readable.Empty())
        clause.Add(where.Empty() ? SqlText("WHERE 1 = 1") : SqlText("")).Add(readable);

    std::string dateMode;
    GetServerParameter(67, dateMode, "0");
    const int sortBy =
        m_sortBy >= 0 && m_sortBy < static_cast<int>(kSortColumns.Size()) ? m_sortBy : 1;
    CSqlBuilder slots;
    slots.Integer("top", m_maxLines + 1)
        .Text("date", ListDateColumn(std::atoi(dateMode.c_str())))
        .Text("live", LiveMessagesOnly() ? SqlText(" AND IsDeleted=0") : SqlText(""))
        .Fragment("where", clause)
        .Column("sort", kSortColumns, sortBy)
        .Text("dir", m_sortAscending == 0 ? SqlText(" DESC") : SqlText(""))
        .Timeout(m_timeout);
    std::vector<SearchRow> rows = kSearch.All(Db(), slots, clause.Values());

    const bool more = static_cast<int>(rows.size()) > m_maxLines;
    if (more) rows.resize(m_maxLines);
    std::vector<int32_t> ids;
    for (const SearchRow& r : rows) ids.push_back(r.id);
    auto unread = CountUnreadItems(Db(), ids, m_cutoff.Rule(*this, SessionAgentID(), false));
    for (const SearchRow& r : rows) {
        CXMLScope scope(doc, "Item");
        const int item = scope.Element();
        doc.SetAttribute(item, "ID", r.id);
        AddTicketBoxNameAttrib("TicketBox", r.box);
        doc.SetAttribute(item, "Owner", ListedOwner(*this, r.owner));
        AddListedSubject(doc, item, r.subject, r.contacts);
        AddListedState(*this, doc, item, r.state, r.useTickler, 7);
        doc.SetAttribute(item, "Priority", r.priority);
        AddTicketPriorityAttrib("PriorityName", r.priority);
        doc.SetAttribute(item, "TicketCategory", r.category);
        AddTicketCategoryAttrib("TicketCategoryName", r.category);
        doc.SetAttribute(item, "Date", ListedDate(r.listDate));
        doc.SetAttribute(item, "DateCreated", ListedDate(r.created));
        doc.SetAttribute(item, "LockedBy", r.lockedBy);
        std::string locker;
        if (r.lockedBy == 0)
            locker = "-- NONE --";
        else
            GetAgentName(r.lockedBy, locker);
        doc.SetAttribute(item, "LockedByName", locker);
        doc.SetAttribute(item, "MsgCount", r.msgCount);
        doc.SetAttribute(item, "NoteCount", r.noteCount);
        doc.SetAttribute(item, "IsDeleted", r.isDeleted ? 1 : 0);
        const auto [unreadMessages, unreadNotes] = unread[r.id];
        AddUnreadAttributes(doc, item, unreadMessages, unreadNotes);
    }
    list.reset();  // "More" follows the list, outside it
    if (more) {
        CORVString text;
        text.Format("Maxium search result count reached (%d).", m_maxLines);
        CXMLChild(doc, "More").Attr("Description", text.c_str());
    }
}

void CTicketSearch::GetUnreadCounts(int ticketID, int& unreadMessages, int& unreadNotes) {
    CountUnreadItems(Db(), ticketID, m_cutoff.Rule(*this, SessionAgentID(), false), unreadMessages,
                     unreadNotes);
}

void CTicketSearch::DeleteTickets() {
    ChangeSelectedTickets(m_request, SelectedChange::Delete, SessionAgentID());
}

void CTicketSearch::TakeOwnership() {
    ChangeSelectedTickets(m_request, SelectedChange::TakeOwnership, SessionAgentID());
}

void CTicketSearch::EscalateTickets() {
    ChangeSelectedTickets(m_request, SelectedChange::Escalate, SessionAgentID());
}

void CTicketSearch::UnlockTickets() {
    RequireAdmin();
    ChangeSelectedTickets(m_request, SelectedChange::Unlock, SessionAgentID());
}

void CTicketSearch::RestoreTickets() {
    std::string selected;
    m_request->GetXMLFormString("selectId", selected, false);
    for (int id : ParseFormIdList(selected, "selectId")) {
        CTicket ticket(m_request, id);
        ticket.Query();
        // Only the trash has anything to bring back: a live ticket would lose its edit lock and
        // an unsaved one would turn live behind its author's composer.
        if (ticket.m_IsDeleted != kTicketInTrash) continue;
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

    ListAllTicketCategories(doc);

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
