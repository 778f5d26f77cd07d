// The agent audit report: rows of the agent activity log with the names of agents, activities,
// ticket boxes and owners they refer to; the agent and activity lists come from the form as ids.
#include "pages/reports/AgentAudit.h"

#include <optional>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/reports/AgentAudit.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// The index is the activity id, so a name has to keep its place: inserting one in the middle would
// rename the activities after it in old log rows. Ids 9 and 10 share a text on purpose of the
// table; the CSV wording tells opening from closing.
const char* const kActivityNames[] = {"",
                                      "Logged In",
                                      "Logged Out",
                                      "Deleted Ticket",
                                      "Created Ticket",
                                      "Moved Ticket",
                                      "Escalated Ticket",
                                      "Reassigned Ticket",
                                      "Restored Ticket",
                                      "Changed State of Ticket",
                                      "Changed State of Ticket",
                                      "Added Message",
                                      "Deleted Message",
                                      "Read Message",
                                      "Added Note",
                                      "Deleted Note",
                                      "Read Note",
                                      "Read Alert",
                                      "Deleted Alert",
                                      "Placed Ticket On-Hold",
                                      "Revoked Message",
                                      "Released Message",
                                      "Returned Message",
                                      "Copied Message",
                                      "Merged Ticket",
                                      "Saved Message"};
// Taken from the table, so the range check in ActivityName follows when a name is appended. With
// the 26 entries here the ids 1 to 25 have a name.
constexpr int kActivityCount = sizeof(kActivityNames) / sizeof(kActivityNames[0]);

// Title suffixes of a single chosen activity; others read " - Multiple Actions".
const std::pair<int, const char*> kTitleSuffixes[] = {
    {1, " - Agent Login"},     {2, " - Agent Logout"},     {3, " - Ticket Delete"},
    {4, " - Ticket Create"},   {5, " - Ticket Move"},      {6, " - Ticket Escalate"},
    {7, " - Ticket Reassign"}, {8, " - Ticket Restore"},   {9, " - Ticket Open"},
    {10, " - Ticket Close"},   {11, " - Message Add"},     {12, " - Message Delete"},
    {15, " - Message Revoke"}, {16, " - Message Release"}, {17, " - Message Return"},
};

// WriteRows picks the sort column by index: 0 is the date, 1 the agent, 2 the activity. The order
// here must therefore match the values the form sends as sortBy.
const CColumnList kSortColumns{kByDate, kByAgent, kByActivity};

// The arguments go to a printf-style format, so strings have to be passed as c_str() and their
// types must fit the format.
std::string Formatted(const char* format, auto... args) {
    std::string out;
    FormatString(out, format, args...);
    return out;
}

// Fills the three slots of one id list condition (see kLog).
void ListCondition(CSqlBuilder& slots, bool filtered, const char* names[3], SqlText open,
                   size_t count) {
    // Three cases: no filter empties the slots, so the condition vanishes; a filter without ids
    // becomes kNoRow, since dropping it would match everything and an empty IN list is not valid
    // SQL; otherwise the list gets one placeholder per id, three for the ids 4, 8 and 9.
    if (!filtered)
        slots.Text(names[0], "").Text(names[1], "").Text(names[2], "");
    else if (count == 0)
        slots.Text(names[0], kNoRow).Text(names[1], "").Text(names[2], "");
    else
        slots.Text(names[0], open).Placeholders(names[1], count).Text(names[2], kListEnd);
}

}  // namespace

const char* CAgentAudit::ActivityName(int activityId) {
    // Both ends are checked before the table is read: 0, negative ids and 26 or more give "". The
    // result points into static text and must not be freed.
    return activityId > 0 && activityId < kActivityCount ? kActivityNames[activityId] : "";
}

std::vector<int> CAgentAudit::ParseCollection(const std::string& text, const char* fieldName) {
    return ParseFormIdList(text, fieldName);
}

int CAgentAudit::Run(PageEntry_t& entry) {
    // This covers the report as a whole; the rights on the chosen agents are checked later, in
    // WriteRows.
    RequireAccess(kObjectAgentAuditReports, 0, kAccessDelete);
    return RunReport(entry);
}

void CAgentAudit::ParseOptions() {
    m_auditType = ReportTypeNumber();
    // When this is false, the selectors keep their initial 0, the lists stay empty and m_run is
    // not set here.
    if (!HasMaxLines()) return;
    // Without a picked agent the selector keeps its value. The id list below, when it has items,
    // overrides whatever was picked.
    m_agentSelector = FirstPicked({Picker::kAgent}).value_or(m_agentSelector);
    const AuditForm audit = kAuditForm.Read(*m_request);
    m_agentIdText = audit.agentIds;
    m_actionIdText = audit.actionIds;
    m_actionSelector = audit.actionSelector;
    ReadMaxLines();
    const SortForm sort = kSortForm.Read(*m_request);
    m_sortBy = sort.sortBy;
    m_sortDirection = sort.direction;
    ReadDateRange();

    // The last item decides between "all" and the list.
    for (int id : ParseCollection(m_agentIdText, "AgentIDCollection")) {
        // For agents -1 stands for all and 0 for the list. "7,-1" ends with selector -1 although 7
        // stays in m_agents, while "-1,7" ends with selector 0 and only agent 7. Code that reads
        // m_agents must therefore look at the selector first.
        if (id == -1) {
            m_agentSelector = -1;
        } else {
            m_agentSelector = 0;
            m_agents.push_back(id);
        }
    }
    for (int id : ParseCollection(m_actionIdText, "ActionIDCollection")) {
        // The meaning is the reverse of the agents' selector: here 0 stands for all activities and
        // -1 for the list. An empty list leaves the selector the form sent.
        if (id == 0) {
            m_actionSelector = 0;
        } else {
            m_actionSelector = -1;
            m_actions.push_back(id);
        }
    }
    // A run needs at least one listed agent or the choice of all. A single agent from the picker
    // is not enough, because the query takes its ids from m_agents alone.
    m_run = !m_agents.empty() || m_agentSelector == -1;
}

