// Changes of one property of a ticket: state, priority, box, category, owner, tickler and folder,
// and escalation. Each re-reads what it compares, does nothing for an unchanged value, takes the
// edit lock, updates the row, writes the history and activity rows and releases the lock.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Registry.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketChanges.sql.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int kAlertEventEscalation = 10;
// AlertMsgs.Subject holds 255 bytes; the body is cut alike.
constexpr size_t kNoticeBytes = 255;

// States in which an open period is running, so leaving one of them for closed or on hold must add
// its minutes. Escalated belongs here because escalating an open ticket leaves the opening time as
// it was.
bool IsOpenLike(int state) {
    return state == kTicketOpen || state == kTicketEscalated || state == kTicketReopened;
}

}  // namespace

// Rounds to the nearest minute, with half a minute going up: 29 s gives 0, 89 s gives 1 and 90 s
// gives 2. A zero or negative span, as when the stored opening time lies ahead of the clock, gives
// 0, so a ticket's total can't shrink.
int CTicket::OpenPeriodMinutes(long long seconds) {
    if (seconds <= 0) return 0;
    return static_cast<int>(seconds / 60 + (seconds % 60 >= 30 ? 1 : 0));
}

// Changes m_OpenMins in memory only; the update in HoldOrClose stores it. The opening time and the
// minutes must therefore have been read from the row just before.
void CTicket::AddOpenPeriod() {
    // A NULL opening time gives nothing to measure from, so the total stays as it is. The
    // indicator decides this, not the timestamp's contents.
    if (!Nullable(m_OpenTimestamp, m_OpenTimestampLen)) return;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    // Each period is rounded by itself before it is added: two periods of 80 s add 1 + 1 = 2
    // minutes, where 160 s in one piece would add 3.
    m_OpenMins += OpenPeriodMinutes(SecondsBetween(&m_OpenTimestamp, &now));
}

// Property changes ---------------------------------------------------------------------------

// The four setters that take a new value share one course: re-read the row, do nothing for an
// unchanged value, check the setter's own rights, lock, update, then history and activity. The
// table holds what differs in data; the rules that differ stay in each setter.
struct CTicket::PropertyChange {
    // A pointer to member lets ChangeProperty read the field from the fresh row and write the same
    // field of this ticket.
    int32_t TTickets::*member;
    // Takes the new value first, then the ticket's ID. It is kept by reference, so the statement
    // must outlive the table entry.
    const CStatement<void(int32_t, int32_t)>& update;
    // When true, the outermost Lock calls RequireEdit first. A nested Lock only raises the count
    // and checks no rights.
    bool requireEdit;      // of the lock: moving needs rights of its own, checked before
    const char* goneText;  // the row went between reading and writing
    const char* failText;  // the whole failure, given the ticket's label and the cause
};

namespace {

const CTicket::PropertyChange kPriorityChange{
    &TTickets::m_PriorityID, kSetPriority, true, "Ticket (%d) no longer exists",
    "Unable to change the priority of ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kCategoryChange{
    &TTickets::m_TicketCategoryID, kSetCategory, true, "Ticket (%d) no longer exists",
    "Unable to change the category of ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kBoxChange{&TTickets::m_TicketBoxID, kSetBox, false,
                                         "The Ticket (%d) no longer exists",
                                         "Unable to move ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kOwnerChange{&TTickets::m_OwnerID, kSetOwner, true,
                                           "Ticket (%d) no longer exists",
                                           "Unable to reassign ticket (%s):\n\nError: %s"};

}  // namespace

// The check callback runs before the lock and the update, so a refused change has written nothing.
// The record callback runs after the update and still gets the row as it was before, which is how
// the history can name both the old and the new value.
void CTicket::ChangeProperty(const PropertyChange& change, int value,
                             const std::function<void(const TTickets&)>& check,
                             const std::function<void(const TTickets&)>& record) {
    try {
        // Tested inside the try block so that this failure, too, is passed on with the setter's
        // own failText. ID 0 is a ticket that has not been created yet and has no row to change.
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        // Read into a separate record, so that other members the caller may have set but not saved
        // are not overwritten.
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        // The member takes the stored value before anything can return or throw, so an unchanged
        // value or refused rights leave it matching the row. With 2 in the member, 3 in the row
        // and 3 requested, the call returns with 3.
        this->*change.member = row.*change.member;
        // Comes before the check, so asking for the value the ticket already has needs no rights,
        // takes no lock and leaves no history.
        if (row.*change.member == value) return;
        check(row);
        Lock(change.requireEdit);
        // Anything but exactly one updated row counts as failure, and it is raised before any
        // history is written for a ticket that is gone.
        if (change.update.Run(Db(), value, m_TicketID) != 1)
            TICKET_FAIL(kTicketFailure, change.goneText, m_TicketID);
        record(row);
        this->*change.member = value;
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, change.failText, false);
    }
}

