// The busiest-time report: inbound messages (deleted ones too) counted by hour of the day or by
// weekday, each bucket with its percentage of the total.
#include "pages/reports/ReportBusy.h"

#include "db/ODBCQuery.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

void CReportBusy::ParseOptions() {
    std::string type;
    m_request->GetURLString("type", type, true);
    m_hourMode = type == "hour";
    if (m_request->GetURLInt("TICKETBOX", m_ticketBoxId, true)) {
        m_run = true;
        m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
        ReadDateRange();
    }
    m_title = m_hourMode ? "Busiest Hour of the Day" : "Busiest Day of the Week";
}

void CReportBusy::AddOptionsForm() {
    BeginOptionsForm(m_title, "Reporting/Busiest_Time.htm", true);
    BeginRow();
    AddTicketBoxField(m_ticketBoxId);
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", 2);
    EndRow();
    AddFillerRow("65");
    EndOptionsForm();
}

void CReportBusy::WriteReport() {
    WriteHeader();
    RunQuery();
    WriteRows();
}

void CReportBusy::WriteHeader() {
    const char* bucket = m_hourMode ? "Hour" : "Day";
    if (IsCSV()) {
        std::string lines;
        FormatString(lines, "%s\r\n\"%s\",\"%s\",\"%s\"\r\n", m_title, bucket, "Messages Received",
                     "Percentage");
        WriteFile(lines);
    } else {
        std::string text = "All TicketBoxes";
        if (m_ticketBoxId != -1) {
            std::string name;
            GetTicketBoxName(m_ticketBoxId, name);
            text = "TicketBox - " + name;
        }
        WriteSubTitle(text);
        AddTextElement("Column", bucket);
        AddTextElement("Column", "Messages Received");
        AddTextElement("Column", "Percentage");
    }
    AddTextElement("Results", "");
}

void CReportBusy::RunQuery() {
    std::string filter;
    if (m_ticketBoxId <= 0) {
        RequireAdmin();
    } else {
        RequireAccess(kObjectTicketBox, m_ticketBoxId, kAccessView);
        FormatString(filter, "AND I.OriginalTicketBoxID=%d", m_ticketBoxId);
    }
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    int32_t bucket = 0, count = 0;
    query.BindCol(bucket);
    query.BindCol(count);
    SQLLEN startLen = sizeof(TIMESTAMP_STRUCT);
    SQLLEN endLen = sizeof(TIMESTAMP_STRUCT);
    query.BindParam(m_start, &startLen);
    query.BindParam(m_end, &endLen);
    // Week days count from Sunday = 1 on every connection here, so this text needs no
    // DATEFIRST of its own.
    const char* part = m_hourMode ? "hour" : "dw";
    std::string sql;
    FormatString(sql,
                 "SELECT DATEPART(%s,I.DateReceived), COUNT(*) FROM InboundMessages as I WHERE "
                 "DateReceived BETWEEN ? AND ? %s GROUP BY DATEPART(%s,I.DateReceived) ORDER BY "
                 "DATEPART(%s,I.DateReceived)",
                 part, filter.c_str(), part, part);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        m_buckets.emplace_back(bucket, count);
        m_total += count;
    }
}

void CReportBusy::WriteRows() {
    int row = 0;
    for (const auto& [bucket, count] : m_buckets) {
        CORVString label;
        if (m_hourMode) {
            if (!GetHourString(bucket, &label)) label = "";
        } else {
            GetWeekdayName(label, bucket);
        }
        std::string countText = std::to_string(count);
        std::string percent;
        FormatString(percent, "%.2f", m_total ? count * 100.0 / m_total : 0.0);
        WriteChartLine(2 * row + 1, label.str(), {countText, percent});
        ++row;
    }
    if (IsCSV() && m_buckets.empty()) WriteFile("No results returned\r\n");
}
