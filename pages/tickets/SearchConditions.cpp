// The ticket search's conditions. A word most rows hold is looked for in the newest tickets
// first, which fill a page within a few hundred rows; a word few rows hold is looked up in its
// text index and the tickets found are sorted; each database is told which, since neither can
// tell from a word's trigrams how many rows hold it.
#include "pages/tickets/SearchConditions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "domain/TextColumn.h"
#include "domain/Ticket.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "pages/framework/FormIdList.h"
#include "pages/tickets/SearchConditions.sql.h"

namespace {

constexpr size_t kMaxBoundCharacters = 256;

// Subjects and other bound texts are at most this long in the statement, cut in whole
// characters: a term cut inside one is no text at all to the database.
std::string Clip(const std::string& text) {
    return Utf8FirstCharacters(text, kMaxBoundCharacters);
}

enum { kMessageSubject = 0, kMessageBody = 1 };
const CColumnList kMessageTables{"InboundMessages", "OutboundMessages"};
const CColumnList kMessageTickets{"InboundMessages.TicketID", "OutboundMessages.TicketID"};
// The columns searched for a word, answered from their trigram indexes, by table and column.
constexpr domain::CTextColumn kTicketSubject{"Tickets", "TicketID", "Subject"};
constexpr domain::CTextColumn kMessageText[2][2] = {
    {{"InboundMessages", "InboundMessageID", "Subject"},
     {"InboundMessages", "InboundMessageID", "Body"}},
    {{"OutboundMessages", "OutboundMessageID", "Subject"},
     {"OutboundMessages", "OutboundMessageID", "Body"}}};
constexpr domain::CTextColumn kContactName{"Contacts", "ContactID", "Name"};
constexpr domain::CTextColumn kAddress{"PersonalData", "PersonalDataID", "DataValue"};

}  // namespace

std::string CSearchConditions::Contains(const std::string& term) {
    CORVString pattern(Clip(term));
    pattern.EscapeLikePattern();
    return "%" + pattern.str() + "%";
}

CSqlFragment CSearchConditions::MessageCondition(int column, bool exact, const std::string& term,
                                                 bool throughIndex) {
    // A word many messages hold: the messages of each ticket read newest first. Otherwise one
    // list of the tickets of the messages found: PostgreSQL would answer an OR of two lists by
    // testing every ticket.
    const bool each = !exact && !throughIndex;
    CSqlFragment out;
    for (int table = 0; table < 2; ++table) {
        if (m_c.messageType != 0 && m_c.messageType != table + 1) continue;
        (each ? out.Join(kOr).Add(kMessageExists) : out.Join(kUnionAll).Add(kTicketsFrom))
            .Column(kMessageTables, table)
            .Add(each ? kWhereOfTicket : kWhere);
        if (exact)
            out.Add(column == kMessageSubject ? kMessageSubjectIs : kMessageBodyIs, Clip(term));
        else
            out.Add(kMessageText[table][column].Contains(m_db.GetDialect(), "", Clip(term),
                                                         Contains(term), throughIndex));
        if (m_c.LiveMessagesOnly()) out.Add(kAndLive);
        if (each) out.Add(EachTicket()).Add(")");
    }
    // A message type outside 0-2 looks at no messages.
    if (out.Empty()) return CSqlFragment().Add(kNone);
    if (!each) return TicketsListed(out);
    return CSqlFragment().Add("(").Add(out).Add(")");
}

SqlText CSearchConditions::EachTicket() {
    // PostgreSQL would answer a sub-select per ticket by hashing every row it could find, a
    // whole table for a common word; OFFSET 0 keeps it a look-up per ticket.
    return m_db.GetDialect() == SqlDialect::PostgreSQL ? kEachTicket : SqlText("");
}

CSqlFragment CSearchConditions::TicketsListed(const CSqlFragment& list) {
    if (m_db.GetDialect() == SqlDialect::PostgreSQL)
        return CSqlFragment().Add(kTicketInArray).Add(list).Add("))");
    return CSqlFragment().Add(kTicketIn).Add(list).Add(")");
}

