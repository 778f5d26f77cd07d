// The shared options and counting statement of the ticket count reports.
#include "pages/reports/TicketCounts.h"

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

void CTicketCountReport::ReadCountOptions(const char* listName) {
    m_request->GetURLInt("TICKETBOX", m_selected, true);
    ReadIdCollection(listName, m_ids, m_selected);
    m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
    ReadMaxLines();
    ReadDateRange();
    m_run = !m_ids.empty() || m_selected == -1;
}

void CTicketCountReport::WriteCountHeader(const std::string& all, const std::string& one,
                                          const std::string& multiple) {
    if (!IsCSV()) WriteSubTitle(m_selected == -1 ? all : m_ids.size() == 1 ? one : multiple);
    AddTextElement("Results", "");
}

void CTicketCountReport::RequireCountAccess(int objectType) {
    if (m_selected == -1) {
        RequireAdmin();
        return;
    }
    for (int32_t id : m_ids) RequireAccess(objectType, id, kAccessView);
}

void CTicketCountReport::FetchCounts(const std::string& select, const char* ids,
                                     const std::string& joins, const char* filterColumn,
                                     const std::string& rest, std::vector<TicketCountRow>& rows) {
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    BindDateRange();
    const bool listed = m_selected != -1;
    if (listed) BindIds(m_ids);
    const bool grouped = *ids != '\0';
    const std::string sql =
        select + " SUM(x.OpenCount), SUM(x.ClosedCount), SUM(x.AllCount) FROM (SELECT " +
        (grouped ? std::string(ids) + ", " : std::string()) +
        "SUM(CASE WHEN t.TicketStateID > 1 THEN 1 ELSE 0 END) AS OpenCount, SUM(CASE WHEN "
        "t.TicketStateID = 1 THEN 1 ELSE 0 END) AS ClosedCount, COUNT(*) AS AllCount FROM "
        "Tickets t WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0" +
        (listed ? IdCondition(filterColumn, m_ids) : std::string()) +
        (grouped ? std::string(" GROUP BY ") + ids : std::string()) + ") x " + joins + " " + rest;

    char name[1024] = {}, owner[1024] = {};
    SQLLEN nameLen = 0, ownerLen = 0, openLen = 0, closedLen = 0;
    SQLLEN totalLen = 0;
    int32_t open = 0, closed = 0, total = 0;
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(owner, sizeof owner, &ownerLen);
    query.BindCol(open, &openLen);
    query.BindCol(closed, &closedLen);
    query.BindCol(total, &totalLen);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        TicketCountRow row;
        row.nameIsNull = nameLen == SQL_NULL_DATA;
        row.ownerIsNull = ownerLen == SQL_NULL_DATA;
        row.name = row.nameIsNull ? "" : name;
        row.owner = row.ownerIsNull ? "" : owner;
        // Sums over no rows (the grand total of an empty range) are NULL.
        row.open = openLen == SQL_NULL_DATA ? 0 : open;
        row.closed = closedLen == SQL_NULL_DATA ? 0 : closed;
        row.total = totalLen == SQL_NULL_DATA ? 0 : total;
        row.percentClosed = row.closed > 0 && row.total > 0 ? row.closed * 100 / row.total : 0;
        rows.push_back(std::move(row));
    }
}

void CTicketCountReport::WriteCountLine(
    const std::vector<std::pair<const char*, std::string>>& texts, const TicketCountRow& counts,
    int kind) {
    if (IsCSV()) {
        std::string line;
        for (const auto& [name, text] : texts) line += "\"" + CsvEscaped(text) + "\",";
        std::string numbers;
        FormatString(numbers, "%d,%d,%d,%d\r\n", counts.open, counts.closed, counts.total,
                     counts.percentClosed);
        WriteFile(line + numbers);
        return;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Row", nullptr, false, true);
    doc.EnterElement();
    for (const auto& [name, text] : texts) AddTextElement(name, text);
    AddTextElement("Open", std::to_string(counts.open));
    AddTextElement("Closed", std::to_string(counts.closed));
    AddTextElement("Total", std::to_string(counts.total));
    AddTextElement("PctClosed", std::to_string(counts.percentClosed));
    AddTextElement("IsTBTotal", std::to_string(kind));
    doc.LeaveElement();
}
