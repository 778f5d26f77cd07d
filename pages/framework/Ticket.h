// CTicket: the one object through which pages read, check and change a ticket. It holds the
// ticket's row, the agent-activity switches and the edit lock it has taken; every changing
// operation re-reads what it compares, locks, updates, writes history and releases.
#pragma once

#include <functional>
#include <string>

#include "db/records/Tickets.h"
#include "pages/framework/XMLDataClass.h"

class CORVException;

// Tickets.TicketStateID.
enum : int {
    kTicketClosed = 1,
    kTicketOpen = 2,
    kTicketOnHold = 3,
    kTicketEscalated = 4,
    kTicketDeleted = 5,
    kTicketReopened = 6,  // open-like; shown as open
    kTicketWaiting = 7,   // a second on-hold state
};

// Tickets.IsDeleted.
enum : unsigned char {
    kTicketLive = 0,
    kTicketInTrash = 1,
    kTicketNotStored = 2,  // the constructor's value; never written
    kTicketUnsaved = 3,
};

// TicketHistory.TicketActionID. Action 2 names the changed property in ID1 (kPropertyBox ...)
// and its previous value in ID2.
enum : int {
    kHistoryCreated = 1,
    kHistoryPropertyChanged = 2,
    kHistoryAgeAlertPriority = 3,
    kHistoryEscalated = 4,
    kHistoryMessageAdded = 5,
    kHistoryMessageRemoved = 6,
    kHistoryDeleted = 7,
    kHistoryMessageArchived = 8,
    kHistoryMessageRead = 9,
    kHistoryNoteAdded = 10,
    kHistoryNoteRemoved = 11,
    kHistoryNoteRead = 12,
    kHistoryRestored = 13,
    kHistoryEngineOnly = 14,  // never shown
    kHistoryMessageRevoked = 15,
    kHistoryMessageReleased = 16,
    kHistoryMessageReturned = 17,
    kHistoryMerged = 18,
    kHistoryMessageSaved = 19,
};
enum : int {
    kPropertyBox = 1,
    kPropertyOwner = 2,
    kPropertyState = 3,
    kPropertyPriority = 4,
    kPropertyCategory = 5,
};

// AgentActivityLog.ActivityID.
enum : int {
    kActivityLoggedIn = 1,
    kActivityLoggedOut = 2,
    kActivityDeletedTicket = 3,
    kActivityCreatedTicket = 4,
    kActivityMovedTicket = 5,
    kActivityEscalatedTicket = 6,
    kActivityReassignedTicket = 7,
    kActivityRestoredTicket = 8,
    kActivityOpenedTicket = 9,
    kActivityClosedTicket = 10,
    kActivityAddedMessage = 11,
    kActivityDeletedMessage = 12,
    kActivityRevokedMessage = 20,
    kActivityReleasedMessage = 21,
    kActivityReturnedMessage = 22,
    kActivityCopiedMessage = 23,
    kActivityMergedTicket = 24,
    kActivitySavedMessage = 25,
};

// Failure codes of the ticket object beside the framework's 1283 (access denied).
enum : int {
    kTicketFailure = 771,
    kTicketLocked = 1795,
};

class CTicket : public CXMLDataClass, public TTickets {
public:
    // The fourteen activity switches, each a server parameter.
    enum Switch : int {
        kSwitchAgentActivity,  // the master switch
        kSwitchTicketDelete,
        kSwitchTicketCreate,
        kSwitchTicketMove,
        kSwitchTicketEscalate,
        kSwitchTicketReassign,
        kSwitchTicketRestore,
        kSwitchTicketOpen,
        kSwitchTicketClose,
        kSwitchMessageAdd,
        kSwitchMessageDelete,
        kSwitchMessageRevoke,
        kSwitchMessageRelease,
        kSwitchMessageReturn,
        kSwitchCount
    };
    static const int kSwitchParameter[kSwitchCount];

    // ticketId 0 stands for a ticket still to be created (Insert). Reads the switches.
    CTicket(CISAPIData* request, int ticketId);
    // Releases a lock still held unless keep-lock is set; never throws.
    ~CTicket() override;

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // Loading and rights. Query loads the row (deleted and unsaved tickets too), requires read
    // access and returns the level it found. The Require* checks answer the level or throw
    // 1283; reRead takes box and owner from the database instead of the members.
    unsigned char Query();
    void QueryBoxAndOwner(int& ticketBoxId, int& ownerId);
    unsigned char RequireRead(bool reRead);
    unsigned char RequireEdit(bool reRead);
    unsigned char RequireDelete(bool reRead);
    unsigned char AccessLevel() const { return m_accessLevel; }

    // Adds the "Ticket" element as a child of the page document's current element.
    void GenerateXML();

