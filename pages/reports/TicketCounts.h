// The base of the ticket box details and ticket count summary reports: the chosen groups, and
// the open, closed and total counts of the tickets created in the date range with the share
// closed, per group and in total.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/SqlBuilder.h"
#include "db/Statement.h"
#include "pages/reports/Reports.h"

// The run-time pieces of the counting statement (see FetchCounts).
struct TicketCountShape {
    bool top;         // cut at the line limit (one row more, to see it is reached)
    SqlText columns;  // the two text columns, each followed by a comma
    SqlText ids;      // what the tickets are counted by, followed by ", "; empty for one total
    SqlText groupBy;  // " GROUP BY " the same columns, or empty
    SqlText filter;   // " AND <column> IN (", the column the listed ids are of
    SqlText joins;    // joins onto the counted rows ("x")
    SqlText rest;     // grouping and order of the sums
    SqlText kept;     // the kept counts that hold the ids (kKeptByBoxAndOwner, kKeptByCategory)
};

struct TicketCountRow {
    // The group's name and the details report's second grouping column; none where the
    // group's row is gone (tickets of an owner who is no agent).
    std::optional<std::string> name;
    std::optional<std::string> owner;
    int open = 0;
    int closed = 0;
    int total = 0;
    int percentClosed = 0;  // truncated; 0 when nothing is closed

    // Adds to the counts and works out the share closed again.
    void Add(int moreOpen, int moreClosed, int moreTotal);
};

class CTicketCountReport : public CReport {
public:
    using CReport::CReport;

protected:
    // Reads the common options once "MAX_LINES" is present: the selected id (URL "TICKETBOX"),
    // the id list the page read (its own field), the date range and the line limit; sets the
    // run flag when there is something to report.
    void ReadCountOptions(const std::vector<int>& list);
    // "All ..." for every group, the one group's name, or "Multiple ..." as the sub-title.
    void WriteCountHeader(const std::string& all, const std::string& one,
                          const std::string& multiple);
    // Administrators only for every group; else view rights on each listed object.
    void RequireCountAccess(int objectType);
    // Counts per group: the tickets in the date range (not deleted, of the listed ids) are
    // counted per the shape's ids (columns of "Tickets t"), then joined by its joins ("x"
    // names the counted rows) and summed per its two text columns; its rest groups and orders.
    // Counting by ids first reads one index alone. A range over most of the tickets' dates, for
    // a reader of every ticket, is summed from the kept counts less the tickets outside it.
    std::vector<TicketCountRow> FetchCounts(const TicketCountShape& shape);
    // The range holds most of the live tickets' dates (asked once a request): the kept counts
    // less the tickets outside it then read fewer rows than the tickets inside.
    bool RangeHoldsMostTickets();
    // The slots every counting statement shares: {filter}{list}{close}, the listed ids'
    // condition (filter names their column, as TicketCountShape::filter) or all three empty, and
    // {readable}. Returns the ids to bind to {list}.
    IdSpan AddCountSlots(CSqlBuilder& slots, SqlText filter);

    // One line: in CSV the quoted texts, then the four numbers; else a Row with the texts as
    // elements of the given names, the four numbers and IsTBTotal (0 a group, 1 a group's
    // total, 2 the grand total).
    void WriteCountLine(const std::vector<std::pair<const char*, std::string>>& texts,
                        const TicketCountRow& counts, int kind);

    int m_selected = 0;  // -1: every group
    std::vector<int32_t> m_ids;

private:
    std::optional<bool> m_rangeHoldsMost;
};
