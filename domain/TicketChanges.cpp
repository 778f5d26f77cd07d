// Changes of one property of a ticket: state, priority, box, category, owner, tickler and folder,
// and escalation. Each re-reads what it compares, does nothing for an unchanged value, takes the
// edit lock, updates the row, writes the history and activity rows and releases the lock.
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "domain/Actor.h"
#include "domain/Ticket.h"
#include "domain/TicketChanges.sql.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketInternal.h"
#include "foundation/DateFns.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

constexpr int kAlertEventEscalation = 10;
// AlertMsgs.Subject holds 255 characters; the body is cut alike.
constexpr size_t kNoticeCharacters = 255;

// The states in which a ticket's open time is running. HoldOrClose counts a period only when the
// previous state is one of these; closed, on hold and waiting are left out because their time was
// added on leaving the open state.
bool IsOpenLike(int state) {
    return state == kTicketOpen || state == kTicketEscalated || state == kTicketReopened;
}

}  // namespace

// Rounds to the nearest minute, half a minute going up: 29 seconds give 0, 30 give 1, 89 give 1
// and 90 give 2. A zero or negative span, as after the clock was set back, gives 0, so the total
// can never shrink.
int CTicket::OpenPeriodMinutes(long long seconds) {
    if (seconds <= 0) return 0;
    return static_cast<int>(seconds / 60 + (seconds % 60 >= 30 ? 1 : 0));
}

// Adds the time since OpenTimestamp to the total in m_row only; the caller has to write OpenMins
// to the database. Without a timestamp nothing is added. The timestamp stays as it is, so a second
// call for the same period would count it twice.
void CTicket::AddOpenPeriod() {
    if (!m_row.OpenTimestamp) return;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_row.OpenMins += OpenPeriodMinutes(SecondsBetween(&*m_row.OpenTimestamp, &now));
}

// Property changes ---------------------------------------------------------------------------

// The four setters that take a new value share one course: re-read the row, do nothing for an
// unchanged value, check the setter's own rights, lock, update, then history and activity. The
// table holds what differs in data; the rules that differ stay in each setter.
struct CTicket::PropertyChange {
    // Selects the column in both the re-read row and m_row. It must name the column that the
    // update statement writes, or the unchanged test would compare a different value from the one
    // being set.
    int32_t TicketsRow::*member;
    // Takes the new value first and the ticket id second. Both are int32_t, so the compiler would
    // not notice them swapped.
    const CStatement<void(int32_t, int32_t)>& update;
    bool requireEdit;      // of the lock: moving needs rights of its own, checked before
    const char* goneText;  // the row went between reading and writing
    const char* failText;  // the whole failure, given the ticket's label and the cause
};

namespace {

const CTicket::PropertyChange kPriorityChange{
    &TicketsRow::PriorityID, kSetPriority, true, "Ticket (%d) no longer exists",
    "Unable to change the priority of ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kCategoryChange{
    &TicketsRow::TicketCategoryID, kSetCategory, true, "Ticket (%d) no longer exists",
    "Unable to change the category of ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kBoxChange{&TicketsRow::TicketBoxID, kSetBox, false,
                                         "The Ticket (%d) no longer exists",
                                         "Unable to move ticket (%s):\n\nError: %s"};
const CTicket::PropertyChange kOwnerChange{&TicketsRow::OwnerID, kSetOwner, true,
                                           "Ticket (%d) no longer exists",
                                           "Unable to reassign ticket (%s):\n\nError: %s"};

}  // namespace