// The empty check means that the edit right demanded by the lock is the only one needed.
void CTicket::SetPriority(int priorityId) {
    ChangeProperty(
        kPriorityChange, priorityId, [](const TTickets&) {},
        [&](const TTickets& row) {
            // The history helpers of these setters share an order: the old value follows the
            // agent, then come state, box, owner, priority and category as they are after the
            // change. Here the old priority leads and priorityId stands in the priority's usual
            // place.
            AddTicketHistoryPriorityChanged(Db().StatementQuery(), m_TicketID, SessionAgentID(),
                                            row.m_PriorityID, row.m_TicketStateID,
                                            row.m_TicketBoxID, row.m_OwnerID, priorityId,
                                            row.m_TicketCategoryID);
        });
}

void CTicket::SetTicketCategory(int categoryId) {
    ChangeProperty(
        kCategoryChange, categoryId,
        [&](const TTickets& row) {
            // The change right is needed on the category the ticket leaves as well as the one it
            // enters, on top of the edit right the lock asks for.
            RequireAccess(kObjectTicketCategory, row.m_TicketCategoryID, kAccessChange);
            RequireAccess(kObjectTicketCategory, categoryId, kAccessChange);
        },
        [&](const TTickets& row) {
            AddTicketHistoryCategoryChanged(Db().StatementQuery(), m_TicketID, SessionAgentID(),
                                            row.m_TicketCategoryID, row.m_TicketStateID,
                                            row.m_TicketBoxID, row.m_OwnerID, row.m_PriorityID,
                                            categoryId);
        });
}

void CTicket::SetTicketBox(int ticketBoxId) {
    ChangeProperty(
        kBoxChange, ticketBoxId,
        [&](const TTickets& row) {
            // Moving must not be a way into a box where the agent could do more than where the
            // ticket came from.
            const unsigned char from =
                RequireAccess(kObjectTicketBox, row.m_TicketBoxID, kAccessChange);
            // The two boxes are asked for different rights: change on the source, assign on the
            // destination. Both levels are kept because meeting the two demands is not enough;
            // they are also compared with each other.
            const unsigned char to = RequireAccess(kObjectTicketBox, ticketBoxId, kAccessAssign);
            // Equal levels pass. If the levels were 3 in the source and 4 in the destination the
            // move would be refused, while 4 to 3 would go through.
            if (to > from)
                TICKET_FAIL(kTicketFailure, CORVString("Insufficient rights to the source or "
                                                       "destination TicketBox!"));
        },
        [&](const TTickets& row) {
            AddTicketHistoryMoved(Db().StatementQuery(), m_TicketID, SessionAgentID(),
                                  row.m_TicketBoxID, row.m_TicketStateID, ticketBoxId,
                                  row.m_OwnerID, row.m_PriorityID, row.m_TicketCategoryID);
            if (IsActivityEnabled(kActivityMovedTicket))
                LogAgentActivity(SessionAgentID(), kActivityMovedTicket, m_TicketID,
                                 row.m_TicketBoxID, ticketBoxId);
        });
}

