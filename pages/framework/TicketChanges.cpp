// Changes of one property of a ticket: state, priority, box, category, owner, tickler and folder,
// and escalation. Each re-reads what it compares, does nothing for an unchanged value, takes the
// edit lock, updates the row, writes the history and activity rows and releases the lock.
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Registry.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kAlertEventEscalation = 10;
// AlertMsgs.Subject holds 255 bytes; the body is cut alike.
constexpr size_t kNoticeBytes = 255;

// The rows the last statement changed.
SQLLEN RunWrite(CODBCQuery& q, const char* sql) {
    q.Execute(sql);
    return q.GetRowCount();
}

bool IsOpenLike(int state) {
    return state == kTicketOpen || state == kTicketEscalated || state == kTicketReopened;
}

}  // namespace

int CTicket::OpenPeriodMinutes(long long seconds) {
    if (seconds <= 0) return 0;
    return static_cast<int>(seconds / 60 + (seconds % 60 >= 30 ? 1 : 0));
}

void CTicket::AddOpenPeriod() {
    if (m_OpenTimestampLen == SQL_NULL_DATA) return;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_OpenMins += OpenPeriodMinutes(SecondsBetween(&m_OpenTimestamp, &now));
}

// Whole-row operations ---------------------------------------------------------------------------

void CTicket::SetPriority(int priorityId) {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        m_PriorityID = row.m_PriorityID;
        if (row.m_PriorityID == priorityId) return;
        Lock(true);
        int32_t value = priorityId, id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(value);
        q.BindParam(id);
        if (RunWrite(q, "UPDATE Tickets SET PriorityID=? WHERE TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        AddTicketHistoryPriorityChanged(q, m_TicketID, SessionAgentID(), row.m_PriorityID,
                                        row.m_TicketStateID, row.m_TicketBoxID, row.m_OwnerID,
                                        priorityId, row.m_TicketCategoryID);
        m_PriorityID = priorityId;
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to change the priority of ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::SetTicketCategory(int categoryId) {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        m_TicketCategoryID = row.m_TicketCategoryID;
        if (row.m_TicketCategoryID == categoryId) return;
        RequireAccess(kObjectTicketCategory, row.m_TicketCategoryID, kAccessChange);
        RequireAccess(kObjectTicketCategory, categoryId, kAccessChange);
        Lock(true);
        int32_t value = categoryId, id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(value);
        q.BindParam(id);
        if (RunWrite(q, "UPDATE Tickets SET TicketCategoryID=? WHERE TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        AddTicketHistoryCategoryChanged(q, m_TicketID, SessionAgentID(), row.m_TicketCategoryID,
                                        row.m_TicketStateID, row.m_TicketBoxID, row.m_OwnerID,
                                        row.m_PriorityID, categoryId);
        m_TicketCategoryID = categoryId;
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to change the category of ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::SetTicketBox(int ticketBoxId) {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        m_TicketBoxID = row.m_TicketBoxID;
        if (row.m_TicketBoxID == ticketBoxId) return;
        // Moving must not be a way into a box where the agent could do more than where the
        // ticket came from.
        const unsigned char from =
            RequireAccess(kObjectTicketBox, row.m_TicketBoxID, kAccessChange);
        const unsigned char to = RequireAccess(kObjectTicketBox, ticketBoxId, kAccessAssign);
        if (to > from)
            TICKET_FAIL(kTicketFailure,
                        CORVString("Insufficient rights to the source or destination TicketBox!"));
        Lock(false);
        int32_t value = ticketBoxId, id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(value);
        q.BindParam(id);
        if (RunWrite(q, "UPDATE Tickets SET TicketBoxID=? WHERE TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "The Ticket (%d) no longer exists", m_TicketID);
        AddTicketHistoryMoved(q, m_TicketID, SessionAgentID(), row.m_TicketBoxID,
                              row.m_TicketStateID, ticketBoxId, row.m_OwnerID, row.m_PriorityID,
                              row.m_TicketCategoryID);
        if (IsActivityEnabled(kActivityMovedTicket))
            LogAgentActivity(SessionAgentID(), kActivityMovedTicket, m_TicketID, row.m_TicketBoxID,
                             ticketBoxId);
        m_TicketBoxID = ticketBoxId;
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to move ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::Reassign(int newOwnerId) {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        m_OwnerID = row.m_OwnerID;
        DWORD requireAgentEdit = 0;
        RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RequireAgentEdit", requireAgentEdit);
        if (row.m_OwnerID == newOwnerId) return;

        RequireAccess(kObjectAgent, newOwnerId, requireAgentEdit ? kAccessChange : kAccessAssign);
        RequireAccess(kObjectTicketCategory, row.m_TicketCategoryID, kAccessChange);
        // The new owner must be able to work in the ticket's category.
        if (CAccessCache::Instance().GetAccessLevel(m_request->m_statement, newOwnerId,
                                                    kObjectTicketCategory,
                                                    row.m_TicketCategoryID) < kAccessView)
            TICKET_FAIL(kTicketFailure,
                        CORVString("The Agent you are assigning this ticket to does not have Edit "
                                   "rights to the Ticket Category!"));
        Lock(true);
        // The folder is the previous owner's own; the new owner would not find the ticket in it.
        int32_t value = newOwnerId, id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(value);
        q.BindParam(id);
        if (RunWrite(q, "UPDATE Tickets SET OwnerID=?,FolderID=0 WHERE TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        const int agent = SessionAgentID();
        AddTicketHistoryOwnerChanged(q, m_TicketID, agent, row.m_OwnerID, row.m_TicketStateID,
                                     row.m_TicketBoxID, newOwnerId, row.m_PriorityID,
                                     row.m_TicketCategoryID);
        if (IsActivityEnabled(kActivityReassignedTicket))
            LogAgentActivity(agent, kActivityReassignedTicket, m_TicketID, row.m_OwnerID,
                             newOwnerId);
        if (agent != newOwnerId)
            SendAssignAlert(agent, newOwnerId, row.m_Subject,
                            row.m_SubjectLen == SQL_NULL_DATA
                                ? 0
                                : static_cast<int>(std::char_traits<char>::length(row.m_Subject)));
        m_OwnerID = newOwnerId;
        m_FolderID = 0;
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to reassign ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::SendAssignAlert(int actingAgentId, int newOwnerId, const char* subject,
                              int subjectLength) {
    int32_t owner = newOwnerId, alertId = 0, eventId = 0, methodId = 0;
    char address[256] = {};
    SQLLEN lens[4] = {};
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindCol(alertId, &lens[0]);
    q.BindCol(eventId, &lens[1]);
    q.BindCol(methodId, &lens[2]);
    q.BindCol(address, sizeof(address), &lens[3]);
    q.BindParam(owner);
    q.Execute(
        "SELECT AlertID, AlertEventID, AlertMethodID, EmailAddress FROM Alerts WHERE AgentID=? "
        "AND AlertEventID=14 ");
    std::vector<int> alerts;
    while (q.Fetch() == 0) alerts.push_back(alertId);
    if (alerts.empty()) return;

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

void CTicket::SetTickler() {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        Lock(true);
        int32_t id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParamBit(m_UseTickler);
        q.BindParam(m_TicklerDateToReopen, &m_TicklerDateToReopenLen);
        q.BindParam(id);
        if (RunWrite(
                q, "UPDATE Tickets SET UseTickler = ?, TicklerDateToReopen = ? WHERE TicketID=?") !=
            1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to set date to reopen for ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::ClearTickler() {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        Lock(true);
        int32_t id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(id);
        if (RunWrite(q,
                     "UPDATE Tickets SET UseTickler = 0, TicklerDateToReopen = NULL WHERE "
                     "TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to set date to reopen for ticket (%s):\n\nError: %s", false);
    }
}

void CTicket::SetFolder() {
    try {
        if (m_TicketID <= 0)
            TICKET_FAIL(kTicketFailure, CORVString("A Ticket ID must be specified"));
        Lock(false);
        int32_t folder = m_FolderID, id = m_TicketID;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindParam(folder);
        q.BindParam(id);
        if (RunWrite(q, "UPDATE Tickets SET FolderID = ? WHERE TicketID=?") != 1)
            TICKET_FAIL(kTicketFailure, "Ticket (%d) no longer exists", m_TicketID);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to change the folder of ticket (%s):\n\nError: %s", false);
    }
}

// States -----------------------------------------------------------------------------------------

void CTicket::SetState(int stateId) {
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
        int32_t id = m_TicketID, state = 0, box = 0;
        SQLLEN stateLen = 0, boxLen = 0;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindCol(state, &stateLen);
        q.BindCol(box, &boxLen);
        q.BindParam(id);
        q.Execute("SELECT TicketStateID, TicketBoxID FROM Tickets WHERE TicketID = ?");
        if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        m_TicketBoxID = box;
        const int previous = state;
        if (previous == kTicketOpen) return;

        Lock(true);
        m_TicketStateID = kTicketOpen;
        int32_t open = kTicketOpen;
        q.Initialize(1, 0);
        q.BindParam(open);
        SQLLEN rows;
        if (previous == kTicketEscalated) {
            // Escalation does not end the open period.
            q.BindParam(id);
            rows = RunWrite(q, "UPDATE Tickets SET TicketStateID = ? WHERE TicketID = ?");
        } else {
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            SQLLEN nowLen = sizeof(now);
            q.BindParam(now, &nowLen);
            q.BindParam(id);
            rows = RunWrite(
                q, "UPDATE Tickets SET TicketStateID = ?, OpenTimestamp = ? WHERE TicketID = ?");
            m_OpenTimestamp = now;
            m_OpenTimestampLen = nowLen;
        }
        if (rows != 1) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        if (writeHistory)
            AddTicketHistoryStateChanged(q, m_TicketID, SessionAgentID(), previous, kTicketOpen,
                                         box, m_OwnerID, m_PriorityID, m_TicketCategoryID);
        if (IsActivityEnabled(kActivityOpenedTicket))
            LogAgentActivity(SessionAgentID(), kActivityOpenedTicket, m_TicketID, previous, 0);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to open ticket [%s]:\n\nError: %s", false);
    }
}

void CTicket::Close() {
    try {
        HoldOrClose(kTicketClosed);
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to close ticket [%s]:\n\nError: %s", false);
    }
}

void CTicket::OnHold() {
    try {
        HoldOrClose(kTicketOnHold);
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to place ticket [%s] on hold :\n\nError: %s", false);
    }
}

void CTicket::OnHold7() {
    try {
        HoldOrClose(kTicketWaiting);
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to place ticket [%s] on hold :\n\nError: %s", false);
    }
}

// Closing and holding end the current open period. Only a ticket that was open (or escalated)
// has one running: a closed or held ticket's period was counted when it left the open state.
void CTicket::HoldOrClose(int target) {
    int32_t id = m_TicketID, state = 0, minutes = 0, box = 0;
    TIMESTAMP_STRUCT opened = {};
    SQLLEN lens[4] = {};
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindCol(state, &lens[0]);
    q.BindCol(minutes, &lens[1]);
    q.BindCol(opened, &lens[2]);
    q.BindCol(box, &lens[3]);
    q.BindParam(id);
    q.Execute(
        "SELECT TicketStateID, OpenMins, OpenTimestamp, TicketBoxID FROM Tickets WHERE TicketID = "
        "?");
    if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
    const int previous = state;
    m_TicketStateID = state;
    m_OpenMins = lens[1] == SQL_NULL_DATA ? 0 : minutes;
    m_OpenTimestamp = opened;
    m_OpenTimestampLen = lens[2];
    m_TicketBoxID = box;
    if (previous == target) return;

    const bool closing = target == kTicketClosed;
    if (!closing && IsOpenLike(previous)) AddOpenPeriod();
    Lock(true);
    if (closing && IsOpenLike(previous)) AddOpenPeriod();
    m_TicketStateID = target;
    int32_t newState = target, newMinutes = m_OpenMins;
    if (closing) {
        q.Initialize(1, 0);
        q.BindParam(id);
        q.Execute("DELETE FROM AgeAlertsSent WHERE TicketID = ?");
    }
    q.Initialize(1, 0);
    q.BindParam(newState);
    q.BindParam(newMinutes);
    q.BindParam(id);
    const SQLLEN rows = RunWrite(
        q, closing ? "UPDATE Tickets SET AgeAlerted=0, TicketStateID = ?, OpenMins = ? WHERE "
                     "TicketID = ?"
                   : "UPDATE Tickets SET TicketStateID = ?, OpenMins = ? WHERE TicketID = ?");
    if (rows != 1) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
    if (closing) m_AgeAlerted = 0;
    AddTicketHistoryStateChanged(q, m_TicketID, SessionAgentID(), previous, target, box, m_OwnerID,
                                 m_PriorityID, m_TicketCategoryID);
    if (closing && IsActivityEnabled(kActivityClosedTicket))
        LogAgentActivity(SessionAgentID(), kActivityClosedTicket, m_TicketID, previous, 0);
    ReleaseLock();
}

void CTicket::Escalate() {
    // Without a target nothing is tried, so the agent reads why and not the failure of an
    // attempt; pages offer escalating only to agents who have a target.
    const int target = m_request->m_agentSession ? m_request->m_agentSession->EscalateToAgentID : 0;
    if (target == 0)
        TICKET_FAIL(kTicketFailure,
                    CORVString("There is no agent specified to esclate this ticket to"), 0);
    try {
        std::string actor;
        GetAgentName(SessionAgentID(), actor);

        int32_t id = m_TicketID, state = 0, owner = 0, box = 0;
        SQLLEN lens[3] = {};
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindCol(state, &lens[0]);
        q.BindCol(owner, &lens[1]);
        q.BindCol(box, &lens[2]);
        q.BindParam(id);
        q.Execute("SELECT TicketStateID, OwnerID, TicketBoxID FROM Tickets WHERE TicketID = ?");
        if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        const int previousState = state, previousOwner = owner, readBox = box;
        m_TicketBoxID = box;
        if (target > 0 && previousOwner == target) return;

        Lock(true);
        if (previousState == kTicketClosed) Open(false);
        std::string subject;
        GetSubject(subject);
        if (subject.empty()) subject = "[No Subject]";

        std::vector<int> notified;
        CORVString noticeSubject, noticeBody;
        int newOwner = 0, newBox = readBox;
        if (target > 0) {
            notified.push_back(target);
            newOwner = target;
            noticeSubject.Format("Ticket [ %d ] Escalated by %s :: %s", m_TicketID, actor.c_str(),
                                 subject.c_str());
            noticeBody.Format("Ticket Escalated\n\nTicket #%d :: %s\r\n", m_TicketID,
                              subject.c_str());
        } else {
            int32_t group = -target, member = 0, assignBox = 0;
            unsigned char useBox = 0;
            char groupName[256] = {};
            SQLLEN glens[4] = {};
            q.Initialize(1, 0);
            q.BindCol(member, &glens[0]);
            q.BindCol(groupName, sizeof(groupName), &glens[1]);
            q.BindCol(assignBox, &glens[2]);
            q.BindColBit(useBox, &glens[3]);
            q.BindParam(group);
            q.Execute(
                "SELECT AgentGroupings.AgentID,Groups.GroupName,Groups.AssignToTicketBoxID,"
                "Groups.UseEscTicketBox FROM AgentGroupings INNER JOIN Groups ON "
                "AgentGroupings.GroupID = Groups.GroupID WHERE AgentGroupings.GroupID=?");
            std::string name;
            bool moveBox = false;
            int boxOfGroup = 0;
            while (q.Fetch() == 0) {
                notified.push_back(member);
                name = glens[1] == SQL_NULL_DATA ? "" : groupName;
                moveBox = glens[3] != SQL_NULL_DATA && useBox == 1;
                boxOfGroup = assignBox;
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
        int32_t escalated = kTicketEscalated, ownerValue = newOwner, boxValue = newBox;
        q.Initialize(1, 0);
        q.BindParam(escalated);
        q.BindParam(ownerValue);
        q.BindParam(boxValue);
        q.BindParam(ownerValue);
        q.BindParam(id);
        // The folder belongs to the previous owner; it goes when the owner changes.
        if (RunWrite(q,
                     "UPDATE TICKETS SET TicketStateID=?, OWNERID=?, TicketBoxID=?, FolderID=CASE "
                     "WHEN OwnerID=? THEN FolderID ELSE 0 END WHERE TicketID = ?") != 1)
            TICKET_FAIL(kTicketFailure, "Invalid TicketID (%d)", m_TicketID);
        m_TicketBoxID = newBox;
        if (newOwner != previousOwner) m_FolderID = 0;

        const std::string subjectText = Utf8Prefix(noticeSubject.str(), kNoticeBytes);
        const std::string bodyText = Utf8Prefix(noticeBody.str(), kNoticeBytes);
        for (int agent : notified) {
            int32_t event = kAlertEventEscalation, agentValue = agent;
            q.Initialize(1, 0);
            q.BindParam(event);
            q.BindParam(agentValue);
            q.BindParam(subjectText.c_str());
            q.BindParamLongText(bodyText.c_str());
            q.BindParam(id);
            q.Execute(
                "INSERT INTO AlertMsgs (AlertEventID, AgentID, Subject, Body, TicketID) VALUES (?, "
                "?, ?, ?, ?)");
        }
        AddTicketHistoryEscalated(q, m_TicketID, SessionAgentID(), previousOwner, previousState,
                                  kTicketEscalated, readBox, newOwner, m_PriorityID,
                                  m_TicketCategoryID);
        if (IsActivityEnabled(kActivityEscalatedTicket))
            LogAgentActivity(SessionAgentID(), kActivityEscalatedTicket, m_TicketID, 0, 0);
        ReleaseLock();
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to escalate ticket [%s]:\n\nError: %s", false);
    }
}