// check runs before the lock and refuses the change by throwing; record runs after the update but
// still under the lock. Both get the row as it was before the update, which is how the history
// learns the old values. An exception from any step, check included, is rethrown with failText
// around its cause.
void CTicket::ChangeProperty(const PropertyChange& change, int value,
                             const std::function<void(const TicketsRow&)>& check,
                             const std::function<void(const TicketsRow&)>& record) {
    try {
        if (m_id <= 0) ORV_THROW(kErrInvalid, "A Ticket ID must be specified", 1, "");
        const std::optional<TicketsRow> read = ReadRow();
        if (!read) ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
        const TicketsRow& row = *read;
        // The object takes the stored value before anything is decided, so an unchanged or refused
        // call still leaves this member as the database has it.
        m_row.*change.member = row.*change.member;
        // This comes before check, so asking for the value a ticket already has succeeds without
        // the setter's rights and leaves no history.
        if (row.*change.member == value) return;
        check(row);
        // Created before the lock and committed after its release. An exception in between, from
        // the update or from record, skips Commit.
        CTicketChange written(Db(), m_lockCount);
        Lock(change.requireEdit);
        // Exactly one row must be hit. Any other count means the ticket went after ReadRow found
        // it.
        if (change.update.Execute(Db(), value, m_id) != 1)
            ORV_THROW(kErrInvalid, IdText(change.goneText, m_id), 1, "");
        record(row);
        ReleaseLock();
        written.Commit();
        // Set last, so a failure before this point leaves the member at the value read from the
        // database.
        m_row.*change.member = value;
    } catch (const CORVException& e) {
        Rethrow(e, change.failText, false);
    }
}

// The check is empty because priority has no access rights of its own; the edit right asked for by
// the lock is enough.
void CTicket::SetPriority(int priorityId) {
    ChangeProperty(
        kPriorityChange, priorityId, [](const TicketsRow&) {},
        [&](const TicketsRow& row) {
            AddTicketHistoryPriorityChanged(Db(), m_id, AgentId(), row.PriorityID,
                                            row.TicketStateID, row.TicketBoxID, row.OwnerID,
                                            priorityId, row.TicketCategoryID);
        });
}

void CTicket::SetTicketCategory(int categoryId) {
    ChangeProperty(
        kCategoryChange, categoryId,
        [&](const TicketsRow& row) {
            // The right to change is needed for both categories, so an agent can neither take a
            // ticket out of a category they may not change nor put one into it.
            m_actor.Require(kObjectTicketCategory, row.TicketCategoryID, kAccessChange);
            m_actor.Require(kObjectTicketCategory, categoryId, kAccessChange);
        },
        [&](const TicketsRow& row) {
            AddTicketHistoryCategoryChanged(Db(), m_id, AgentId(), row.TicketCategoryID,
                                            row.TicketStateID, row.TicketBoxID, row.OwnerID,
                                            row.PriorityID, categoryId);
        });
}

void CTicket::SetTicketBox(int ticketBoxId) {
    ChangeProperty(
        kBoxChange, ticketBoxId,
        [&](const TicketsRow& row) {
            // Moving must not be a way into a box where the agent could do more than where the
            // ticket came from.
            const unsigned char from =
                m_actor.Require(kObjectTicketBox, row.TicketBoxID, kAccessChange);
            // Require throws below the level asked for and otherwise yields the agent's actual
            // level. The two levels are then compared: equal ones pass, and a higher level at the
            // destination than at the source is refused.
            const unsigned char to = m_actor.Require(kObjectTicketBox, ticketBoxId, kAccessAssign);
            if (to > from)
                ORV_THROW(kErrInvalid,
                          "Insufficient rights to the source or "
                          "destination TicketBox!",
                          1, "");
        },
        [&](const TicketsRow& row) {
            AddTicketHistoryMoved(Db(), m_id, AgentId(), row.TicketBoxID, row.TicketStateID,
                                  ticketBoxId, row.OwnerID, row.PriorityID, row.TicketCategoryID);
            // The history row above is written for every move, while the activity row depends on
            // whether this kind of activity is enabled. The same split holds in the other changes
            // that log activity.
            if (IsActivityEnabled(kActivityMovedTicket))
                LogAgentActivity(AgentId(), kActivityMovedTicket, m_id, row.TicketBoxID,
                                 ticketBoxId);
        });
}

