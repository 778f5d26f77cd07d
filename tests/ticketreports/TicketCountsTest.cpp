// The ticket box details and ticket count summary reports on both databases: counts per box and
// owner or per group, totals, truncated percentages, the line limit, rights and the CSV forms.
#include <array>
#include <map>
#include <regex>

#include "db/SqlDialect.h"
#include "domain/PurgeFns.h"
#include "pages/reports/ReportTicketBoxDetails.h"
#include "pages/reports/ReportTicketBoxDetails.sql.h"
#include "pages/reports/ReportTicketCountSum.h"
#include "pages/reports/TicketCounts.sql.h"
#include "tests/ticketreports/TicketReportsFixture.h"

namespace {

class TicketCounts : public TicketReports {
protected:
    std::string Details(const char* boxes, int maxLines = 250) {
        return std::string("type=1&TBIDCollection=") + boxes +
               "&MAX_LINES=" + std::to_string(maxLines) + "&" + kMarch;
    }
    std::string Summary(const char* type, const char* ids, int maxLines = 250) {
        return std::string("type=") + type + "&IDCollection=" + ids +
               "&MAX_LINES=" + std::to_string(maxLines) + "&" + kMarch;
    }
    Strings DetailRows() const {
        return RowTexts(
            {"TicketBox", "Owner", "Open", "Closed", "Total", "PctClosed", "IsTBTotal"});
    }
    Strings SummaryRows() const {
        return RowTexts({"Name", "Open", "Closed", "Total", "PctClosed", "IsTBTotal"});
    }
};

TEST_P(TicketCounts, BoxDetails) {
    struct Case {
        const char* boxes;
        int maxLines;
        Strings rows;
    };
    const Case cases[] = {
        // Tickets without an owner first within their box; 1 closed of 3 is 33 percent.
        {"-1",
         250,
         {"<VIP>|Administrator|1|0|1|0|0", "<VIP> Total||1|0|1|0|1", "Billing|None|1|0|1|0|0",
          "Billing|Dana|1|0|1|0|0", "Billing|Eli|1|1|2|50|0", "Billing Total||3|1|4|25|1",
          "Sales|None|1|0|1|0|0", "Sales|Dana|1|1|2|50|0", "Sales Total||2|1|3|33|1",
          "Grand Total||6|2|8|25|2"}},
        // Totals lines do not count towards the limit and always count every ticket.
        {"-1",
         2,
         {"<VIP>|Administrator|1|0|1|0|0", "<VIP> Total||1|0|1|0|1", "Billing|None|1|0|1|0|0",
          "Billing Total||3|1|4|25|1", "Grand Total||6|2|8|25|2"}},
        // A box listed twice is counted once; the grand total covers the listed boxes only.
        {"7,7",
         250,
         {"Sales|None|1|0|1|0|0", "Sales|Dana|1|1|2|50|0", "Sales Total||2|1|3|33|1",
          "Grand Total||2|1|3|33|2"}},
        {"7", 0, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CReportTicketBoxDetails>(Details(c.boxes, c.maxLines)), "") << c.boxes;
        EXPECT_EQ(DetailRows(), c.rows) << c.boxes << " " << c.maxLines;
        EXPECT_EQ(Texts("Information").size(), c.maxLines < 250 ? 1u : 0u);
    }
    ASSERT_EQ(Run<CReportTicketBoxDetails>(Details("7,8")), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Multiple TicketBoxes [3/1/2013 - 3/31/2013]"});
    ExpectGolden(w->Xml(), "ticketreports/boxdetails-two-boxes");
}

// One pass over the tickets gives the lines, the box totals and the grand total: a box whose
// id is not in name order, an owner who is no agent ("None", first in the box), and the ticket
// of a box that is gone, which only the grand total counts.
TEST_P(TicketCounts, BoxDetailsFromOnePass) {
    w->Exec(
        {"INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
         "(12,'Accounts','',0,0)"});
    // id, box, state, owner, category, created, deleted, subject
    Ticket(112, 12, 3, 1, 1, "2013-03-15 10:00:00", 0, "First by name");
    Ticket(115, 99, 2, 2, 1, "2013-03-18 10:00:00", 0, "Box gone");
    Ticket(117, 12, 1, 77, 1, "2013-03-20 10:00:00", 0, "Owner gone");
    ASSERT_EQ(Run<CReportTicketBoxDetails>(Details("-1", 3)), "");
    EXPECT_EQ(DetailRows(),
              (Strings{"<VIP>|Administrator|1|0|1|0|0", "<VIP> Total||1|0|1|0|1",
                       "Accounts|None|0|1|1|100|0", "Accounts|Administrator|1|0|1|0|0",
                       "Accounts Total||1|1|2|50|1", "Grand Total||8|3|11|27|2"}));
    EXPECT_EQ(Texts("Information").size(), 1u);
}

TEST_P(TicketCounts, BoxDetailsRightsAndRequiredType) {
    Dana();
    ASSERT_EQ(Run<CReportTicketBoxDetails>(Details("7")), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Sales [3/1/2013 - 3/31/2013]"});
    EXPECT_EQ(DetailRows().size(), 4u);
    EXPECT_EQ(Run<CReportTicketBoxDetails>(Details("-1")).substr(0, 8), "ORV 1283");
    EXPECT_EQ(Run<CReportTicketBoxDetails>(Details("7,9")).substr(0, 8), "ORV 1283");
    Admin();
    // The report type travels in every link, also to the bare form.
    EXPECT_EQ(Run<CReportTicketBoxDetails>("").substr(0, 8), "ORV 1536");
    ASSERT_EQ(Run<CReportTicketBoxDetails>("type=1"), "");
    EXPECT_EQ(Texts("Title"), Strings{"TicketBox Details"});
    EXPECT_EQ(Texts("Results"), Strings{});
}

// A range over most of the tickets' dates is summed from the kept counts less the tickets
// outside it (before, after, or of no date), a narrow one from the tickets inside: both count the
// same. The live tickets run from 3/5 to 4/2; 110 has no date and counts in no range.
TEST_P(TicketCounts, BoxDetailsCountTheSameWhereverTheRangeLies) {
    w->Exec({"UPDATE Tickets SET DateCreated = NULL WHERE TicketID = 110"});
    const struct {
        const char* range;
        const char* grandTotal;
    } cases[] = {
        {"START_DATE=1,1,1900&END_DATE=12,31,9999", "Grand Total||6|2|8|25|2"},
        {"START_DATE=3,1,2013&END_DATE=3,31,2013", "Grand Total||5|2|7|28|2"},
        {"START_DATE=3,6,2013&END_DATE=3,9,2013", "Grand Total||2|2|4|50|2"},
        {"START_DATE=3,12,2013&END_DATE=12,31,9999", "Grand Total||1|0|1|0|2"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run<CReportTicketBoxDetails>(
                      std::string("type=1&TBIDCollection=-1&MAX_LINES=250&") + c.range),
                  "")
            << c.range;
        const Strings rows = DetailRows();
        ASSERT_FALSE(rows.empty()) << c.range;
        EXPECT_EQ(rows.back(), c.grandTotal) << c.range;
    }
}

// Over all dates the reports sum the kept counts less the tickets outside the range; over a
// third of the tickets' dates they count the tickets inside. The three thirds add up to all
// dates, after every kind of write to the tickets: both ways count the same. The live tickets run
// from 3/5 to 4/2 throughout; 111 has no date and counts in no range.
TEST_P(TicketCounts, KeptCountsEqualCountsOfTheTicketsAfterEveryWrite) {
    Ticket(111, 8, 2, 3, 2, "2013-03-14 10:00:00", 0, "No date");
    w->Exec({"UPDATE Tickets SET DateCreated = NULL WHERE TicketID = 111"});
    const char* const all = "START_DATE=1,1,1900&END_DATE=12,31,9999";
    const char* const thirds[] = {"START_DATE=1,1,1900&END_DATE=3,13,2013",
                                  "START_DATE=3,14,2013&END_DATE=3,23,2013",
                                  "START_DATE=3,24,2013&END_DATE=12,31,9999"};
    // Open, closed and total by each line's name (box and owner for the details).
    using Sums = std::map<std::string, std::array<int, 3>>;
    auto sums = [&](const std::string& report, const char* range, Sums& into) {
        const bool details = report == "details";
        const std::string query =
            (details ? "type=1&TBIDCollection=-1" : "type=" + report + "&IDCollection=-1") +
            "&MAX_LINES=250&" + range;
        ASSERT_EQ(details ? Run<CReportTicketBoxDetails>(query) : Run<CReportTicketCountSum>(query),
                  "")
            << query;
        const Strings rows = details ? RowTexts({"TicketBox", "Owner", "Open", "Closed", "Total"})
                                     : RowTexts({"Name", "Open", "Closed", "Total"});
        for (const std::string& row : rows) {
            std::vector<std::string> fields;
            for (size_t at = 0;; ++at) {
                const size_t bar = row.find('|', at);
                fields.push_back(row.substr(at, bar - at));
                if (bar == std::string::npos) break;
                at = bar;
            }
            const size_t n = fields.size();
            std::array<int, 3>& line = into[details ? fields[0] + "/" + fields[1] : fields[0]];
            for (int i = 0; i < 3; ++i) line[i] += std::stoi(fields[n - 3 + i]);
        }
    };
    const struct {
        const char* what;
        const char* sql;  // empty: the purge of ticket 103
    } writes[] = {
        {"as made", "UPDATE Tickets SET Subject = Subject WHERE TicketID = 101"},
        {"moved", "UPDATE Tickets SET TicketBoxID = 8, OwnerID = 3 WHERE TicketID = 102"},
        {"recategorised and closed",
         "UPDATE Tickets SET TicketCategoryID = 2, TicketStateID = 1 WHERE TicketID = 110"},
        {"trashed", "UPDATE Tickets SET IsDeleted = 1 WHERE TicketID = 104"},
        {"restored", "UPDATE Tickets SET IsDeleted = 0 WHERE TicketID = 109"},
        {"merged into another",
         "UPDATE Tickets SET TicketStateID = 5, IsDeleted = 1, LockedBy = 0 WHERE TicketID = 106"},
        {"deleted", "DELETE FROM Tickets WHERE TicketID = 105"},
        {"purged", ""},
    };
    for (const auto& write : writes) {
        if (*write.sql) {
            w->Exec({write.sql});
        } else {
            CORVString ids("103");
            domain::PurgeTickets(ids, w->db.Conn());
        }
        for (const std::string report : {"details", "ticketbox", "ticketcategory", "owner"}) {
            Sums kept;
            Sums counted;
            sums(report, all, kept);
            for (const char* third : thirds) sums(report, third, counted);
            EXPECT_EQ(kept, counted) << report << ", " << write.what;
            EXPECT_FALSE(kept.empty()) << report << ", " << write.what;
        }
    }
}

// The kept counts less the tickets outside the range: each of the three ranges outside is a
// search of the date index, never a walk of every ticket, in the box details and in the count
// summary alike.
TEST_P(TicketCounts, KeptCountsSearchTheDateIndex) {
    const bool sqlite = GetParam() == CTestDb::Kind::SQLite;
    for (const std::string& sample : {kKeptSums.Info().sample, kKeptCounts.Info().sample}) {
        const TranslatedSql sql = CSqlTranslator::TranslateText(
            sqlite ? SqlDialect::SQLite : SqlDialect::PostgreSQL, sample.c_str());
        ASSERT_TRUE(sql.error.empty()) << sql.error;
        // The listed boxes and the range's two ends, in the order of the placeholders.
        const char* values[] = {"7", "8", "7", "8", "'2013-03-01'", "7", "8", "'2013-03-31'",
                                "7", "8"};
        std::string text = sql.main;
        for (const char* value : values) text.replace(text.find('?'), 1, value);
        ASSERT_EQ(text.find('?'), std::string::npos);
        // A few rows make any plan cheap: price out the walk of a whole table.
        if (!sqlite) w->db.ExecRaw("SET enable_seqscan = off");
        CODBCQuery& q = w->db.Query();
        int32_t number = 0;  // SQLite's plan rows: three numbers before the text
        char line[1024] = {};
        SQLLEN length = 0;
        q.Initialize(0, 1);
        if (sqlite)
            for (int i = 0; i < 3; ++i) q.BindCol(number);
        q.BindCol(line, sizeof line, &length);
        q.Execute(((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + text).c_str());
        std::string plan;
        while (q.Fetch() == 0) plan += std::string(line) + "\n";
        q.Initialize();
        if (!sqlite) w->db.ExecRaw("RESET enable_seqscan");
        // Either date index serves: both begin with the state of deletion and the date. The
        // undated tickets are few, and PostgreSQL may find them by the date alone.
        const std::regex searches(
            sqlite ? "SEARCH t USING (COVERING )?INDEX IX_Tickets_\\w+ \\(IsDeleted=\\? AND "
                     "DateCreated[<>=]\\?( AND \\w+=\\?)*\\)"
                   : "Index Cond: \\(\\(isdeleted = 0\\) AND \\(datecreated (<|>|IS NULL)"
                     "|Index Cond: \\(datecreated IS NULL\\)");
        EXPECT_EQ(std::distance(std::sregex_iterator(plan.begin(), plan.end(), searches),
                                std::sregex_iterator()),
                  3)
            << plan;
        EXPECT_EQ(plan.find("Seq Scan on tickets"), std::string::npos) << plan;
    }
}

TEST_P(TicketCounts, CountSummary) {
    struct Case {
        const char* type;
        const char* ids;
        int maxLines;
        Strings rows;
    };
    const Case cases[] = {
        {"owner",
         "-1",
         250,
         {"None|2|0|2|0|0", "Administrator|1|0|1|0|0", "Dana|2|1|3|33|0", "Eli|1|1|2|50|0",
          "Grand Total|6|2|8|25|2"}},
        {"ticketcategory",
         "-1",
         250,
         {"General|4|1|5|20|0", "Hardware|2|1|3|33|0", "Grand Total|6|2|8|25|2"}},
        // The grand total counts the listed groups only.
        {"ticketbox",
         "7,8",
         250,
         {"Billing|3|1|4|25|0", "Sales|2|1|3|33|0", "Grand Total|5|2|7|28|2"}},
        {"ticketbox", "-1", 1, {"<VIP>|1|0|1|0|0", "Grand Total|6|2|8|25|2"}},
        {"ticketbox", "8", 0, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CReportTicketCountSum>(Summary(c.type, c.ids, c.maxLines)), "") << c.type;
        EXPECT_EQ(SummaryRows(), c.rows) << c.type << " " << c.ids << " " << c.maxLines;
    }
    ASSERT_EQ(Run<CReportTicketCountSum>(Summary("owner", "-1")), "");
    ExpectGolden(w->Xml(), "ticketreports/countsum-owners");
    // Dana counts the Hardware tickets of the boxes she may view only: not 106, in Billing.
    Dana();
    ASSERT_EQ(Run<CReportTicketCountSum>(Summary("ticketcategory", "2")), "");
    EXPECT_EQ(SummaryRows(), (Strings{"Hardware|1|1|2|50|0", "Grand Total|1|1|2|50|2"}));
    EXPECT_EQ(Run<CReportTicketCountSum>(Summary("ticketbox", "9")).substr(0, 8), "ORV 1283");
}

TEST_P(TicketCounts, Downloads) {
    EXPECT_EQ(Download<CReportTicketBoxDetails>(Details("7")),
              "TicketBox,Owner,Open,Closed,Total,Percent Closed\r\n"
              "\"Sales\",\"None\",1,0,1,0\r\n\"Sales\",\"Dana\",1,1,2,50\r\n"
              "\"Sales Total\",\"Totals\",2,1,3,33\r\n\"Grand Total\",\"\",2,1,3,33\r\n");
    EXPECT_EQ(Download<CReportTicketBoxDetails>(Details("7", 0)),
              "TicketBox,Owner,Open,Closed,Total,Percent Closed\r\nMax row limit reached\r\n");
    w->Exec({"UPDATE Agents SET Name='Dana \"D\"' WHERE AgentID=2"});
    EXPECT_EQ(Download<CReportTicketCountSum>(Summary("owner", "2")),
              "Owner,Open,Closed,Total,Percent Closed\r\n\"Dana \"\"D\"\"\",2,1,3,33\r\n"
              "\"Grand Total\",2,1,3,33\r\n");
    EXPECT_EQ(
        Download<CReportTicketCountSum>(
            "type=ticketbox&IDCollection=7&MAX_LINES=5&START_DATE=1,1,2012&END_DATE=1,2,2012"),
        "TicketBox,Open,Closed,Total,Percent Closed\r\nNo results returned\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, TicketCounts, REPORT_DB_KINDS);

}  // namespace