void CTicket::Reassign(int newOwnerId) {
    ChangeProperty(
        kOwnerChange, newOwnerId,
        [&](const TTickets& row) {
            DWORD requireAgentEdit = 0;
            // A nonzero registry value demands the change right over the new owner; with zero the
            // assign right is asked for instead.
            RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RequireAgentEdit", requireAgentEdit);
            RequireAccess(kObjectAgent, newOwnerId,
                          requireAgentEdit ? kAccessChange : kAccessAssign);
            // This concerns the agent who reassigns; the test that follows looks up the level of
            // the new owner, so both must pass for the same category.
            RequireAccess(kObjectTicketCategory, row.m_TicketCategoryID, kAccessChange);
            // The new owner must be able to work in the ticket's category.
            if (CAccessLevels::Instance().Level(Db(), newOwnerId, kObjectTicketCategory,
                                                row.m_TicketCategoryID) < kAccessView)
                TICKET_FAIL(kTicketFailure,
                            CORVString("The Agent you are assigning this ticket to does not have "
                                       "Edit rights to the Ticket Category!"));
        },
        [&](const TTickets& row) {
            const int agent = SessionAgentID();
            AddTicketHistoryOwnerChanged(Db().StatementQuery(), m_TicketID, agent, row.m_OwnerID,
                                         row.m_TicketStateID, row.m_TicketBoxID, newOwnerId,
                                         row.m_PriorityID, row.m_TicketCategoryID);
            if (IsActivityEnabled(kActivityReassignedTicket))
                LogAgentActivity(agent, kActivityReassignedTicket, m_TicketID, row.m_OwnerID,
                                 newOwnerId);
            // Agents who assign a ticket to themselves get no alert.
            if (agent != newOwnerId)
                SendAssignAlert(agent, newOwnerId, row.m_Subject,
                                static_cast<int>(std::char_traits<char>::length(row.m_Subject)));
            // As in Escalate, the folder belongs to the previous owner. This callback runs only
            // after the update succeeded, so a failed reassignment keeps the folder in the record.
            m_FolderID = 0;
        });
}

// Builds one text and raises it once for each alert found for the new owner. The "|||" in the text
// divides a one-line form from a longer one that adds the subject, so it must stay when the
// wording changes.
void CTicket::SendAssignAlert(int actingAgentId, int newOwnerId, const char* subject,
                              int subjectLength) {
    const std::vector<int32_t> alerts = kAssignAlerts.All(Db(), newOwnerId);
    // With no alerts to raise, the agent's name is not looked up and no text is built.
    if (alerts.empty()) return;

    // The subject is taken by its length; a null pointer or a length of zero gives the
    // placeholder.
    const std::string shown =
        subjectLength > 0 && subject ? std::string(subject, subjectLength) : "[No Subject]";
    std::string actor;
    GetAgentName(actingAgentId, actor);
    CORVString text;
    text.Format(
        "Ticket %d has been assigned to you by Agent %s|||A Ticket has been assigned to you by "
        "Agent %s.\n\nTicket #%d %s\r\n",
        m_TicketID, actor.c_str(), actor.c_str(), m_TicketID, shown.c_str());
    for (int id : alerts) RaiseTicketAssignedAlert(id, text.c_str());
}

// Tickler and folder: written from the members every time ----------------------------------------

void CTicket::WriteMembers(bool requireEdit, const char* failText,
                           const std::function<long()>& update) {
    // Unlike ChangeProperty, this compares nothing with the row and writes no history. The update
    // callback runs once the lock is held and reads the members at that moment, so the caller must
    // set them before the call.
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        Lock(requireEdit);
        if (update() != 1) TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, failText, false);
    }
}

void CTicket::SetTickler() {
    // The flag is reduced to true or false, and a date whose indicator says NULL is passed as no
    // value. The date is written as it stands even when the flag is off.
    WriteMembers(true, "Unable to set date to reopen for ticket (%s):\n\nError: %s", [this] {
        return kSetTickler.Run(Db(), m_UseTickler != 0,
                               Nullable(m_TicklerDateToReopen, m_TicklerDateToReopenLen),
                               m_TicketID);
    });
}

void CTicket::ClearTickler() {
    WriteMembers(true, "Unable to set date to reopen for ticket (%s):\n\nError: %s",
                 [this] { return kClearTickler.Run(Db(), m_TicketID); });
}

void CTicket::SetFolder() {
    // Filing a ticket needs no edit right, hence false, but the lock is still taken, so it fails
    // while another agent holds the ticket.
    WriteMembers(false, "Unable to change the folder of ticket (%s):\n\nError: %s",
                 [this] { return kSetFolder.Run(Db(), m_FolderID, m_TicketID); });
}

// States -----------------------------------------------------------------------------------------

void CTicket::SetState(int stateId) {
    // Each case runs the full operation with its own lock and history. A state without a case,
    // such as kTicketReopened, changes nothing and raises no error.
    switch (stateId) {
        case kTicketClosed:
            Close();
            break;
        case kTicketOpen:
            Open(true);
            break;
        case kTicketOnHold:
            OnHold();
            break;
        case kTicketEscalated:
            Escalate();
            break;
        case kTicketWaiting:
            OnHold7();
            break;
        default:
            break;
    }
}