void CTicket::Reassign(int newOwnerId) {
    ChangeProperty(
        kOwnerChange, newOwnerId,
        [&](const TicketsRow& row) {
            // Decides how much right over the new owner the acting agent needs: nonzero asks for
            // kAccessChange, zero for kAccessAssign.
            DWORD requireAgentEdit = 0;
            RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RequireAgentEdit", requireAgentEdit);
            m_actor.Require(kObjectAgent, newOwnerId,
                            requireAgentEdit ? kAccessChange : kAccessAssign);
            m_actor.Require(kObjectTicketCategory, row.TicketCategoryID, kAccessChange);
            // The new owner must be able to work in the ticket's category.
            if (CAccessLevels::Instance().Level(Db(), newOwnerId, kObjectTicketCategory,
                                                row.TicketCategoryID) < kAccessView)
                ORV_THROW(kErrInvalid,
                          "The Agent you are assigning this ticket to does not have "
                          "Edit rights to the Ticket Category!",
                          1, "");
        },
        [&](const TicketsRow& row) {
            const int agent = AgentId();
            AddTicketHistoryOwnerChanged(Db(), m_id, agent, row.OwnerID, row.TicketStateID,
                                         row.TicketBoxID, newOwnerId, row.PriorityID,
                                         row.TicketCategoryID);
            if (IsActivityEnabled(kActivityReassignedTicket))
                LogAgentActivity(agent, kActivityReassignedTicket, m_id, row.OwnerID, newOwnerId);
            // Agents who take a ticket themselves get no alert about it.
            if (agent != newOwnerId)
                SendAssignAlert(agent, newOwnerId, row.Subject.c_str(),
                                static_cast<int>(row.Subject.size()));
            // Folders belong to an owner. SetFolder writes whatever m_row holds, so the former
            // owner's folder must not stay here.
            m_row.FolderID = 0;
        });
}

// Goes its own way instead of through ChangeProperty: it neither compares with the old subject nor
// writes a history or activity row here, and it calls RequireEdit in place of Lock.
void CTicket::SetSubject(const std::string& subject, bool toMessages) {
    RequireEdit(true);
    CDbTransaction transaction(Db());
    // The first statement runs every time and the remaining ones only with toMessages. All take
    // the same parameters, so a statement added to the array is picked up here without further
    // change.
    const size_t count = toMessages ? std::size(kSetSubject) : 1;
    for (size_t i = 0; i < count; ++i) kSetSubject[i].Execute(Db(), subject, m_id);
    transaction.Commit();
    m_row.Subject = subject;
}

// -1 means "not given" for the ids, and an empty optional does for reopen and subject. Returns
// false, with no transaction begun, when nothing is given. useTickler alone does not count, as it
// is read only together with reopen.
bool CTicket::SetProperties(const TicketProperties& change) {
    const TicketProperties& c = change;
    const bool given = c.ticketBoxId != -1 || c.categoryId != -1 || c.ownerId != -1 ||
                       c.stateId != -1 || c.priorityId != -1 || c.reopen || c.folderId != -1 ||
                       c.subject;
    if (!given) return false;
    // Spans all the setters below: an exception from one of them leaves before Commit, so the
    // changes made ahead of it are not committed on their own.
    CDbTransaction transaction(Db());
    // A ticket in the trash is restored before it is changed.
    RequireLive();
    // The order matters. The category is set before the owner because Reassign tests the new owner
    // against the category the ticket has by then. The state follows the owner because Escalate
    // picks an owner itself, which then replaces the one given here.
    if (c.ticketBoxId != -1) SetTicketBox(c.ticketBoxId);
    if (c.categoryId != -1) SetTicketCategory(c.categoryId);
    if (c.ownerId != -1) Reassign(c.ownerId);
    if (c.stateId != -1) SetState(c.stateId);
    if (c.priorityId != -1) SetPriority(c.priorityId);
    if (c.reopen) {
        m_row.UseTickler = c.useTickler;
        m_row.TicklerDateToReopen = c.reopen;
        SetTickler();
    }
    // Must follow Reassign, which resets FolderID to 0. With a new owner and folder 3 given
    // together, the member goes to 0 and then to 3; the other way round the folder would be lost
    // from it.
    if (c.folderId != -1) {
        m_row.FolderID = c.folderId;
        SetFolder();
    }
    if (c.subject) SetSubject(*c.subject, c.subjectToMessages);
    transaction.Commit();
    return true;
}