// The search box's one text: a ticket number, or words of the subject, of a contact's name or
// address, or of a message's text.
CSqlFragment CSearchConditions::QuickCondition(const FewWords& few) {
    const std::string like = Contains(m_c.quick);
    const SqlDialect dialect = m_db.GetDialect();
    // The ways besides the subject and the messages, each a list of the tickets it finds
    // through its own index.
    std::vector<CSqlFragment> ways;
    if (few.quickContacts) {
        // A list for names and one for addresses: one list of the contacts either finds would
        // be sorted to drop doubles, an OR of the two tests every contact.
        const std::string none;
        ways.push_back(ContactTickets(ContactTests({m_c.quick, false, true}, {none}, true)));
        ways.push_back(ContactTickets(ContactTests({none}, {m_c.quick, false, true}, true)));
    }
    std::vector<CSqlFragment> messages(2);
    for (int table = 0; table < 2; ++table)
        messages[table]
            .Add(kTicketsFrom)
            .Column(kMessageTables, table)
            .Add(few.quickMessages ? kWhereLive : kWhereLiveOfTicket)
            .Add(kMessageText[table][kMessageBody].Contains(dialect, "", Clip(m_c.quick), like,
                                                            few.quickMessages));
    if (const std::optional<int> number = m_c.QuickTicketNumber())
        ways.emplace_back().Add(kTicketNumber, *number);

    CSqlFragment out;
    if (!few.quick || !few.quickMessages || !few.quickContacts) {
        // A word many subjects or messages hold: the newest tickets are read first and tested
        // each, the messages of each ticket by its own index unless few messages hold the word.
        out.Add("(").Add(kTicketSubject.Contains(dialect, "T.", Clip(m_c.quick), like, few.quick));
        for (const CSqlFragment& message : messages)
            out.Add(few.quickMessages ? kOrTicketIn : kOrExists)
                .Add(message)
                .Add(few.quickMessages ? SqlText("") : EachTicket())
                .Add(")");
        for (const CSqlFragment& way : ways) out.Add(kOrTicketIn).Add(way).Add(")");
        if (!few.quickContacts)
            out.Add(kOr).Add(ContactCondition({m_c.quick, false, false}, {m_c.quick, false, false},
                                              true, false));
        return out.Add(")");
    }
    // One list of the tickets every way finds: PostgreSQL would answer an OR of the ways by
    // reading every ticket and testing each.
    CSqlFragment list;
    list.Add(kSubjectTickets).Add(kTicketSubject.Contains(dialect, "", Clip(m_c.quick), like));
    for (const CSqlFragment& message : messages) list.Add(kUnionAll).Add(message);
    for (const CSqlFragment& way : ways) list.Add(kUnionAll).Add(way);
    return TicketsListed(list);
}

CSqlFragment CSearchConditions::ContactTests(const ContactWord& name, const ContactWord& address,
                                             bool either) {
    const SqlDialect dialect = m_db.GetDialect();
    CSqlFragment tests;
    if (!name.text.empty()) {
        if (name.exact)
            tests.Add(kContactNameIs, Clip(name.text));
        else
            tests.Add(kContactName.Contains(dialect, "Contacts.", Clip(name.text),
                                            Contains(name.text), name.few));
    }
    if (address.text.empty()) return tests;
    tests.Join(either ? kOr : kAnd);
    if (!address.exact && !address.few)
        // Many contacts hold it: only the contact at hand is looked at.
        return tests.Add(kAddressOfContact, Contains(address.text)).Add(EachTicket()).Add(")");
    // Uncorrelated: the matching addresses are found once, not once per ticket contact.
    tests.Add(kContactOfAddresses);
    if (address.exact)
        tests.Add(kAddressIs, Clip(address.text));
    else
        tests.Add(kAddress.Contains(dialect, "", Clip(address.text), Contains(address.text)));
    return tests.Add(")");
}

CSqlFragment CSearchConditions::ContactTickets(const CSqlFragment& tests) {
    if (m_db.GetDialect() == SqlDialect::PostgreSQL)
        return CSqlFragment().Add(kContactTicketsArray).Add(tests).Add("))");
    return CSqlFragment().Add(kContactTickets).Add(tests);
}

