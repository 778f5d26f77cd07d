// The standard-response distribution report: live approved responses per category, or all
// responses per readable author, each with its share of the total.
#include "pages/reports/ReportStdResp.h"

#include <map>
#include <optional>
#include <tuple>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/ReportStdResp.sql.h"
#include "runtime/ISAPIData.h"

// Reads the sent options, draws the options form, and collects pairs of id and count that are
// written with their total. One flag, set from the report type, chooses between categories and
// authors in the titles, the labels, the queries and the name lookup. The collecting methods fill
// m_rows and m_total together, and WriteRows reads both, so collecting has to be finished first.
// Neither is cleared here, so one object serves one run.
void CReportStdResp::ParseOptions() {
    m_byCategory = ReportType() == "category";
    const SentForm sent = kSentForm.Read(*m_request);
    // Without the graph field the form was not sent: the report does not run and both check boxes
    // keep their default, off.
    if (sent.graph) {
        m_run = true;
        m_includeZero = sent.zero.has_value();
        m_includeUnassigned = sent.unassigned.has_value();
    }
    m_title = m_byCategory ? "Standard Response Distribution by Category"
                           : "Standard Response Distribution by Author";
}

void CReportStdResp::AddOptionsForm() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("REPORT_OPTIONS", nullptr, false, true);
    doc.EnterElement();
    BeginRow();
    AddCheckField(
        "uncategorized", m_includeUnassigned,
        m_byCategory ? "Include Uncategorized Responses" : "Include Responses from Unknown Author");
    AddCheckField(
        "include_zero", m_includeZero,
        m_byCategory ? "Include Categories with 0 Responses" : "Include Authors with 0 Responses");
    EndRow();
    doc.LeaveElement();
    AddTextElement("Title", m_title);
    AddTextElement("HelpPath", "Reporting/std_distribution.htm");
}

void CReportStdResp::WriteReport() {
    // Without view rights on standard responses the report is empty, not refused.
    if (GetAccessLevel(kObjectStdResponses, 0) > kAccessAssign) {
        if (m_byCategory)
            CollectByCategory();
        else
            CollectByAuthor();
    }
    WriteRows();
}

// Called after the other rows are collected, so the insert at the front puts this row even before
// the drafts. Its id is 0, and its count joins the total.
void CReportStdResp::AddUnassigned(int32_t count) {
    if (count > 0 || m_includeZero) {
        m_total += count;
        m_rows.insert(m_rows.begin(), {0, count});
    }
}

void CReportStdResp::CollectByCategory() {
    CListCache& cache = *m_request->m_cache;
    CListReadLock namesLock(cache.m_StdResponseCategories.m_Lock);
    // Drafts lead the named categories.
    size_t draftsAt = 0;
    for (const IdCount& row : kByCategory.All(Db())) {
        if (row.count <= 0 && !m_includeZero) continue;
        // Each row with id 1 goes behind the earlier ones of that id but before the rest: ids 5,
        // 1, 8 end up as 1, 5, 8.
        if (row.id == 1)
            m_rows.insert(m_rows.begin() + static_cast<long>(draftsAt++), {row.id, row.count});
        else
            m_rows.emplace_back(row.id, row.count);
        m_total += row.count;
    }
    if (m_includeUnassigned) {
        if (const auto row = kUncategorized.One(Db())) AddUnassigned(row->count);
    }
}

void CReportStdResp::CollectByAuthor() {
    CListCache& cache = *m_request->m_cache;
    // Held to the end of the method, because the loop below walks the shared id list.
    CListReadLock idsLock(cache.m_AgentIDs.m_Lock);
    std::map<int, int> counts;
    for (const AuthorCount& row : kByAuthor.All(Db()))
        if (row.id) counts[*row.id] = row.count;
    // The cached list decides which authors appear and in what order; the query only supplies
    // counts. An author in the counts but not in this list is left out.
    for (int32_t agent : cache.m_AgentIDs.m_IDs) {
        // Skipped before the total is raised, so the shares refer only to the authors shown, plus
        // the unknown ones if asked for.
        if (GetAccessLevel(kObjectAgent, agent) <= kAccessAssign) continue;
        const auto found = counts.find(agent);
        // An agent without a row in the query has written nothing; such a line appears only when
        // zero rows are wanted.
        const int written = found == counts.end() ? 0 : found->second;
        m_total += written;
        if (written > 0 || m_includeZero) m_rows.emplace_back(agent, written);
    }
    if (m_includeUnassigned) {
        if (const auto row = kUnknownAuthor.One(Db())) AddUnassigned(row->count);
    }
}

void CReportStdResp::WriteRows() {
    const char* head = m_byCategory ? "Category" : "Author";
    const NameGetter nameOf =
        m_byCategory ? &CReport::GetStdResponseCategoryName : &CReport::GetAgentName;
    WriteShareRows(head, "Responses", m_rows, m_total, nameOf, "Unknown");
}