// Raises one alert, all with the same text, for each id that kAssignAlerts finds for the new
// owner. With none found it returns before the agent's name is looked up. A null subject or a
// length of 0 or below shows as "[No Subject]".
void CTicket::SendAssignAlert(int actingAgentId, int newOwnerId, const char* subject,
                              int subjectLength) {
    const std::vector<int32_t> alerts = kAssignAlerts.All(Db(), newOwnerId);
    if (alerts.empty()) return;

    const std::string shown =
        subjectLength > 0 && subject ? std::string(subject, subjectLength) : "[No Subject]";
    std::string actor;
    m_actor.AgentName(actingAgentId, actor);
    CORVString text;
    text.Format(
        "Ticket %d has been assigned to you by Agent %s|||A Ticket has been assigned to you by "
        "Agent %s.\n\nTicket #%d %s\r\n",
        m_id, actor.c_str(), actor.c_str(), m_id, shown.c_str());
    for (int id : alerts) m_actor.RaiseTicketAssignedAlert(id, text.c_str());
}

// Tickler and folder: written from the members every time ----------------------------------------

void CTicket::WriteMembers(bool requireEdit, const char* failText,
                           const std::function<long()>& update) {
    // Unlike ChangeProperty this neither re-reads nor compares: the update takes its values from
    // m_row, so callers must fill the members first, as SetProperties does. No history or activity
    // row is written here. The update has to report exactly one row, else the ticket counts as
    // gone.
    try {
        if (m_id <= 0) ORV_THROW(kErrInvalid, "A Ticket ID must be specified", 1, "");
        CTicketChange written(Db(), m_lockCount);
        Lock(requireEdit);
        if (update() != 1)
            ORV_THROW(kErrInvalid, IdText("Ticket (%d) no longer exists", m_id), 1, "");
        ReleaseLock();
        written.Commit();
    } catch (const CORVException& e) {
        Rethrow(e, failText, false);
    }
}

void CTicket::SetTickler() {
    WriteMembers(true, "Unable to set date to reopen for ticket (%s):\n\nError: %s", [this] {
        return kSetTickler.Execute(Db(), m_row.UseTickler != 0, m_row.TicklerDateToReopen, m_id);
    });
}

// The statement needs only the ticket id; the tickler members of m_row are neither read nor
// changed here.
void CTicket::ClearTickler() {
    WriteMembers(true, "Unable to set date to reopen for ticket (%s):\n\nError: %s",
                 [this] { return kClearTickler.Execute(Db(), m_id); });
}

// Passes false, so the lock does not ask for the edit right: filing a ticket in a folder needs
// less than changing it.
void CTicket::SetFolder() {
    WriteMembers(false, "Unable to change the folder of ticket (%s):\n\nError: %s",
                 [this] { return kSetFolder.Execute(Db(), m_row.FolderID, m_id); });
}

// States -----------------------------------------------------------------------------------------