void CAgentAudit::AddOptionsForm() {
    m_title = "Agent Audit";
    if (m_run) {
        const char* suffix = " - Multiple Actions";
        // The selector is asked before the list, since the list may still hold ids when "all" came
        // last: "3,0" is titled " - All Actions".
        if (m_actionSelector == 0) {
            suffix = " - All Actions";
        } else if (m_actions.size() == 1) {
            // One chosen activity takes its own suffix: the list "4" gives "Agent Audit - Ticket
            // Create". An id without an entry keeps the default set above.
            for (const auto& [id, text] : kTitleSuffixes)
                if (id == m_actions.front()) suffix = text;
        }
        m_title += suffix;
    }
    BeginOptionsForm(m_title.c_str(), "Reporting/History_Reports.htm", true);
    BeginRow();
    AddAgentField(m_agentSelector);
    EndFirstRow(5);
    BeginRow();
    AddActionTypeField(m_actionSelector);
    EndRow();
    AddMaxLinesRow();
    BeginRow();
    AddSortByField(m_sortBy);
    EndRow();
    BeginRow();
    AddSortDirectionField(m_sortDirection);
    EndRow();
    AddFillerRow("100%");
    EndOptionsForm();
}

// The rows come first because WriteRows holds the access checks; they run before WriteHeader looks
// up an agent's name for the subtitle.
void CAgentAudit::WriteReport() {
    WriteRows();
    WriteHeader();
}