CSqlFragment CSearchConditions::ContactCondition(const ContactWord& name,
                                                 const ContactWord& address, bool either,
                                                 bool few) {
    const CSqlFragment tests = ContactTests(name, address, either);
    if (few) return TicketsListed(ContactTickets(tests));
    // Words many contacts hold: the contacts of each ticket are tested, the newest ticket first.
    return CSqlFragment().Add(kTicketContactExists).Add(tests).Add(")").Add(EachTicket()).Add(")");
}

bool CSearchConditions::FewMessages(int column, const std::string& term, int few) {
    for (int table = 0; table < 2; ++table)
        if ((m_c.messageType == 0 || m_c.messageType == table + 1) &&
            !kMessageText[table][column].FindsFew(m_db, term, few))
            return false;
    return true;
}

CSearchConditions::Bounds CSearchConditions::WeighBounds() {
    // The largest keys stand for the sizes: read from the end of each key, at no cost.
    const SizesRow sizes = kSizes.One(m_db).value_or(SizesRow{});
    const double tickets = std::max(sizes.tickets, 0);
    Bounds bounds;
    bounds.tickets = static_cast<int>(std::ceil(std::sqrt((m_lines + 1.0) * tickets)));
    // A ticket has about one contact, so a contact about tickets / contacts tickets.
    const double linksPerContact = sizes.contacts > 0 ? std::max(1.0, tickets / sizes.contacts) : 1;
    bounds.contacts = static_cast<int>(std::ceil(bounds.tickets / linksPerContact));
    return bounds;
}

CSearchConditions::FewWords CSearchConditions::WeighWords() {
    const Bounds b = WeighBounds();
    FewWords few;
    few.subject = !m_c.subject.empty() &&
                  (m_c.subjectExact ? kTicketSubject.HoldsFew(m_db, Clip(m_c.subject), b.tickets)
                                    : kTicketSubject.FindsFew(m_db, m_c.subject, b.tickets));
    few.subject2 = !m_c.subjectExact && kTicketSubject.FindsFew(m_db, m_c.subject2, b.tickets);
    few.quick = kTicketSubject.FindsFew(m_db, m_c.quick, b.tickets);
    few.quickMessages = domain::CTextColumn::Indexed(m_c.quick) &&
                        kMessageText[0][kMessageBody].FindsFew(m_db, m_c.quick, b.tickets) &&
                        kMessageText[1][kMessageBody].FindsFew(m_db, m_c.quick, b.tickets);
    few.messageSubject = !m_c.msgSubjectExact && domain::CTextColumn::Indexed(m_c.msgSubject) &&
                         FewMessages(kMessageSubject, m_c.msgSubject, b.tickets);
    few.messageBody = domain::CTextColumn::Indexed(m_c.messageBody) &&
                      FewMessages(kMessageBody, m_c.messageBody, b.tickets);
    if (!m_c.quick.empty())
        few.quickContacts = kContactName.FindsFew(m_db, m_c.quick, b.contacts) &&
                            kAddress.FindsFew(m_db, m_c.quick, b.contacts);
    few.contactName =
        !m_c.contactName.empty() &&
        (m_c.contactNameExact || kContactName.FindsFew(m_db, m_c.contactName, b.contacts));
    few.contactEmail =
        !m_c.contactEmail.empty() &&
        (m_c.contactEmailExact || kAddress.FindsFew(m_db, m_c.contactEmail, b.contacts));
    few.contacts = few.contactName || few.contactEmail;
    return few;
}

const CSearchConditions::FewWords& CSearchConditions::Words() {
    if (!m_words) m_words = WeighWords();
    return *m_words;
}

bool CSearchConditions::FindsFewTickets(const FewWords& few) const {
    const bool subject =
        few.subject && (m_c.subjectExact || m_c.subject2.empty() || !m_c.andOr || few.subject2);
    const bool ids = !m_c.ticketIDs.empty() && m_c.ticketIDMatch != 1 && m_c.ticketIDMatch != 2;
    return (few.quick && few.quickMessages && few.quickContacts) || subject || few.messageSubject ||
           few.messageBody || few.contacts || ids ||
           (m_c.messageID >= 1 && (m_c.messageType == 1 || m_c.messageType == 2));
}