void CTicket::SetState(int stateId) {
    // A state without a case here, kTicketReopened among them, changes nothing and raises no
    // error.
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

void CTicket::Open(bool writeHistory) {
    try {
        const std::optional<StateBoxRow> read = kStateBox.One(Db(), m_id);
        if (!read) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        m_row.TicketBoxID = read->box;
        const int previous = read->state;
        // Only kTicketOpen itself ends here. An escalated or reopened ticket goes on and gets the
        // plain open state.
        if (previous == kTicketOpen) return;

        CTicketChange written(Db(), m_lockCount);
        Lock(true);
        m_row.TicketStateID = kTicketOpen;
        long rows;
        // The old timestamp has to stay. Opened at 10:00, escalated at 10:20, set back to open at
        // 10:30 and closed at 11:00, the ticket counts 60 minutes; a fresh timestamp at 10:30
        // would leave 30.
        if (previous == kTicketEscalated) {
            // Escalation does not end the open period.
            rows = kSetState.Execute(Db(), kTicketOpen, m_id);
        } else {
            // Coming from any other state a new period starts. The row and the member get the same
            // instant, so a later AddOpenPeriod measures from what was stored.
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            rows = kSetStateOpened.Execute(Db(), kTicketOpen, now, m_id);
            m_row.OpenTimestamp = now;
        }
        if (rows != 1) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        // Escalate passes false when it reopens a closed ticket, since its own history row already
        // records the state the ticket came from. The activity row below does not depend on this
        // flag.
        if (writeHistory)
            AddTicketHistoryStateChanged(Db(), m_id, AgentId(), previous, kTicketOpen, read->box,
                                         m_row.OwnerID, m_row.PriorityID, m_row.TicketCategoryID);
        if (IsActivityEnabled(kActivityOpenedTicket))
            LogAgentActivity(AgentId(), kActivityOpenedTicket, m_id, previous, 0);
        ReleaseLock();
        written.Commit();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to open ticket [%s]:\n\nError: %s", false);
    }
}

namespace {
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
        // The minutes and the timestamp must be fresh, because AddOpenPeriod adds to m_row and the
        // sum is written back whole. With 15 minutes stored and a period of 90 seconds, 17 are
        // written.
        const std::optional<PeriodRow> read = kPeriod.One(Db(), m_id);
        if (!read) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        const int previous = read->state;
        m_row.TicketStateID = read->state;
        m_row.OpenMins = read->minutes;
        m_row.OpenTimestamp = read->opened;
        m_row.TicketBoxID = read->box;
        if (previous == target) return;

        const bool closing = target == kTicketClosed;
        // At most one of the two AddOpenPeriod calls runs. Holding measures the period before
        // taking the lock, closing after it. A held ticket that is closed passes neither and keeps
        // its total.
        if (!closing && IsOpenLike(previous)) AddOpenPeriod();
        CTicketChange written(Db(), m_lockCount);
        Lock(true);
        if (closing && IsOpenLike(previous)) AddOpenPeriod();
        m_row.TicketStateID = target;
        if (closing) kForgetAgeAlerts.Execute(Db(), m_id);
        // Both statements take the state, the total minutes and the id in that order, so they can
        // share one call.
        const long rows = (closing ? kClose : kHold).Execute(Db(), target, m_row.OpenMins, m_id);
        if (rows != 1) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        if (closing) m_row.AgeAlerted = 0;
        // Owner, priority and category come from m_row as the object already held them; the read
        // above refreshed only state, minutes, timestamp and box.
        AddTicketHistoryStateChanged(Db(), m_id, AgentId(), previous, target, read->box,
                                     m_row.OwnerID, m_row.PriorityID, m_row.TicketCategoryID);
        if (closing && IsActivityEnabled(kActivityClosedTicket))
            LogAgentActivity(AgentId(), kActivityClosedTicket, m_id, previous, 0);
        ReleaseLock();
        written.Commit();
    } catch (const CORVException& e) {
        Rethrow(e, failText, false);
    }
}