void CAgentAudit::WriteRows() {
    // Checked before the log is queried: all agents takes an administrator, a list takes the view
    // right on every agent in it.
    if (m_agentSelector == -1) {
        RequireAdmin();
    } else {
        for (int id : m_agents) RequireAccess(kObjectAgent, id, kAccessView);
    }

    bool agentFilter = false;
    bool actionFilter = false;
    // Nothing to do for all agents with all activities: both flags stay false and only the date
    // range and the row limit narrow the query.
    if (m_agentSelector == -1 && m_actionSelector == 0) {
    } else if (m_agentSelector == -1 && m_actionSelector == -1) {
        actionFilter = true;
    } else if (m_agentSelector == 0 && m_actionSelector == -1) {
        agentFilter = actionFilter = true;
    } else {
        // Chosen agents with all activities arrive here, so only the agent condition is set.
        agentFilter = true;
    }
    CSqlBuilder slots;
    const char* agentSlots[3] = {"agents", "agentList", "agentsEnd"};
    const char* actionSlots[3] = {"actions", "actionList", "actionsEnd"};
    // The flags, not the list sizes, decide whether a condition is written, as a list can hold ids
    // left over from a choice of "all".
    ListCondition(slots, agentFilter, agentSlots, kAgentsIn, m_agents.size());
    ListCondition(slots, actionFilter, actionSlots, kActivitiesIn, m_actions.size());
    // Posted sort values never reach the SQL as text. A sort other than 1 or 2 falls back to index
    // 0, the date, and a direction other than 1 sorts ascending.
    slots.Integer("top", TopCount())
        .Column("order", kSortColumns, m_sortBy == 1 || m_sortBy == 2 ? m_sortBy : 0)
        .Text("dir", m_sortDirection == 1 ? kDescending : kAscending);
    // The ids passed must match the placeholders written above, so the spans depend on the same
    // flags. With "7,-1" the agent condition is absent and an empty span goes along, although
    // m_agents still holds 7.
    const std::vector<LogRow> rows =
        AllUnderRowCount(kLog, slots, agentFilter ? IdSpan(m_agents) : IdSpan(),
                         actionFilter ? IdSpan(m_actions) : IdSpan(), m_start, m_end);

    const bool csv = IsCSV();
    // Written before the rows, so a CSV without matches still has its column heads.
    if (csv) WriteFile("Date,Agent,Activity\r\n");
    CXMLDocument& doc = PageDoc();
    WriteLimitedRows(rows, [&](const LogRow& row) {
        CORVString date;
        CORVString time;
        // Two calls split one timestamp into date and time: the list shows them as separate
        // elements, the CSV joins them again in its first column.
        GetDateTimeString(row.date, &date, true, false);
        GetDateTimeString(row.date, &time, false, true);
        std::string agentName;
        GetAgentName(row.agentId, agentName);
        const char* name = ActivityName(row.activityId);
        std::string from;
        std::string to;
        // What id2 and id3 refer to depends on the activity: ticket boxes for a move (5), agents
        // for a reassignment (7). For other activities from and to stay empty and no name is
        // looked up.
        if (row.activityId == 5) {
            GetTicketBoxName(row.id2, from);
            GetTicketBoxName(row.id3, to);
        } else if (row.activityId == 7) {
            auto owner = [this](int id, std::string& out) {
                // Owner 0 means the ticket had no owner, so it is not looked up as an agent.
                if (id == 0)
                    out = "None";
                else
                    GetAgentName(id, out);
            };
            owner(row.id2, from);
            owner(row.id3, to);
        }

        if (csv) {
            std::string activity;
            // Each case words the ids its activity logs, so a new activity whose ids mean
            // something else needs its own case.
            switch (row.activityId) {
                case 1:
                    // A login is described by its two data texts, not by ids.
                    activity = Formatted("%s from IP: %s with %s", name, row.data1.c_str(),
                                         row.data2.c_str());
                    break;
                case 2:
                    activity = name;
                    break;
                case 3:
                case 4:
                case 6:
                case 8:
                    activity = Formatted("%s ID: %d", name, row.id1);
                    break;
                case 5:
                case 7:
                    activity = Formatted("%s ID: %d from %s to %s", name, row.id1, from.c_str(),
                                         to.c_str());
                    break;
                case 9:
                    // id2 holds the state before the change: 1 is closed and 3 on hold, while case
                    // 10 also knows 2 as open. With another value the activity column stays empty.
                    if (row.id2 == 1)
                        activity = Formatted("%s ID: %d from from Closed to Open", name, row.id1);
                    else if (row.id2 == 3)
                        activity = Formatted("%s ID: %d from from On-hold to Open", name, row.id1);
                    break;
                case 10:
                    if (row.id2 == 2)
                        activity = Formatted("%s ID: %d from from Open to Closed", name, row.id1);
                    else if (row.id2 == 3)
                        activity =
                            Formatted("%s ID: %d from from On-hold to Closed", name, row.id1);
                    break;
                case 11:
                    activity = Formatted("%s ID: %d to Ticket ID: %d", name, row.id1, row.id2);
                    break;
                case 23:
                    // A copied message needs three ids: the message, the ticket it came from and
                    // the ticket it went to.
                    activity = Formatted("%s ID: %d from Ticket ID: %d to Ticket ID %d", name,
                                         row.id1, row.id2, row.id3);
                    break;
                default:
                    // Activities without a case of their own are worded as something in a ticket:
                    // id 12 with id1 40 and id2 7 gives "Deleted Message ID: 40 from Ticket ID:
                    // 7".
                    activity = Formatted("%s ID: %d from Ticket ID: %d", name, row.id1, row.id2);
                    break;
            }
            // The columns are quoted, so agent name and activity are escaped first; a quote in a
            // name or in the logged data would otherwise end its column early.
            WriteFile(Formatted("\"%s %s\",\"%s\",\"%s\"\r\n", date.c_str(), time.c_str(),
                                CsvEscaped(agentName).c_str(), CsvEscaped(activity).c_str()));
        } else {
            doc.AddElement("Row", nullptr, false, true);
            // The elements that follow become children of this Row until LeaveElement below. The
            // two calls must stay paired, or the next row would nest inside this one.
            doc.EnterElement();
            doc.AddElement("AgentActivityID", row.activityLogId);
            doc.AddElement("AgentID", row.agentId);
            doc.AddElement("AgentName", agentName, false, true);
            doc.AddElement("ActivityID", row.activityId);
            doc.AddElement("ActivityName", name, false, true);
            doc.AddElement("Date", date.str(), false, true);
            doc.AddElement("Time", time.str(), false, true);
            doc.AddElement("ID1", row.id1);
            doc.AddElement("ID2", row.id2);
            doc.AddElement("ID3", row.id3);
            doc.AddElement("Data1", row.data1, false, true);
            doc.AddElement("Data2", row.data2, false, true);
            // Moves and reassignments use different element names for their two names, and other
            // rows carry neither pair.
            if (row.activityId == 5) {
                doc.AddElement("TbFromName", from, false, true);
                doc.AddElement("TbToName", to, false, true);
            } else if (row.activityId == 7) {
                doc.AddElement("FromName", from, false, true);
                doc.AddElement("ToName", to, false, true);
            }
            doc.LeaveElement();
        }
    });
}

void CAgentAudit::WriteHeader() {
    if (!IsCSV()) {
        std::string selection = "Multiple Agents";
        // The selector goes first, as m_agents may hold ids even when all agents were chosen. For
        // a single agent whose name is not found the subtitle is emptied, so it does not claim
        // "Multiple Agents".
        if (m_agentSelector == -1)
            selection = "All Agents";
        else if (m_agents.size() == 1 && !GetAgentName(m_agents.front(), selection))
            selection.clear();
        WriteSubTitle(selection);
    }
    AddTextElement("Results", "");
}
