// CReportTicketsOpen: the open tickets created in a date range, ticket by ticket, grouped by ticket
// box, category or owner, each group closed by its total and the whole by a grand total.
#pragma once

#include <sqltypes.h>

#include <optional>
#include <string>
#include <vector>

#include "db/SqlBuilder.h"
#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "pages/reports/Reports.h"

class CReportTicketsOpen : public CReport {
public:
    using CReport::CReport;

protected:
    void ParseOptions() override;
    void AddOptionsForm() override;
    void WriteReport() override;

private:
    struct GroupCount {
        std::string name;  // "None" for tickets without an owner
        int count = 0;
    };
    // One detail row's texts, in the order of the page's elements.
    struct Detail {
        std::string box, subject, created, state, notes, updated, category, owner;
        int ticketId = 0;
        std::string daysCreated, daysUpdated;
    };

    void WriteHeader();
    void WriteRows();
    // The slots of the statements: the grouping's columns, `listed` placeholders of ids (none:
    // every group), the TOP count and the read rule of the agent, whose values Readable gives.
    CSqlBuilder Slots(size_t listed, int top);
    const CSqlFragment& ReadableFragment();
    SqlValues Readable();
    void WriteDetail(const Detail& row);
    void WriteGroupTotal(const std::string& group);
    void WriteGrandTotal(int count);
    // The text of row's own group.
    const std::string& GroupText(const Detail& row) const;

    TicketGrouping m_grouping = TicketGrouping::kOwner;
    int m_scope = 0;  // -1: every group of the grouping
    std::vector<int32_t> m_ids;
    std::vector<GroupCount> m_groups;
    std::optional<CSqlFragment> m_readable;
};