    // Switches: a switch is on when its text reads as an integer above 0.
    bool IsSwitchOn(Switch which) const;
    // True when the master switch and the switch that gates activityId are both on.
    bool IsActivityEnabled(int activityId) const;
    // Inserts one AgentActivityLog row; tests no switch (callers do).
    void LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                          const char* data1 = "", const char* data2 = "");

    // The ticket's name in failure texts: the id for a 771 failure, else its subject.
    void GetTicketLabel(const CORVException& caught, std::string& out);
    // The stored subject, "[No Subject]" when empty; out unchanged when the row is gone.
    void GetSubject(std::string& out);

    // The edit lock, held per agent in the row. Lock nests within this object; a conflict
    // throws 1795 naming the holder. Unlock(false) releases the outermost level only; with
    // force it releases whatever the count, but never while unsaved messages exist.
    void Lock(bool requireEdit);
    void Unlock(bool force);
    // Frees the ticket whoever holds it: 0 released, 1 no row changed.
    int ForceUnlock();
    int LockCount() const { return m_lockCount; }
    // The composer keeps its lock across requests: operations and the destructor then do not
    // release it.
    void SetKeepLock(bool keep) { m_keepLock = keep; }
    bool KeepLock() const { return m_keepLock; }

    // State changes. Each re-reads the ticket, does nothing when the state is unchanged and
    // otherwise locks, updates and writes history.
    void Open(bool writeHistory);
    void Close();
    void OnHold();
    void OnHold7();
    void Escalate();
    // 1 close, 2 open (with history), 3 and 7 hold, 4 escalate; anything else does nothing.
    void SetState(int stateId);

    // Property changes that take the new value.
    void SetPriority(int priorityId);
    void SetTicketBox(int ticketBoxId);
    void SetTicketCategory(int categoryId);
    void Reassign(int newOwnerId);
    void SendAssignAlert(int actingAgentId, int newOwnerId, const char* subject, int subjectLength);
    // Property changes that write what the holder set in the members: m_UseTickler and
    // m_TicklerDateToReopen, or m_FolderID.
    void SetTickler();
    void ClearTickler();
    void SetFolder();

    // Whole-ticket changes, each in one transaction.
    bool Merge(int destinationTicketId, bool requireEdit);
    void Delete(bool checkRights);
    // Inserts the members as an unsaved ticket (IsDeleted 3) owned and locked by the agent.
    int Insert();
    int GetMessageCount(bool requireRead);
    int GetNoteCount();

    // Whole minutes of an open period, rounded to the nearest minute (30 s round up).
    static int OpenPeriodMinutes(long long seconds);

    // The raw record statements would bypass locking and history.
    int Update(CODBCQuery&) = delete;

    // What differs in data between the setters that take a new value (TicketChanges.cpp).
    struct PropertyChange;

protected:
    // The end-of-operation release: the same as Unlock(false).
    void ReleaseLock() { Unlock(false); }
    // Reads the row into a fresh record; false when there is none.
    bool ReadRow(TTickets& row);
    // Adds the open period since OpenTimestamp to OpenMins.
    void AddOpenPeriod();
    // Raises a caught failure again under an operation's text: format gets the ticket's label
    // (its id when byId) and the caught message; the code is kept and the log flag set.
    [[noreturn]] void Rethrow(const CORVException& caught, const char* format, bool byId);

    int m_lockCount = 0;
    bool m_keepLock = false;
    unsigned char m_accessLevel = 0;
    std::string m_switches[kSwitchCount];

private:
    struct Placement {
        int box = 0, owner = 0, category = 0;
    };
    // Read from the database with reRead, else from the members.
    Placement BoxAndOwner(bool reRead);
    // Nothing of a ticket the read rule keeps from the agent is shown or changed: throws 1283 for
    // view on the box. Beyond reading, the box and the owning agent grant together; below needed
    // throws 1283. Where the agent's rights decide, answerNeeded answers needed instead of the
    // level found.
    unsigned char RequireOwnedLevel(bool reRead, unsigned char needed, bool answerNeeded);
    // A failure is raised again under failText.
    void HoldOrClose(int targetState, const char* failText);
    // The course merge and delete share: move runs in one transaction (it reads, locks and
    // trashes the ticket and sets now); afterwards the members show the ticket trashed by the
    // agent, and a failure is raised again under failText with the lock count as before.
    void MoveToTrash(const char* failText, bool byId,
                     const std::function<void(int32_t agent, TIMESTAMP_STRUCT& now)>& move);
    // The course of the setters that write members: lock (requireEdit as Lock takes it), run the
    // update, which must change the one row, release; a failure is raised again under failText.
    void WriteMembers(bool requireEdit, const char* failText, const std::function<long()>& update);
    // The course the value setters share: check runs on the stored row before locking, record
    // after the update.
    void ChangeProperty(const PropertyChange& change, int value,
                        const std::function<void(const TTickets&)>& check,
                        const std::function<void(const TTickets&)>& record);
};