// Escalate passes false for writeHistory because its own history row covers the whole step from
// closed to escalated. The activity row does not depend on this flag.
void CTicket::Open(bool writeHistory) {
    try {
        // Only state and box are read afresh. The owner, priority and category in the history row
        // come from the members, so these must already be loaded.
        const std::optional<StateBoxRow> read = kStateBox.One(Db(), m_TicketID);
        if (!read) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        m_TicketBoxID = read->box;
        const int previous = read->state;
        if (previous == kTicketOpen) return;

        Lock(true);
        m_TicketStateID = kTicketOpen;
        long rows;
        if (previous == kTicketEscalated) {
            // Escalation does not end the open period.
            rows = kSetState.Run(Db(), kTicketOpen, m_TicketID);
        } else {
            // A new open period starts here. One reading of the clock serves both the row and the
            // member, so the two agree.
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            rows = kSetStateOpened.Run(Db(), kTicketOpen, now, m_TicketID);
            m_OpenTimestamp = now;
            m_OpenTimestampLen = sizeof(now);
        }
        if (rows != 1) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        if (writeHistory)
            AddTicketHistoryStateChanged(Db().StatementQuery(), m_TicketID, SessionAgentID(),
                                         previous, kTicketOpen, read->box, m_OwnerID, m_PriorityID,
                                         m_TicketCategoryID);
        if (IsActivityEnabled(kActivityOpenedTicket))
            LogAgentActivity(SessionAgentID(), kActivityOpenedTicket, m_TicketID, previous, 0);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to open ticket [%s]:\n\nError: %s", false);
    }
}

namespace {
// Shared by OnHold and OnHold7, which differ only in the target state.
constexpr const char* kHoldFailure = "Unable to place ticket [%s] on hold :\n\nError: %s";
}  // namespace

void CTicket::Close() {
    HoldOrClose(kTicketClosed, "Unable to close ticket [%s]:\n\nError: %s");
}

void CTicket::OnHold() {
    HoldOrClose(kTicketOnHold, kHoldFailure);
}

void CTicket::OnHold7() {
    HoldOrClose(kTicketWaiting, kHoldFailure);
}

// Closing and holding end the current open period. Only a ticket that was open (or escalated)
// has one running: a closed or held ticket's period was counted when it left the open state.
void CTicket::HoldOrClose(int target, const char* failText) {
    try {
        const std::optional<PeriodRow> read = kPeriod.One(Db(), m_TicketID);
        if (!read) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        const int previous = read->state;
        m_TicketStateID = read->state;
        // The update writes the total, not an increment, so counting must start from the stored
        // figure: 40 minutes in the row and a period of 90 s are written back as 42.
        m_OpenMins = read->minutes;
        // An empty value sets the indicator to SQL_NULL_DATA, which is what AddOpenPeriod tests.
        Store(read->opened, m_OpenTimestamp, m_OpenTimestampLen);
        m_TicketBoxID = read->box;
        // Only the same state ends the call here. Going from on hold to waiting continues and gets
        // its history row, but adds no minutes, as neither state is open.
        if (previous == target) return;

        const bool closing = target == kTicketClosed;
        // A hold measures the period here and a close measures it once the lock is held. The two
        // conditions exclude each other, so the period is added once.
        if (!closing && IsOpenLike(previous)) AddOpenPeriod();
        Lock(true);
        if (closing && IsOpenLike(previous)) AddOpenPeriod();
        m_TicketStateID = target;
        if (closing) kForgetAgeAlerts.Run(Db(), m_TicketID);
        // Both statements take the same arguments, so only the choice between them depends on the
        // target.
        const long rows = (closing ? kClose : kHold).Run(Db(), target, m_OpenMins, m_TicketID);
        if (rows != 1) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        if (closing) m_AgeAlerted = 0;
        AddTicketHistoryStateChanged(Db().StatementQuery(), m_TicketID, SessionAgentID(), previous,
                                     target, read->box, m_OwnerID, m_PriorityID,
                                     m_TicketCategoryID);
        // Holding a ticket is recorded in its history but, unlike closing, logs no agent activity.
        if (closing && IsActivityEnabled(kActivityClosedTicket))
            LogAgentActivity(SessionAgentID(), kActivityClosedTicket, m_TicketID, previous, 0);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, failText, false);
    }
}

