// The agent audit report: rows of the agent activity log with the names of agents, activities,
// ticket boxes and owners they refer to; the agent and activity lists come from the form as ids.
#include "pages/reports/AgentAudit.h"

#include <cstdlib>

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

namespace {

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
constexpr int kActivityCount = sizeof(kActivityNames) / sizeof(kActivityNames[0]);

// Title suffixes of a single chosen activity; others read " - Multiple Actions".
const std::pair<int, const char*> kTitleSuffixes[] = {
    {1, " - Agent Login"},     {2, " - Agent Logout"},     {3, " - Ticket Delete"},
    {4, " - Ticket Create"},   {5, " - Ticket Move"},      {6, " - Ticket Escalate"},
    {7, " - Ticket Reassign"}, {8, " - Ticket Restore"},   {9, " - Ticket Open"},
    {10, " - Ticket Close"},   {11, " - Message Add"},     {12, " - Message Delete"},
    {15, " - Message Revoke"}, {16, " - Message Release"}, {17, " - Message Return"},
};

struct LogRow {
    int32_t activityLogId = 0;
    int32_t agentId = 0;
    int32_t activityId = 0;
    TIMESTAMP_STRUCT date{};
    SQLLEN dateLen = 0;
    int32_t id1 = 0;
    int32_t id2 = 0;
    int32_t id3 = 0;
    SQLLEN id1Len = 0;
    SQLLEN id2Len = 0;
    SQLLEN id3Len = 0;
    char data1[51] = {};
    char data2[51] = {};
    SQLLEN data1Len = 0;
    SQLLEN data2Len = 0;
};

std::string DoubleQuotes(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        if (*c == '"') out += '"';
        out += *c;
    }
    return out;
}

std::string Formatted(const char* format, auto... args) {
    std::string out;
    FormatString(out, format, args...);
    return out;
}

// "?,?,..." for n ids; a list that can match nothing when n is 0.
std::string InList(const char* column, size_t n) {
    if (n == 0) return "1=0";
    std::string out = std::string(column) + " IN (";
    for (size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out + ")";
}

// Clears the connection's row limit however the row loop ends.
struct RowLimitReset {
    CODBCConn* connection;
    ~RowLimitReset() {
        if (connection) connection->SetRowLimit(0);
    }
};

}  // namespace

const char* CAgentAudit::ActivityName(int activityId) {
    return activityId > 0 && activityId < kActivityCount ? kActivityNames[activityId] : "";
}

std::vector<int> CAgentAudit::ParseCollection(const std::string& text) {
    std::vector<int> ids;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        if (end == at) break;
        ids.push_back(std::atoi(text.substr(at, end - at).c_str()));
        at = end + 1;
    }
    return ids;
}

int CAgentAudit::Run(PageEntry_t& entry) {
    RequireAccess(kObjectAgentAuditReports, 0, kAccessDelete);
    return RunReport(entry);
}

void CAgentAudit::ParseOptions() {
    m_request->GetURLInt("type", m_auditType, false);
    std::string probe;
    if (!m_request->GetURLString("MAX_LINES", probe, true)) return;
    m_request->GetURLInt("AGENT", m_agentSelector, true);
    m_request->GetURLString("AgentIDCollection", m_agentIdText, false);
    m_request->GetURLString("ActionIDCollection", m_actionIdText, false);
    m_request->GetURLInt("ACTION_FILTER", m_actionSelector, false);
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadMaxLines();
    m_request->GetURLInt("SORT_BY", m_sortBy, false);
    m_request->GetURLInt("SORT_DIRECTION", m_sortDirection, false);
    ReadDateRange();

    // The last item decides between "all" and the list.
    for (int id : ParseCollection(m_agentIdText)) {
        if (id == -1) {
            m_agentSelector = -1;
        } else {
            m_agentSelector = 0;
            m_agents.push_back(id);
        }
    }
    for (int id : ParseCollection(m_actionIdText)) {
        if (id == 0) {
            m_actionSelector = 0;
        } else {
            m_actionSelector = -1;
            m_actions.push_back(id);
        }
    }
    m_run = !m_agents.empty() || m_agentSelector == -1;
}

void CAgentAudit::AddOptionsForm() {
    m_title = "Agent Audit";
    if (m_run) {
        const char* suffix = " - Multiple Actions";
        if (m_actionSelector == 0) {
            suffix = " - All Actions";
        } else if (m_actions.size() == 1) {
            for (const auto& [id, text] : kTitleSuffixes)
                if (id == m_actions.front()) suffix = text;
        }
        m_title += suffix;
    }
    BeginOptionsForm(m_title.c_str(), "Reporting/History_Reports.htm", true);
    BeginRow();
    AddAgentField(m_agentSelector);
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", 5);
    EndRow();
    BeginRow();
    AddActionTypeField(m_actionSelector);
    EndRow();
    BeginRow();
    AddMaxLinesField(m_maxLines);
    EndRow();
    BeginRow();
    AddSortByField(m_sortBy);
    EndRow();
    BeginRow();
    AddSortDirectionField(m_sortDirection);
    EndRow();
    AddFillerRow("100%");
    EndOptionsForm();
}

void CAgentAudit::WriteReport() {
    WriteRows();
    WriteHeader();
}