std::optional<int> SearchCriteria::QuickTicketNumber() const {
    const std::string digits = !quick.empty() && quick[0] == '#' ? quick.substr(1) : quick;
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(digits);
}

std::optional<SearchCriteria> SearchCriteria::QuickTicketCriteria() const {
    const std::optional<int> number = QuickTicketNumber();
    if (!number) return std::nullopt;
    SearchCriteria ticket = *this;
    ticket.quick.clear();
    ticket.liveOnly = true;
    ticket.ticketIDs = std::to_string(*number);
    ticket.ticketIDMatch = 0;
    return ticket;
}

CSqlFragment CSearchConditions::Where(bool forCount) {
    CSqlFragment where;
    auto term = [&where]() -> CSqlFragment& { return where.Join(kAnd); };
    // Deleted tickets show when asked for (the state "Deleted", or any state in the full search
    // form); the quick search leaves them out, and unsaved ones too.
    // When a criterion finds few tickets, they are read by their keys and sorted: the "+" keeps
    // the planner from walking every live ticket newest first through the date index instead.
    // Words most tickets hold are looked for in the newest tickets first, others through the
    // index.
    const FewWords& words = Words();
    const bool few = FindsFewTickets(words);
    if (m_c.stateID == kTicketDeleted)
        term().Add(few ? kTrashedFew : kTrashed);
    else if (m_c.stateID != 0 || !m_c.quick.empty() || m_c.liveOnly)
        term().Add(few ? kLiveFew : kLive);
    else
        // A ticket still being written in a composer is its author's alone until it is saved.
        term().Add(kSavedOrOwn, int32_t{kTicketUnsaved}, m_agentID);
    if (!m_c.quick.empty()) term().Add(QuickCondition(words));

    if (!m_c.ticketIDs.empty()) {
        const std::vector<int> ids = ParseTypedIdList(m_c.ticketIDs);
        if (ids.empty()) {
            term().Add(kNone);  // no number was given: no id can match
        } else if (m_c.ticketIDMatch == 1 || m_c.ticketIDMatch == 2) {
            term().Add(m_c.ticketIDMatch == 1 ? kIdBelow : kIdAbove, ids.front());
        } else {
            term().Add(kTicketIn);
            for (size_t i = 0; i < ids.size(); ++i) (i ? where.Add(",") : where).Integer(ids[i]);
            where.Add(")");
        }
    }

    if (!m_c.subject.empty()) {
        if (m_c.subjectExact) {
            // A subject many tickets have is looked for in the newest tickets first: "+" keeps
            // SQLite from reading them all through the subject's index (PostgreSQL's planner
            // knows the common subjects).
            term().Add(words.subject || m_db.GetDialect() != SqlDialect::SQLite ? kSubjectIs
                                                                                : kSubjectIsWalked,
                       Clip(m_c.subject));
        } else {
            // A subject that contains the term matches whatever surrounds it, so one pattern
            // finds what word-boundary patterns would find as well. A count, in no order, lets
            // PostgreSQL read the subjects through their index whenever it likes.
            const SqlDialect dialect = m_db.GetDialect();
            const bool unordered = forCount && dialect == SqlDialect::PostgreSQL;
            term().Add("(").Add(kTicketSubject.Contains(dialect, "T.", Clip(m_c.subject),
                                                        Contains(m_c.subject),
                                                        words.subject || unordered));
            if (!m_c.subject2.empty())
                where.Add(m_c.andOr ? kOr : kAnd)
                    .Add(kTicketSubject.Contains(dialect, "T.", Clip(m_c.subject2),
                                                 Contains(m_c.subject2),
                                                 words.subject2 || unordered));
            where.Add(")");
        }
    }

    if (m_c.ownerID >= 0) term().Add(kOwnerIs, m_c.ownerID);

    if (m_c.categoryID >= 0) term().Add(kCategoryIs, m_c.categoryID);
    if (m_c.lockStateID >= 0) term().Add(m_c.lockStateID == 0 ? kLocked : kUnlocked);
    if (m_c.priorityID > 0) term().Add(kPriorityIs, m_c.priorityID);
    if (m_c.ticketBoxID > 0) term().Add(kBoxIs, m_c.ticketBoxID);
    if (m_c.stateID == kTicketOpen)
        term().Add(kOpenState);
    else if (m_c.stateID > 0 && m_c.stateID != kTicketDeleted)
        term().Add(kStateIs, m_c.stateID);

    if (m_c.created.use) term().Add(kCreatedBetween, m_c.created.start, m_c.created.end);
    if (m_c.opened.use) term().Add(kOpenedBetween, m_c.opened.start, m_c.opened.end);
    if (m_c.emailed.use) term().Add(kEmailedBetween, m_c.emailed.start, m_c.emailed.end);

    // A count that starts from the tickets of the contacts found has them already.
    if ((!m_c.contactName.empty() || !m_c.contactEmail.empty()) &&
        !(forCount && CountListIsContactCondition()))
        term().Add(ContactCondition({m_c.contactName, m_c.contactNameExact, words.contactName},
                                    {m_c.contactEmail, m_c.contactEmailExact, words.contactEmail},
                                    false, words.contacts));

    if (!m_c.msgSubject.empty())
        term().Add(MessageCondition(kMessageSubject, m_c.msgSubjectExact, m_c.msgSubject,
                                    words.messageSubject));
    if (!m_c.messageBody.empty())
        term().Add(MessageCondition(kMessageBody, false, m_c.messageBody, words.messageBody));
    if (!m_c.ticketNote.empty()) term().Add(kNoteHolds, Contains(m_c.ticketNote));

    if (m_c.movedMessage > 0)
        // NOT IN keeps every ticket when the message is gone, where != would keep none.
        term().Add(m_c.movedInbound ? kNotOfInbound : kNotOfOutbound, m_c.movedMessage);
    if (m_c.messageID >= 1 && (m_c.messageType == 1 || m_c.messageType == 2))
        term().Add(m_c.messageType == 1 ? kOfInbound : kOfOutbound, m_c.messageID);
    return where;
}