// The target's sign tells its kind: above 0 it is an agent, who becomes the owner; below 0 it is a
// group, whose members are all notified while the ticket is left without an owner; 0 means there
// is none.
void CTicket::Escalate() {
    // Without a target nothing is tried, so the agent reads why and not the failure of an
    // attempt; pages offer escalating only to agents who have a target.
    const int target = m_actor.EscalateTo();
    if (target == 0)
        ORV_THROW(kErrInvalid, "There is no agent specified to esclate this ticket to", 0, "");
    try {
        std::string actor;
        m_actor.AgentName(AgentId(), actor);

        const std::optional<EscalationRow> read = kEscalationRead.One(Db(), m_id);
        if (!read) ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        const int previousState = read->state, previousOwner = read->owner, readBox = read->box;
        m_row.TicketBoxID = readBox;
        // Ends without any change when the target agent already owns the ticket, whatever its
        // state. Escalating to a group has no such shortcut.
        if (target > 0 && previousOwner == target) return;

        CTicketChange written(Db(), m_lockCount);
        Lock(true);
        // A closed ticket has no open period running, so Open starts one before the state becomes
        // escalated. It runs inside the change and lock already held here.
        if (previousState == kTicketClosed) Open(false);
        std::string subject;
        GetSubject(subject);
        if (subject.empty()) subject = "[No Subject]";

        std::vector<int> notified;
        CORVString noticeSubject, noticeBody;
        // Owner 0 stands for nobody and remains for a group target. The box stays the one just
        // read unless the group's settings replace it.
        int newOwner = 0, newBox = readBox;
        if (target > 0) {
            notified.push_back(target);
            newOwner = target;
            noticeSubject.Format("Ticket [ %d ] Escalated by %s :: %s", m_id, actor.c_str(),
                                 subject.c_str());
            noticeBody.Format("Ticket Escalated\n\nTicket #%d :: %s\r\n", m_id, subject.c_str());
        } else {
            // Group ids arrive negated: a target of -12 is group 12.
            const int group = -target;
            std::string name;
            bool moveBox = false;
            int boxOfGroup = 0;
            // The last member's row decides, as every row repeats the group's settings.
            for (const GroupMemberRow& member : kGroupMembers.All(Db(), group)) {
                notified.push_back(member.agent);
                name = member.groupName;
                // A null setting counts as false, so the ticket stays in its box.
                moveBox = member.useBox.value_or(false);
                boxOfGroup = member.assignBox;
            }
            // A group without members still escalates; its name then comes from the cache and
            // the ticket stays in its box.
            if (notified.empty()) m_actor.GroupName(group, name);
            if (moveBox) newBox = boxOfGroup;
            noticeSubject.Format("Ticket [ %d ] Escalated by %s to Group [%s] :: %s", m_id,
                                 actor.c_str(), name.c_str(), subject.c_str());
            noticeBody.Format("Ticket Escalated to Group [%s]\n\nTicket #%d :: %s\r\n",
                              name.c_str(), m_id, subject.c_str());
        }

        m_row.TicketStateID = kTicketEscalated;
        m_row.OwnerID = newOwner;
        // The folder belongs to the previous owner; it goes when the owner changes.
        if (kEscalate.Execute(Db(), kTicketEscalated, newOwner, newBox, newOwner, m_id) != 1)
            ORV_THROW(kErrInvalid, IdText("Invalid TicketID (%d)", m_id), 1, "");
        m_row.TicketBoxID = newBox;
        // Keeps the member in step with the row, so that a later SetFolder does not write the
        // former owner's folder back.
        if (newOwner != previousOwner) m_row.FolderID = 0;

        // Cuts by characters and not bytes, so a multi-byte UTF-8 character is not split. The
        // ticket number and agent come first in the text, so a long ticket subject loses its end
        // and not these.
        const std::string subjectText = Utf8FirstCharacters(noticeSubject.str(), kNoticeCharacters);
        const std::string bodyText = Utf8FirstCharacters(noticeBody.str(), kNoticeCharacters);
        for (int agent : notified)
            kEscalationNotice.Execute(Db(), kAlertEventEscalation, agent, subjectText, bodyText,
                                      m_id);
        // Uses the values saved before the update, since m_row already holds the new state, owner
        // and box by now.
        AddTicketHistoryEscalated(Db(), m_id, AgentId(), previousOwner, previousState,
                                  kTicketEscalated, readBox, newOwner, m_row.PriorityID,
                                  m_row.TicketCategoryID);
        if (IsActivityEnabled(kActivityEscalatedTicket))
            LogAgentActivity(AgentId(), kActivityEscalatedTicket, m_id, 0, 0);
        ReleaseLock();
        written.Commit();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to escalate ticket [%s]:\n\nError: %s", false);
    }
}

}  // namespace domain
