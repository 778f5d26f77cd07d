// The comparison report: outbound messages sent per readable ticket box or agent, in the order of
// the cached lists; objects outside those lists or hidden from the agent neither show nor count.
#include "pages/reports/ReportCompare.h"

#include <map>
#include <optional>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/ReportCompare.sql.h"
#include "runtime/ISAPIData.h"

void CReportCompare::ParseOptions() {
    m_ticketBoxMode = ReportType() == "ticketbox";
    const SentForm sent = kSentForm.Read(*m_request);
    if (sent.start) {
        m_run = true;
        m_includeZero = sent.zero.has_value();
        ReadDateRange();
    }
    m_title = m_ticketBoxMode ? "TicketBox Comparison - Outbound Messages Sent"
                              : "Agent Comparison - Outbound Messages Sent";
}

void CReportCompare::AddOptionsForm() {
    CXMLDocument& doc = PageDoc();
    AddTextElement("Title", m_title);
    AddTextElement("HelpPath", "Reporting/compare.htm");
    CXMLScope options(doc, "REPORT_OPTIONS");
    BeginRow();
    {
        CXMLScope field(doc, "FORM_FIELD");
        field.Attr("TYPE", "CHECK").Attr("NAME", "include_zero").Attr("CHECKED", m_includeZero);
        doc.AddElement("LABLE",
                       m_ticketBoxMode ? "Include TicketBoxes with 0 Messages"
                                       : "Include Agents with 0 Messages",
                       false, true);
    }
    AddDateRangeField(m_datePreset);
    EndRow();
}

void CReportCompare::WriteReport() {
    CListCache& cache = *m_request->m_cache;
    {
        // The list stays as the counts were taken while the query runs and the list is walked;
        // names are looked up afterwards, each under its own brief lock.
        CRefIdList& ids = m_ticketBoxMode ? cache.m_TicketBoxIDs : cache.m_AgentIDs;
        CListReadLock idsLock(ids.m_Lock);
        CSqlBuilder slots;
        slots.Text("by", m_ticketBoxMode ? kByTicketBox : kByAgent);
        std::map<int, int> counts;
        for (const SentCount& row : kSent.All(Db(), slots, m_start, m_end))
            if (row.id) counts[*row.id] = row.count;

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
    const char* head = m_ticketBoxMode ? "TicketBox" : "Agent";
    const NameGetter nameOf = m_ticketBoxMode ? &CReport::GetTicketBoxName : &CReport::GetAgentName;
    WriteShareRows(head, "Messages", m_results, m_total, nameOf, "Not Owned");
}