CSqlFragment CSearchConditions::TicketsHolding(const domain::CTextColumn& column,
                                               const std::string& term, const CSqlFragment& ticket,
                                               Links links) {
    const SqlDialect dialect = m_db.GetDialect();
    const domain::CTextColumn::Rows rows = column.Holding(dialect, Clip(term), Contains(term));
    CSqlFragment list;
    list.Add(kSelect).Add(ticket).Add(kFrom).Add(rows.from);
    const bool first = dialect == SqlDialect::SQLite;
    if (links == Links::OfContact)
        list.Add(" ").Add(first ? kLinksOfContactFirst : kLinksOfContactEach);
    else if (links == Links::OfAddress)
        list.Add(" ").Add(first ? kLinksOfAddressFirst : kLinksOfAddressEach);
    return list.Add(kWhere).Add(rows.where);
}

CSearchConditions::CountStart CSearchConditions::StartOfCount() {
    // A search that reads few tickets by their lists, or by number, is counted the same way.
    if (FindsFewTickets(Words())) return CountStart::Tickets;
    if (!m_c.subject.empty()) {
        // PostgreSQL finds a subject through its index from the count's own condition (Where).
        if (m_db.GetDialect() == SqlDialect::PostgreSQL) return CountStart::Tickets;
        const bool first = domain::CTextColumn::Indexed(m_c.subject);
        const bool second = domain::CTextColumn::Indexed(m_c.subject2);
        if (m_c.subjectExact) return CountStart::WholeSubject;
        if (m_c.andOr && !m_c.subject2.empty()) {
            if (first && second) return CountStart::EitherSubject;
        } else if (first || second) {
            return CountStart::Subject;
        }
    }
    if (!m_c.contactName.empty() && !m_c.contactNameExact &&
        domain::CTextColumn::Indexed(m_c.contactName))
        return CountStart::ContactName;
    if (!m_c.contactEmail.empty() && !m_c.contactEmailExact &&
        domain::CTextColumn::Indexed(m_c.contactEmail))
        return CountStart::ContactEmail;
    if (!m_c.messageBody.empty() && domain::CTextColumn::Indexed(m_c.messageBody))
        return CountStart::MessageBody;
    if (!m_c.msgSubject.empty() && !m_c.msgSubjectExact &&
        domain::CTextColumn::Indexed(m_c.msgSubject))
        return CountStart::MessageSubject;
    if (!m_c.quick.empty() && domain::CTextColumn::Indexed(m_c.quick)) return CountStart::Quick;
    return CountStart::Tickets;
}

