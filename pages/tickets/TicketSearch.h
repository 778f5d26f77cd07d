// CTicketSearch: the ticket search form, its result list and the actions started on the found
// tickets; it also echoes the message being moved or the ticket being merged for those dialogs.
#pragma once

#include <sql.h>

#include <string>
#include <vector>

#include "db/SqlFragment.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/tickets/UnreadCounts.h"

class CTicketSearch : public CXMLDataClass {
public:
    explicit CTicketSearch(CISAPIData* request) : CXMLDataClass(request) {}

    int Run(PageEntry_t& entry) override;

    void ReadCriteria();
    // The conditions after WHERE, with their values in order.
    CSqlFragment BuildWhere();
    void Search();
    void GetUnreadCounts(int ticketID, int& unreadMessages, int& unreadNotes);

    void DeleteTickets();
    void RestoreTickets();
    void UnlockTickets();
    void TakeOwnership();
    void EscalateTickets();

    int LoadTimeout();
    void GetMessageContactEmail(std::string& out);

    // What ReadCriteria settled on: the statement's time-out and the rows listed.
    int Timeout() const { return m_timeout; }
    int MaxLines() const { return m_maxLines; }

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
    // The conditions on a contact (Contacts) that its name and its address hold the words (or
    // either, for the search box); an empty word is no condition.
    CSqlFragment ContactTests(const ContactWord& name, const ContactWord& address, bool either);
    // The tickets of the contacts that pass tests.
    static CSqlFragment ContactTickets(const CSqlFragment& tests);
    // The condition on a ticket (T) that one of its contacts has the name and address asked;
    // few: whether the contacts found are few, so that their tickets are listed.
    CSqlFragment ContactCondition(const ContactWord& name, const ContactWord& address, bool either,
                                  bool few);
    FewWords WeighWords();
    // Whether few messages of the searched message types hold term in column.
    bool FewMessages(int column, const std::string& term);
    // Whether a criterion finds its few tickets through an index of their own.
    bool FindsFewTickets(const FewWords& few) const;
    struct DateRange {
        bool use = false;
        TIMESTAMP_STRUCT start{}, end{};
    };
    void ShowForm();
    void ReadDateRange(const char* useName, const char* startName, const char* endName,
                       DateRange& range);
    // A LIKE pattern that finds the term anywhere, wildcards in it taken literally.
    static std::string Contains(const std::string& term);
    bool LiveMessagesOnly() const { return (m_stateID != 0 || !m_quick.empty()) && m_stateID != 5; }
    CSqlFragment QuickCondition(const FewWords& few);
    // What closes a sub-select run once per ticket, so that it stays one.
    SqlText EachTicket();
    CSqlFragment MessageCondition(int column, bool exact, const std::string& term,
                                  bool throughIndex);

    int m_msgID = 0;
    bool m_inbound = false;
    std::string m_msgType;
    std::string m_mergeID;
    bool m_hasMergeID = false;
    int m_timeout = 60;

    std::string m_subject, m_subject2;
    bool m_subjectExact = false, m_andOr = false;
    std::string m_contactName, m_contactEmail;
    bool m_contactNameExact = false, m_contactEmailExact = false;
    std::string m_ticketIDs;
    int m_ticketIDMatch = 0;
    int m_ticketBoxID = 0;
    int m_ownerID = -1;
    int m_priorityID = 0;
    int m_stateID = 0;
    int m_categoryID = -1;
    int m_lockStateID = -1;
    std::string m_msgSubject;
    bool m_msgSubjectExact = false;
    std::string m_messageBody;
    int m_messageType = 0;
    int m_messageID = 0;
    std::string m_ticketNote;
    std::string m_quick;
    DateRange m_created, m_opened, m_emailed;
    int m_maxLines = 25;
    int m_sortBy = 1;
    int m_sortAscending = 0;

    CUnreadCutoff m_cutoff;
};
