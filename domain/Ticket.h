// domain::CTicket: the ticket as the product's rules see it, over a connection and the acting
// agent: its row, the access checks, the state and property changes, the edit lock, merge and
// delete, each writing its history and agent-activity rows. It holds the edit lock it has taken;
// every changing operation re-reads what it compares, locks, updates, writes history and releases.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/rows/Rows.h"
#include "domain/ServerParameterIds.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/ErrorCodes.h"

class CODBCConn;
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

// Failure codes of the ticket object beside access denied.
enum : int {
    kTicketFailure = kErrInvalid,
    kTicketLocked = kErrTicketLocked,
};

namespace domain {

class CActor;

// Several properties of one ticket set at once (CTicket::SetProperties); -1 and none leave a
// value as it is.
struct TicketProperties {
    int ticketBoxId = -1, categoryId = -1, ownerId = -1, priorityId = -1, folderId = -1;
    // A state SetState sets (not the trash, not escalation).
    int stateId = -1;
    // The reopen date, stored with the tickler switch as given.
    std::optional<TIMESTAMP_STRUCT> reopen;
    bool useTickler = false;
    // The subject, with subjectToMessages every message's too.
    std::optional<std::string> subject;
    bool subjectToMessages = false;
};

class CTicket {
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
    static const ServerParameterID kSwitchParameter[kSwitchCount];

    // ticketId 0 stands for a ticket still to be created (Insert): the row then holds the values
    // of a new ticket. Reads the switches. The actor outlives the ticket.
    CTicket(CActor& actor, int ticketId);
    // Releases a lock still held unless keep-lock is set; never throws.
    ~CTicket();
    CTicket(const CTicket&) = delete;
    CTicket& operator=(const CTicket&) = delete;

    int Id() const { return m_id; }
    void SetId(int ticketId) { m_id = ticketId; }
    // What the ticket knows of its row: what Query read, as the operations since left it. Its
    // TicketID is only what was read; Id() is the ticket's.
    TicketsRow& Row() { return m_row; }
    const TicketsRow& Row() const { return m_row; }
    CActor& Actor() const { return m_actor; }
    // The ticket as an archive keeps it (the archive reader's record): its id and row.
    void SetFromArchive(const TicketsRow& archived);
    // The row as stored now, read without access checks and without changing Row(); none when
    // there is none.
    std::optional<TicketsRow> ReadRow();

    // Loading and rights. Query loads the row (deleted and unsaved tickets too), requires read
    // access and returns the level it found. The Require* checks answer the level or refuse
    // (access denied); reRead takes box and owner from the database instead of the row. With
    // reRead they ask the ticket itself for every agent, administrators included: a ticket that
    // does not exist is refused (kErrInvalid) whatever the level asked; editing and deleting also
    // refuse, in words, a ticket that is not live (WhyNotLive): in the trash, merged away, or
    // another agent's new ticket. A trashed ticket is still read, and restored (Restore).
    unsigned char Query();
    void QueryBoxAndOwner(int& ticketBoxId, int& ownerId);
    unsigned char RequireRead(bool reRead);
    unsigned char RequireEdit(bool reRead);
    unsigned char RequireDelete(bool reRead);
    // Whether the agent holds the delete level on the ticket's box: what a page asks before it
    // offers deleting the ticket, moving a message out of it, merging it away, or restoring it
    // from the trash. False for a ticket that is gone.
    bool MayDelete(bool reRead);
    // Refuses, as RequireEdit does, a ticket that is not live, without asking for rights. Inside
    // a transaction it holds the ticket's row until the commit, so that a trash, merge or purge
    // of it meanwhile either waits for the change or is seen by this check.
    void RequireLive();
    unsigned char AccessLevel() const { return m_accessLevel; }

    // Switches: a switch is on when its text reads as an integer above 0.
    bool IsSwitchOn(Switch which) const;
    // True when the master switch and the switch that gates activityId are both on.
    bool IsActivityEnabled(int activityId) const;
    // Inserts one AgentActivityLog row; tests no switch (callers do).
    void LogAgentActivity(int agentId, int activityId, int id1, int id2, int id3,
                          const char* data1 = "", const char* data2 = "");

    // The ticket's name in failure texts: the id for a kErrInvalid failure, else its subject.
    void GetTicketLabel(const CORVException& caught, std::string& out);
    // The stored subject, "[No Subject]" when empty; out unchanged when the row is gone.
    void GetSubject(std::string& out);

