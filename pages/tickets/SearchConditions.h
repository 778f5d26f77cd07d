// The conditions of a ticket search: its criteria become one WHERE clause with every value
// bound, shaped so that each database reaches the tickets through an index, whatever the size of
// the help desk: words few rows hold through the text indexes, the rest by walking the newest
// tickets first until a page is full. "Few" is weighed by what the page will cost either way.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

#include "db/SqlFragment.h"
#include "domain/Ticket.h"

class CODBCConn;
namespace domain {
class CTextColumn;
}  // namespace domain

// The criteria of the search form and the search box, as the URL gives them.
struct SearchCriteria {
    struct DateRange {
        bool use = false;
        TIMESTAMP_STRUCT start{}, end{};
    };

    std::string subject, subject2;
    bool subjectExact = false, andOr = false;
    std::string contactName, contactEmail;
    bool contactNameExact = false, contactEmailExact = false;
    std::string ticketIDs;
    int ticketIDMatch = 0;
    int ticketBoxID = 0;
    int ownerID = -1;  // the owner asked for, or -1 for any
    int priorityID = 0;
    int stateID = 0;
    int categoryID = -1;
    int lockStateID = -1;
    std::string msgSubject;
    bool msgSubjectExact = false;
    std::string messageBody;
    int messageType = 0;
    int messageID = 0;
    std::string ticketNote;
    std::string quick;
    // Live tickets alone, as the search box finds them, without its text.
    bool liveOnly = false;
    DateRange created, opened, emailed;
    // The message being moved, whose own ticket is left out.
    int movedMessage = 0;
    bool movedInbound = false;

    // Deleted messages are left out (and not counted) unless deleted tickets are asked for.
    bool LiveMessagesOnly() const {
        return (stateID != 0 || !quick.empty() || liveOnly) && stateID != kTicketDeleted;
    }
    // The ticket number the search box's text may be ("9" or "#9"), which finds that ticket
    // besides the texts holding it.
    std::optional<int> QuickTicketNumber() const;
    // The criteria of that ticket alone (found by its key), under the search box's rule; none
    // when the text is no number.
    std::optional<SearchCriteria> QuickTicketCriteria() const;
};

class CSearchConditions {
public:
    // agentID: the searching agent, who alone sees his unsaved tickets; lines: the rows the
    // page lists, which the cost of each way to find them is weighed by.
    CSearchConditions(CODBCConn& db, const SearchCriteria& criteria, int agentID, int lines)
        : m_db(db), m_c(criteria), m_agentID(agentID), m_lines(lines) {}

    // The conditions after WHERE, with their values in order; forCount: for a count of the
    // tickets found (Found), which reads them in no particular order and has no condition again
    // that its list already meets.
    CSqlFragment Where(bool forCount = false);
    // The tickets (as T) a count of what the search finds reads, for a FROM, with their values:
    // the tickets themselves, or, where the search walks the newest tickets for a word a text
    // index holds, that index's rows first and their tickets by key, so that a count that stops
    // after some tickets reads about as many rows as it counts. The same ticket may come more
    // than once (two of its messages hold the word); the conditions of Where() still decide.
    CSqlFragment Found();

private:
    // Which words are looked for through the index: those few tickets or messages hold (the
    // subject, the second subject word, the search box's text in subjects and in messages, the
    // message subject and text).
    struct FewWords {
        bool subject = false, subject2 = false, quick = false, quickMessages = false;
        bool messageSubject = false, messageBody = false;
        // The search box's text in contacts' names and addresses; the contact criteria, each
        // and together.
        bool quickContacts = false, contactName = false, contactEmail = false, contacts = false;
    };
    // A word looked for in contacts' names or addresses: whole or anywhere in them, and whether
    // few contacts hold it (then it is looked up in the index).
    struct ContactWord {
        const std::string& text;
        bool exact = false;
        bool few = false;
    };

    // How many rows of each kind a criterion may find for their list to cost less than a walk
    // of the newest tickets: walking for a word that F of N tickets hold reads about
    // (lines + 1) * N / F tickets, listing reads F, so the two meet at the square root of
    // (lines + 1) * N. Contacts count by their tickets, about N / contacts each.
    struct Bounds {
        int tickets = 0;   // tickets, messages or ticket links
        int contacts = 0;  // contacts, or their addresses
    };
    Bounds WeighBounds();
    FewWords WeighWords();
    // The words weighed once, for Where() and Found() alike.
    const FewWords& Words();
    // Whether few messages of the searched message types hold term in column.
    bool FewMessages(int column, const std::string& term, int few);
    // Whether a criterion finds its few tickets through an index of their own.
    bool FindsFewTickets(const FewWords& few) const;
    // A LIKE pattern that finds the term anywhere, wildcards in it taken literally.
    static std::string Contains(const std::string& term);
    CSqlFragment QuickCondition(const FewWords& few);
    CSqlFragment MessageCondition(int column, bool exact, const std::string& term,
                                  bool throughIndex);
    // What closes a sub-select run once per ticket, so that it stays one.
    SqlText EachTicket();
    // The condition that the ticket (T) is one of those list (a statement of TicketIDs, which
    // finds few) names: the list is found first, then its tickets by their key.
    CSqlFragment TicketsListed(const CSqlFragment& list);
    // The conditions on a contact (Contacts) that its name and its address hold the words (or
    // either, for the search box); an empty word is no condition.
    CSqlFragment ContactTests(const ContactWord& name, const ContactWord& address, bool either);
    // The tickets of the contacts that pass tests, found from the contacts.
    CSqlFragment ContactTickets(const CSqlFragment& tests);
    // The condition on a ticket (T) that one of its contacts has the name and address asked;
    // few: whether the contacts found are few, so that their tickets are listed.
    CSqlFragment ContactCondition(const ContactWord& name, const ContactWord& address, bool either,
                                  bool few);
    // A list for Found(): the tickets (the column ticket names, after the links of the contact
    // or address, if any) of the rows of column that may hold term, read through its index.
    enum class Links { None, OfContact, OfAddress };
    CSqlFragment TicketsHolding(const domain::CTextColumn& column, const std::string& term,
                                const CSqlFragment& ticket, Links links = Links::None);
    // The criterion a count starts from: the first an index serves (its rows give the tickets
    // the others are tested on), or the tickets themselves.
    enum class CountStart {
        Tickets,
        WholeSubject,
        EitherSubject,
        Subject,
        ContactName,
        ContactEmail,
        MessageBody,
        MessageSubject,
        Quick
    };
    CountStart StartOfCount();
    // Whether the count's list holds exactly the tickets the contact criteria find, so that the
    // count does not test them again.
    bool CountListIsContactCondition();
    // Found()'s lists of the one criterion the count starts from, joined by UNION ALL; empty
    // when the tickets are read first.
    CSqlFragment FoundLists();

    CODBCConn& m_db;
    const SearchCriteria& m_c;
    int m_agentID;
    int m_lines;
    std::optional<FewWords> m_words;
};