bool CSearchConditions::CountListIsContactCondition() {
    // The list of a contact criterion holds exactly the tickets of the contacts whose name (or
    // address) holds the word; with the other contact criterion too, one contact must meet both,
    // which the condition still tests.
    const CountStart start = StartOfCount();
    return (start == CountStart::ContactName && m_c.contactEmail.empty()) ||
           (start == CountStart::ContactEmail && m_c.contactName.empty());
}

CSqlFragment CSearchConditions::FoundLists() {
    const CSqlFragment ofTicket = CSqlFragment().Add(kTicketOfTicket);
    const CSqlFragment ofLink = CSqlFragment().Add(kTicketOfLink);
    CSqlFragment lists;
    auto add = [&lists](const CSqlFragment& list) { lists.Join(kUnionAll).Add(list); };
    // The first criterion that an index serves; the others are tested on each ticket it leads to.
    const CountStart start = StartOfCount();
    const bool first = domain::CTextColumn::Indexed(m_c.subject);
    switch (start) {
        case CountStart::Tickets:
            break;
        case CountStart::WholeSubject:
            add(CSqlFragment().Add(kTicketsOfSubject, Clip(m_c.subject)));
            break;
        case CountStart::EitherSubject:
            add(TicketsHolding(kTicketSubject, m_c.subject, ofTicket));
            add(TicketsHolding(kTicketSubject, m_c.subject2, ofTicket));
            break;
        case CountStart::Subject:
            add(TicketsHolding(kTicketSubject, first ? m_c.subject : m_c.subject2, ofTicket));
            break;
        case CountStart::ContactName:
            add(TicketsHolding(kContactName, m_c.contactName, ofLink, Links::OfContact));
            break;
        case CountStart::ContactEmail:
            add(TicketsHolding(kAddress, m_c.contactEmail, ofLink, Links::OfAddress));
            break;
        case CountStart::MessageBody:
        case CountStart::MessageSubject: {
            const bool body = start == CountStart::MessageBody;
            for (int table = 0; table < 2; ++table)
                if (m_c.messageType == 0 || m_c.messageType == table + 1)
                    add(TicketsHolding(kMessageText[table][body ? kMessageBody : kMessageSubject],
                                       body ? m_c.messageBody : m_c.msgSubject,
                                       CSqlFragment().Column(kMessageTickets, table)));
            break;
        }
        case CountStart::Quick:
            add(TicketsHolding(kTicketSubject, m_c.quick, ofTicket));
            for (int table = 0; table < 2; ++table)
                add(TicketsHolding(kMessageText[table][kMessageBody], m_c.quick,
                                   CSqlFragment().Column(kMessageTickets, table)));
            add(TicketsHolding(kContactName, m_c.quick, ofLink, Links::OfContact));
            add(TicketsHolding(kAddress, m_c.quick, ofLink, Links::OfAddress));
            if (const std::optional<int> number = m_c.QuickTicketNumber())
                add(CSqlFragment().Add(kTicketNumber, *number));
            break;
    }
    return lists;
}

CSqlFragment CSearchConditions::Found() {
    const CSqlFragment lists = FoundLists();
    if (lists.Empty()) return CSqlFragment().Add(kTicketsFound);
    return CSqlFragment().Add("(").Add(lists).Add(
        m_db.GetDialect() == SqlDialect::SQLite ? kFoundFirst : kFoundEach);
}