    // The edit lock, held per agent in the row. Lock nests within this object; a conflict
    // throws kErrTicketLocked naming the holder. Unlock(false) releases the outermost level only;
    // with force it releases whatever the count, but never while unsaved messages exist.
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
    // To the actor's escalation target (an agent, or a group as its negative id).
    void Escalate();
    // 1 close, 2 open (with history), 3 and 7 hold, 4 escalate; anything else does nothing.
    void SetState(int stateId);

    // Property changes that take the new value.
    void SetPriority(int priorityId);
    void SetTicketBox(int ticketBoxId);
    void SetTicketCategory(int categoryId);
    void Reassign(int newOwnerId);
    // The subject, with toMessages every message's too; takes the edit level and writes no
    // history.
    void SetSubject(const std::string& subject, bool toMessages);
    void SendAssignAlert(int actingAgentId, int newOwnerId, const char* subject, int subjectLength);
    // Box, category, owner, state, priority, reopen date, folder and subject as given, in this
    // order, each by its own change above with its rights and history, all in one transaction
    // on a live ticket (RequireLive): a failure leaves the ticket as it was. False, and nothing
    // done, when nothing was given.
    bool SetProperties(const TicketProperties& change);
    // Property changes that write what the holder set in the row: useTickler and reopen, or
    // folder.
    void SetTickler();
    void ClearTickler();
    void SetFolder();

    // Whole-ticket changes, each in one transaction. A merge refuses a destination as
    // RefusalToReceive does, before the transaction and again inside it.
    bool Merge(int destinationTicketId, bool requireEdit);
    void Delete(bool checkRights);
    // Brings the ticket back out of the trash with its trashed messages, which undoes a delete:
    // it needs the delete level. False, and nothing done, for a ticket not in the trash (a live
    // one would lose its edit lock, an unsaved one turn live behind its author's composer).
    // The one way out of the trash for a ticket, also when one of its messages is restored.
    bool Restore();

    // What may receive messages moved or copied into it, or tickets merged into it: a live
    // ticket, or the agent's own new ticket, which the new-ticket page fills before it saves it.
    enum class Receiver : unsigned char { LiveTicket, OwnNewTicket };
    // Why this ticket cannot receive from ticket fromTicketId (0: from no ticket in particular):
    // there is no such ticket (another agent's unsaved ticket is none either), it is in the trash
    // or was merged away, or it is that ticket itself. None when it can. Reads no rights.
    std::optional<std::string> RefusalToReceive(int fromTicketId,
                                                Receiver receiver = Receiver::LiveTicket);
    // Refuses, naming the reason, what RefusalToReceive refuses; an existing ticket first needs
    // the edit level, so that a ticket the agent may not change says no more of itself.
    void RequireReceiving(int fromTicketId);

    // A message of a ticket, inbound or outbound, by its id.
    struct MessageKey {
        int32_t id = 0;
        bool inbound = false;
        bool operator==(const MessageKey&) const = default;
        auto operator<=>(const MessageKey&) const = default;
    };
    // The message and, depth first, every reply below it among this ticket's messages (trashed
    // ones too), each once: replies that point at each other end the walk.
    std::vector<MessageKey> ThreadOf(MessageKey message);
    // Whether a live message of the ticket stays when the thread leaves it.
    bool KeepsAMessageWithout(const std::vector<MessageKey>& thread);

    // What becomes of this ticket when a move leaves it with no live message and no note.
    enum class WhenEmptied : unsigned char {
        Keep,   // it stays, as the new-ticket page's source does
        Trash,  // it goes to the trash with the move: the agent agreed
        Ask,    // nothing moves: the agent is asked first
    };
    enum class MoveOutcome : unsigned char { Moved, MovedAndTrashed, WouldEmpty };
    // Messages of this ticket into another ticket; neither checks rights, the caller has. The
    // message must be a live message of this ticket, and this ticket live (RequireLive); the
    // destination is refused as RefusalToReceive does. Both are checked inside the transaction, so
    // that a ticket trashed, merged or purged meanwhile is refused too and nothing changes.
    // A move takes the message's thread (ThreadOf) under this ticket's edit lock, writes a
    // removed and an added history row a message, and deals with an emptied ticket as asked, all
    // or nothing. A copy shares the original's attachments and writes its added history and copy
    // activity, and its id is answered.
    MoveOutcome MoveThread(MessageKey message, int destinationTicketId, WhenEmptied emptied,
                           Receiver receiver = Receiver::LiveTicket);
    int32_t CopyMessage(int32_t messageId, bool inbound, int destinationTicketId,
                        Receiver receiver = Receiver::LiveTicket);