void CAgentAudit::WriteRows() {
    if (m_agentSelector == -1) {
        RequireAdmin();
    } else {
        for (int id : m_agents) RequireAccess(kObjectAgent, id, kAccessView);
    }

    const char* order = m_sortBy == 1   ? "ag.Name"
                        : m_sortBy == 2 ? "aa.Description"
                                        : "aal.ActivityDate";
    const char* direction = m_sortDirection == 1 ? "DESC" : "ASC";
    bool agentFilter = false;
    bool actionFilter = false;
    if (m_agentSelector == -1 && m_actionSelector == 0) {
    } else if (m_agentSelector == -1 && m_actionSelector == -1) {
        actionFilter = true;
    } else if (m_agentSelector == 0 && m_actionSelector == -1) {
        agentFilter = actionFilter = true;
    } else {
        agentFilter = true;
    }
    std::string where;
    if (agentFilter) where += InList("aal.AgentID", m_agents.size()) + " AND ";
    if (actionFilter) where += InList("aal.ActivityID", m_actions.size()) + " AND ";

    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    LogRow row;
    query.BindCol(row.activityLogId);
    query.BindCol(row.agentId);
    query.BindCol(row.activityId);
    query.BindCol(row.date, &row.dateLen);
    query.BindCol(row.id1, &row.id1Len);
    query.BindCol(row.id2, &row.id2Len);
    query.BindCol(row.id3, &row.id3Len);
    query.BindCol(row.data1, sizeof(row.data1), &row.data1Len);
    query.BindCol(row.data2, sizeof(row.data2), &row.data2Len);
    if (agentFilter)
        for (const int& id : m_agents) query.BindParam(id);
    if (actionFilter)
        for (const int& id : m_actions) query.BindParam(id);
    SQLLEN startLen = sizeof(TIMESTAMP_STRUCT);
    SQLLEN endLen = sizeof(TIMESTAMP_STRUCT);
    query.BindParam(m_start, &startLen);
    query.BindParam(m_end, &endLen);
    const std::string sql = Formatted(
        "SET ROWCOUNT %d SELECT aal.AgentActivityID,aal.AgentID,aal.ActivityID,aal.ActivityDate,"
        "aal.ID1,aal.ID2,aal.ID3,aal.Data1,aal.Data2 FROM AgentActivityLog aal INNER JOIN "
        "AgentActivities aa ON aal.ActivityID=aa.AgentActivityID INNER JOIN Agents ag ON "
        "aal.AgentID=ag.AgentID WHERE %saal.ActivityDate BETWEEN ? AND ? ORDER BY %s %s",
        TopCount(), where.c_str(), order, direction);
    RowLimitReset reset{query.GetConnection()};
    query.Execute(sql.c_str());

    const bool csv = IsCSV();
    if (csv) WriteFile("Date,Agent,Activity\r\n");
    CXMLDocument& doc = PageDoc();
    int written = 0;
    // A limit of 0 stops at the first row: that is no empty result.
    bool fetched = false;
    while (query.Fetch() == 0) {
        fetched = true;
        if (written == m_maxLines) {
            if (csv)
                WriteFile("Max row limit reached\r\n");
            else
                AddTextElement("Information", "Max line limit reached");
            break;
        }
        // NULL integers and texts read as 0 and "".
        if (row.id1Len == SQL_NULL_DATA) row.id1 = 0;
        if (row.id2Len == SQL_NULL_DATA) row.id2 = 0;
        if (row.id3Len == SQL_NULL_DATA) row.id3 = 0;
        if (row.data1Len == SQL_NULL_DATA) row.data1[0] = 0;
        if (row.data2Len == SQL_NULL_DATA) row.data2[0] = 0;

        CORVString date;
        CORVString time;
        GetDateTimeString(&row.date, row.dateLen, &date, true, false);
        GetDateTimeString(&row.date, row.dateLen, &time, false, true);
        std::string agentName;
        GetAgentName(row.agentId, agentName);
        const char* name = ActivityName(row.activityId);
        std::string from;
        std::string to;
        if (row.activityId == 5) {
            GetTicketBoxName(row.id2, from);
            GetTicketBoxName(row.id3, to);
        } else if (row.activityId == 7) {
            auto owner = [this](int id, std::string& out) {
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
            switch (row.activityId) {
                case 1:
                    activity =
                        Formatted("%s from IP: %s with %s", name, DoubleQuotes(row.data1).c_str(),
                                  DoubleQuotes(row.data2).c_str());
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
                    activity = Formatted("%s ID: %d from Ticket ID: %d to Ticket ID %d", name,
                                         row.id1, row.id2, row.id3);
                    break;
                default:
                    activity = Formatted("%s ID: %d from Ticket ID: %d", name, row.id1, row.id2);
                    break;
            }
            WriteFile(Formatted("\"%s %s\",\"%s\",\"%s\"\r\n", date.c_str(), time.c_str(),
                                agentName.c_str(), activity.c_str()));
        } else {
            doc.AddElement("Row", nullptr, false, true);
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
            if (row.activityId == 5) {
                doc.AddElement("TbFromName", from, false, true);
                doc.AddElement("TbToName", to, false, true);
            } else if (row.activityId == 7) {
                doc.AddElement("FromName", from, false, true);
                doc.AddElement("ToName", to, false, true);
            }
            doc.LeaveElement();
        }
        ++written;
    }
    if (csv && !fetched) WriteFile("No results returned\r\n");
}

void CAgentAudit::WriteHeader() {
    if (!IsCSV()) {
        std::string selection = "Multiple Agents";
        if (m_agentSelector == -1)
            selection = "All Agents";
        else if (m_agents.size() == 1 && !GetAgentName(m_agents.front(), selection))
            selection.clear();
        WriteSubTitle(selection);
    }
    AddTextElement("Results", "");
}
