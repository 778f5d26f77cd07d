// The busiest-time report: inbound messages (deleted ones too) counted by hour of the day or by
// weekday, each bucket with its percentage of the total.
#include "pages/reports/ReportBusy.h"

#include <tuple>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/ReportBusy.sql.h"
#include "runtime/ISAPIData.h"

// The date range is read and m_run set only when a ticket box was submitted. Otherwise
// m_ticketBoxId stays -1, while the mode and title are still set because the form needs them
// either way.
void CReportBusy::ParseOptions() {
    m_hourMode = ReportType() == "hour";
    if (const std::optional<int> box = FirstPicked({Picker::kTicketBox})) {
        m_ticketBoxId = *box;
        m_run = true;
        ReadDateRange();
    }
    m_title = m_hourMode ? "Busiest Hour of the Day" : "Busiest Day of the Week";
}

void CReportBusy::AddOptionsForm() {
    BeginOptionsForm(m_title, "Reporting/Busiest_Time.htm", true);
    BeginRow();
    AddTicketBoxField(m_ticketBoxId);
    EndFirstRow(2);
    AddFillerRow("65");
    EndOptionsForm();
}

// RunQuery has to finish before WriteRows, since each percentage divides by the complete m_total.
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

// One pair of statements serves both modes: the "part" slot decides between hour and weekday. An
// id of 0 or below counts over all boxes and requires an administrator; a single box requires view
// access to that box. Either check comes before its query.
void CReportBusy::RunQuery() {
    CSqlBuilder slots;
    slots.Text("part", m_hourMode ? kHour : kWeekday);
    std::vector<Bucket> buckets;
    if (m_ticketBoxId <= 0) {
        RequireAdmin();
        buckets = kAllBoxes.All(Db(), slots, m_start, m_end);
    } else {
        RequireAccess(kObjectTicketBox, m_ticketBoxId, kAccessView);
        buckets = kOneBox.All(Db(), slots, m_start, m_end, m_ticketBoxId);
    }
    for (const Bucket& b : buckets) {
        m_buckets.emplace_back(b.bucket, b.count);
        m_total += b.count;
    }
}

void CReportBusy::WriteRows() {
    int row = 0;
    for (const auto& [bucket, count] : m_buckets) {
        CORVString label;
        if (m_hourMode) {
            // A bucket that GetHourString rejects keeps its row under an empty label, so the
            // counts shown still add up to m_total.
            if (!GetHourString(bucket, &label)) label = "";
        } else {
            GetWeekdayName(label, bucket);
        }
        std::string countText = std::to_string(count);
        std::string percent;
        // Multiplying by 100.0 first makes this a floating-point division: 3 of 8 messages give
        // 37.50. A total of zero gives 0.00 instead of dividing by zero.
        FormatString(percent, "%.2f", m_total ? count * 100.0 / m_total : 0.0);
        // Rows 0, 1, 2 are passed as the odd numbers 1, 3, 5.
        WriteChartLine(2 * row + 1, label.str(), {countText, percent});
        ++row;
    }
    if (IsCSV() && m_buckets.empty()) WriteFile("No results returned\r\n");
}