    // Inserts the row as an unsaved ticket (IsDeleted 3) owned and locked by the agent.
    int Insert();
    // Stores the inserted ticket with the row's values, live, open or closed, and its reopen
    // date when the row asks for one. Only the agent's own unsaved ticket: another throws.
    void SaveNew(bool closed);
    int GetMessageCount(bool requireRead);
    int GetNoteCount();

    // Whole minutes of an open period, rounded to the nearest minute (30 s round up).
    static int OpenPeriodMinutes(long long seconds);

    // What differs in data between the setters that take a new value (TicketChanges.cpp).
    struct PropertyChange;

private:
    struct Placement {
        int box = 0, owner = 0, category = 0;
        int deleted = 0, state = 0;
    };
    CODBCConn& Db() const;
    int AgentId() const;
    // The end-of-operation release: the same as Unlock(false).
    void ReleaseLock() { Unlock(false); }
    // Adds the open period since the open timestamp to the open minutes.
    void AddOpenPeriod();
    // Raises a caught failure again under an operation's text: format gets the ticket's label
    // (its id when byId) and the caught message; the code is kept and the log flag set.
    [[noreturn]] void Rethrow(const CORVException& caught, const char* format, bool byId);
    // Read from the database with reRead, else from the row.
    Placement BoxAndOwner(bool reRead);
    // Nothing of a ticket the read rule keeps from the agent is shown or changed: refused for
    // view on the box. Beyond reading, the box and the owning agent grant together; below needed
    // is refused. Where the agent's rights decide, answerNeeded answers needed instead of the
    // level found. With live, a ticket that is not live is refused next, for every agent.
    unsigned char RequireOwnedLevel(bool reRead, unsigned char needed, bool answerNeeded,
                                    bool live);
    // Refuses in words (kErrInvalid) what WhyNotLive refuses of the ticket as stored.
    void RequireLiveStanding(const std::optional<Placement>& stored);
    // The row as stored, refused as RequireLive refuses; inside a transaction, after the lock.
    TicketsRow ReadLiveRow();
    // Inside a move or copy's transaction: the message must be a live message of this ticket.
    void RequireOwnLiveMessage(MessageKey message);
    // A failure is raised again under failText.
    void HoldOrClose(int targetState, const char* failText);
    // The course merge and delete share: move runs in one transaction (it reads, locks and
    // trashes the ticket and sets now); afterwards the row shows the ticket trashed by the
    // agent, and a failure is raised again under failText with the lock count as before.
    void MoveToTrash(const char* failText, bool byId,
                     const std::function<void(int32_t agent, TIMESTAMP_STRUCT& now)>& move);
    void AddRestoredHistory();
    // Inside the transaction of a move, copy or merge: holds the destination's row until the
    // commit, so that a trash, merge or purge of it either waits for the change or is seen by it;
    // refuses as RefusalToReceive names the reason.
    void ClaimDestination(int destinationTicketId, Receiver receiver);
    // The course of the setters that write the row: lock (requireEdit as Lock takes it), run the
    // update, which must change the one row, release; a failure is raised again under failText.
    void WriteMembers(bool requireEdit, const char* failText, const std::function<long()>& update);
    // The course the value setters share: check runs on the stored row before locking, record
    // after the update.
    void ChangeProperty(const PropertyChange& change, int value,
                        const std::function<void(const TicketsRow&)>& check,
                        const std::function<void(const TicketsRow&)>& record);

    CActor& m_actor;
    int m_id = 0;
    TicketsRow m_row;
    int m_lockCount = 0;
    bool m_keepLock = false;
    unsigned char m_accessLevel = 0;
    std::string m_switches[kSwitchCount];
};

// Refuses (access denied) an actor who may read none of the tickets something belongs to (an
// attachment, an archive's messages): a ticket id of 0 or less (a message of no ticket) is every
// agent's to read. The caller decides what an empty list means.
void RequireAnyTicketRead(CActor& actor, const std::vector<int32_t>& tickets);

}  // namespace domain
