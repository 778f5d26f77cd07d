// The ticket activity report: seven counts of history rows per box, read in one statement per
// box, with the in, out and overall totals.
#include "pages/reports/ReportTicketDisp.h"

#include <tuple>
#include <vector>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/ORVString.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/ReportTicketDisp.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// Counts for each ticket box how many tickets came in and went out in a date range, and writes the
// counts with three sums. ParseOptions sets the box and the range, WriteHeader names the selection
// and the columns, and WriteRows then queries box by box. The column heads and the values in
// WriteRows are matched by position alone, so a change to one needs the same change to the other.
constexpr const char* kTitle = "Ticket Activity by TicketBox";
constexpr const char* kHeads[] = {"TicketBox",  "New",       "Moved To", "Opened",
                                  "Restored",   "Total In",  "Closed",   "Deleted",
                                  "Moved From", "Total Out", "Total"};

}  // namespace

void CReportTicketDisp::ParseOptions() {
    m_byTicketBox = ReportType() == "ticketbox";
    const std::optional<int> box = FirstPicked({Picker::kTicketBox});
    // Without a picked box the form was not sent: the report does not run and the default of all
    // boxes stays.
    if (!box) return;
    m_ticketBoxId = *box;
    m_includeZero = kIncludeForm.Read(*m_request).zero.has_value();
    m_run = true;
    ReadDateRange();
}

void CReportTicketDisp::AddOptionsForm() {
    BeginOptionsForm(kTitle, "Reporting/Ticket_Activity.htm", false);
    BeginRow();
    AddTicketBoxField(m_ticketBoxId);
    AddCheckField("include_zero", m_includeZero, "Include TicketBoxes with 0 Tickets");
    SetFieldAttribute("ROWSPAN", 2);
    EndRow();
    BeginRow();
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", 2);
    SetFieldAttribute("COLSPAN", 3);
    EndRow();
    EndOptionsForm();
}

void CReportTicketDisp::WriteReport() {
    WriteHeader();
    WriteRows();
}

void CReportTicketDisp::WriteHeader() {
    std::string selection;
    if (m_byTicketBox) {
        if (m_ticketBoxId == -1) {
            selection = "All TicketBoxes";
        } else {
            if (!GetTicketBoxName(m_ticketBoxId, selection)) selection = "Unknown TicketBox";
            selection += " - TicketBox";
        }
    }
    if (IsCSV()) {
        std::string heading = std::string("\"") + kTitle + "\"\r\n\"" +
                              CsvEscaped(SubTitleText(selection)) + "\"\r\n\r\n";
        // The comma goes before each head except the first, so the line has no trailing separator.
        for (size_t i = 0; i < std::size(kHeads); ++i)
            heading += std::string(i ? ",\"" : "\"") + kHeads[i] + "\"";
        WriteFile(heading + "\r\n");
    } else {
        WriteSubTitle(selection);
        for (const char* head : kHeads) AddTextElement("Column", head);
    }
    AddTextElement("Results", "");
}

void CReportTicketDisp::WriteRows() {
    std::vector<int32_t> boxes;
    if (m_ticketBoxId < 1) {
        // The report over all boxes does not test the boxes one by one, so it demands an
        // administrator; a single box needs only view access to that box.
        RequireAdmin();
        CListCache& cache = *m_request->m_cache;
        CListReadLock idsLock(cache.m_TicketBoxIDs.m_Lock);
        // Copied so that the lock ends with this block and is not held during the queries below.
        boxes = cache.m_TicketBoxIDs.m_IDs;
    } else {
        RequireAccess(kObjectTicketBox, m_ticketBoxId, kAccessView);
        boxes.push_back(m_ticketBoxId);
    }

    int written = 0;
    for (int32_t box : boxes) {
        std::string name;
        GetTicketBoxName(box, name);
        // The values are bound by position: six times box, start, end, and the seventh time start,
        // end, box. The order has to match the statement's placeholders.
        const std::optional<Counts> row = kCounts.One(
            Db(), box, m_start, m_end, box, m_start, m_end, box, m_start, m_end, box, m_start,
            m_end, box, m_start, m_end, box, m_start, m_end, m_start, m_end, box);
        if (!row) continue;
        const Counts& c = *row;
        // For example, 5 created, 2 moved in, 1 reopened and 0 restored give 8 in; 3 closed, 1
        // deleted and 2 moved out give 6 out, and 14 in all. The last figure adds movements, so a
        // ticket both created and closed in the range counts twice.
        const int totalIn = c.created + c.movedIn + c.reopened + c.restored;
        const int totalOut = c.closed + c.deleted + c.movedOut;
        const int total = totalIn + totalOut;
        if (total == 0 && !m_includeZero) continue;
        const std::vector<int> values = {c.created, c.movedIn, c.reopened, c.restored, totalIn,
                                         c.closed,  c.deleted, c.movedOut, totalOut,   total};
        std::vector<std::string> texts;
        for (int value : values) texts.push_back(std::to_string(value));
        // The index counts written lines, not boxes, so skipped boxes leave no gaps in it.
        WriteChartLine(written, name, texts);
        ++written;
    }
}
