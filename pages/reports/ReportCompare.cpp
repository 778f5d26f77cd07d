// The comparison report: outbound messages sent per readable ticket box or agent, in the order of
// the cached lists; objects outside those lists or hidden from the agent neither show nor count.
#include "pages/reports/ReportCompare.h"

#include <map>

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"

void CReportCompare::ParseOptions() {
    std::string type;
    m_request->GetURLString("type", type, true);
    m_ticketBoxMode = type == "ticketbox";
    std::string probe;
    if (m_request->GetURLString("START_DATE", probe, true)) {
        m_run = true;
        m_includeZero = m_request->GetURLString("include_zero", probe, true);
        m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
        ReadDateRange();
    }
    m_title = m_ticketBoxMode ? "TicketBox Comparison - Outbound Messages Sent"
                              : "Agent Comparison - Outbound Messages Sent";
}

void CReportCompare::AddOptionsForm() {
    CXMLDocument& doc = PageDoc();
    AddTextElement("Title", m_title);
    AddTextElement("HelpPath", "Reporting/compare.htm");
    doc.AddElement("REPORT_OPTIONS", nullptr, false, true);
    doc.EnterElement();
    BeginRow();
    doc.AddElement("FORM_FIELD", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "TYPE", "CHECK");
    doc.SetAttribute(doc.GetCurrent(), "NAME", "include_zero");
    doc.SetAttribute(doc.GetCurrent(), "CHECKED", m_includeZero ? 1 : 0);
    doc.AddElement(
        "LABLE",
        m_ticketBoxMode ? "Include TicketBoxes with 0 Messages" : "Include Agents with 0 Messages",
        false, true);
    doc.LeaveElement();
    AddDateRangeField(m_datePreset);
    EndRow();
    doc.LeaveElement();
}

void CReportCompare::WriteReport() {
    CListCache& cache = *m_request->m_cache;
    {
        // The list stays as the counts were taken while the query runs and the list is walked;
        // names are looked up afterwards, each under its own brief lock.
        CRefIdList& ids = m_ticketBoxMode ? cache.m_TicketBoxIDs : cache.m_AgentIDs;
        CListReadLock idsLock(ids.m_Lock);
        CODBCQuery& query = *m_request->m_statement;
        query.Initialize(1, 0);
        int32_t id = 0;
        int32_t count = 0;
        SQLLEN idLen = 0;
        query.BindCol(id, &idLen);
        query.BindCol(count);
        SQLLEN startLen = sizeof(TIMESTAMP_STRUCT);
        SQLLEN endLen = sizeof(TIMESTAMP_STRUCT);
        query.BindParam(m_start, &startLen);
        query.BindParam(m_end, &endLen);
        std::string sql;
        const char* column = m_ticketBoxMode ? "OriginalTicketBoxID" : "AgentID";
        FormatString(sql,
                     "SELECT %s, COUNT(*) FROM OutboundMessages WHERE IsDeleted=0 AND "
                     "OutboundMessageStateID>1 AND EmailDateTime BETWEEN ? AND ? GROUP BY %s",
                     column, column);
        query.Execute(sql.c_str());
        std::map<int, int> counts;
        while (query.Fetch() == 0)
            if (idLen != SQL_NULL_DATA) counts[id] = count;

        const int objectType = m_ticketBoxMode ? kObjectTicketBox : kObjectAgent;
        for (int32_t listed : ids.m_IDs) {
            if (GetAccessLevel(objectType, listed) < kAccessView) continue;
            const auto found = counts.find(listed);
            const int sent = found == counts.end() ? 0 : found->second;
            m_total += sent;
            if (m_includeZero || sent > 0) m_results.emplace_back(listed, sent);
        }
    }
    WriteRows();
}

void CReportCompare::WriteRows() {
    const bool csv = IsCSV();
    const char* head = m_ticketBoxMode ? "TicketBox" : "Agent";
    if (csv) {
        WriteFile(std::string("\"") + head + "\",\"Messages\",\"Percentage\"\r\n");
    } else {
        AddTextElement("Column", head);
        AddTextElement("Column", "Messages");
        AddTextElement("Column", "Percentage");
    }
    CXMLDocument& doc = PageDoc();
    int written = 0;
    for (const auto& [id, count] : m_results) {
        std::string name;
        const bool known = m_ticketBoxMode ? GetTicketBoxName(id, name) : GetAgentName(id, name);
        if (!known) name = "Not Owned";
        std::string percent;
        const double share =
            m_total == 0 ? 0.0
                         : static_cast<double>(static_cast<long double>(count) / m_total * 100);
        FormatString(percent, "%.2f", share);
        const std::string countText = std::to_string(count);
        if (csv) {
            std::string quoted;
            for (char c : name) {
                if (c == '"') quoted += '"';
                quoted += c;
            }
            WriteFile("\"" + quoted + "\",\"" + countText + "\",\"" + percent + "\"\r\n");
        } else {
            doc.AddElement("Row", nullptr, false, true);
            doc.EnterElement();
            doc.SetAttribute(doc.GetCurrent(), "Color", GetChartColor(written));
            doc.AddElement("Cell", name, false, true);
            CORVString escaped(name);
            escaped.EscapeJavaScript(true);
            doc.AddElement("NameEsc", escaped.str(), false, true);
            doc.AddElement("Cell", countText, false, true);
            doc.AddElement("Cell", percent, false, true);
            doc.LeaveElement();
        }
        ++written;
    }
    if (csv && written == 0) WriteFile("No results returned\r\n");
    AddTextElement("Results", "");
}