void CTicket::Escalate() {
    // Without a target nothing is tried, so the agent reads why and not the failure of an
    // attempt; pages offer escalating only to agents who have a target.
    const int target = m_request->m_agentSession ? m_request->m_agentSession->EscalateToAgentID : 0;
    // Zero stands for a missing session as well as for a session without a target. A positive
    // target is an agent and a negative one a group. The last argument keeps this expected refusal
    // out of the log.
    if (target == 0)
        TICKET_FAIL(kTicketFailure,
                    CORVString("There is no agent specified to esclate this ticket to"), 0);
    try {
        std::string actor;
        GetAgentName(SessionAgentID(), actor);

        const std::optional<EscalationRow> read = kEscalationRead.One(Db(), m_TicketID);
        if (!read) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        const int previousState = read->state, previousOwner = read->owner, readBox = read->box;
        m_TicketBoxID = readBox;
        // A ticket already owned by the target agent is left alone whatever its state. A group
        // target does not stop here, so escalating to the same group again sends its notices
        // again.
        if (target > 0 && previousOwner == target) return;

        Lock(true);
        // Reopening starts a new open period, which a later close or hold then counts. The lock
        // taken above makes the one inside Open a nested one, and previousState stays closed for
        // the history row.
        if (previousState == kTicketClosed) Open(false);
        std::string subject;
        GetSubject(subject);
        if (subject.empty()) subject = "[No Subject]";

        std::vector<int> notified;
        CORVString noticeSubject, noticeBody;
        // These defaults are the outcome for a group: no owner, and the box the ticket is in
        // unless the group's settings name another.
        int newOwner = 0, newBox = readBox;
        if (target > 0) {
            notified.push_back(target);
            newOwner = target;
            noticeSubject.Format("Ticket [ %d ] Escalated by %s :: %s", m_TicketID, actor.c_str(),
                                 subject.c_str());
            noticeBody.Format("Ticket Escalated\n\nTicket #%d :: %s\r\n", m_TicketID,
                              subject.c_str());
        } else {
            // Group IDs are stored negated: a target of -7 means group 7.
            const int group = -target;
            std::string name;
            bool moveBox = false;
            int boxOfGroup = 0;
            // The last member's row decides, as every row repeats the group's settings.
            for (const GroupMemberRow& member : kGroupMembers.All(Db(), group)) {
                notified.push_back(member.agent);
                name = member.groupName;
                // A missing setting counts as not moving the ticket to the group's box.
                moveBox = member.useBox.value_or(false);
                boxOfGroup = member.assignBox;
            }
            // A group without members still escalates; its name then comes from the cache and
            // the ticket stays in its box.
            if (notified.empty()) GetGroupName(group, name);
            if (moveBox) newBox = boxOfGroup;
            noticeSubject.Format("Ticket [ %d ] Escalated by %s to Group [%s] :: %s", m_TicketID,
                                 actor.c_str(), name.c_str(), subject.c_str());
            noticeBody.Format("Ticket Escalated to Group [%s]\n\nTicket #%d :: %s\r\n",
                              name.c_str(), m_TicketID, subject.c_str());
        }

        m_TicketStateID = kTicketEscalated;
        m_OwnerID = newOwner;
        // The folder belongs to the previous owner; it goes when the owner changes.
        if (kEscalate.Run(Db(), kTicketEscalated, newOwner, newBox, newOwner, m_TicketID) != 1)
            TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        m_TicketBoxID = newBox;
        // Escalating an unowned ticket to a group goes from owner 0 to owner 0, so the folder
        // stays.
        if (newOwner != previousOwner) m_FolderID = 0;

        // The cut is made after formatting. The ticket number and the agent's name come before the
        // subject, so a long subject loses its end first.
        const std::string subjectText = Utf8Prefix(noticeSubject.str(), kNoticeBytes);
        const std::string bodyText = Utf8Prefix(noticeBody.str(), kNoticeBytes);
        // Each recipient gets a notice of their own; a group without members gets none, though the
        // ticket is still escalated. Unlike Reassign, nothing here leaves out the acting agent.
        for (int agent : notified)
            kEscalationNotice.Run(Db(), kAlertEventEscalation, agent, subjectText, bodyText,
                                  m_TicketID);
        // Takes the owner, state and box as read at the start, since the members already hold the
        // new values by now.
        AddTicketHistoryEscalated(Db().StatementQuery(), m_TicketID, SessionAgentID(),
                                  previousOwner, previousState, kTicketEscalated, readBox, newOwner,
                                  m_PriorityID, m_TicketCategoryID);
        if (IsActivityEnabled(kActivityEscalatedTicket))
            LogAgentActivity(SessionAgentID(), kActivityEscalatedTicket, m_TicketID, 0, 0);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to escalate ticket [%s]:\n\nError: %s", false);
    }
}
