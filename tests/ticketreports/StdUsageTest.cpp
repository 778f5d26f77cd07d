// The standard-response usage report on both databases: uses in the range, automatic replies,
// unused responses, the category column and the CSV form.
#include "pages/reports/ReportStdUsage.h"
#include "tests/ticketreports/TicketReportsFixture.h"

namespace {

// Seeds response categories, standard responses and dated uses, runs the usage report and compares
// rows, shares, titles and CSV. SetUp writes the same data before each test, the test runs the
// page with a query, and UsageRows turns the flat cells of the last page document into one string
// per row. The number of columns depends on the query, so rows are cut by the columns the page
// itself declares. The expected counts follow from the seven uses inserted in SetUp.
class StdUsage : public ReportPages {
protected:
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        try {
            // The quotes and angle brackets in the names serve the escaping checks on cells and
            // CSV. Response 3 gets no use, so it appears only when unused responses are asked for.
            w->Exec({
                "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
                "(1,'Drafts')",
                "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
                "(2,'Billing \"fees\"')",
                "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
                "(3,'Apology')",
                "INSERT INTO StandardResponses "
                "(StandardResponseID,Subject,StdResponseCatID,AgentID,"
                "IsApproved,IsDeleted) VALUES (1,'Refund \"policy\"',2,1,1,0)",
                "INSERT INTO StandardResponses "
                "(StandardResponseID,Subject,StdResponseCatID,AgentID,"
                "IsApproved,IsDeleted) VALUES (2,'Sorry <again>',3,1,1,0)",
                "INSERT INTO StandardResponses "
                "(StandardResponseID,Subject,StdResponseCatID,AgentID,"
                "IsApproved,IsDeleted) VALUES (3,'Unused',3,1,1,0)",
                "INSERT INTO StandardResponses "
                "(StandardResponseID,Subject,StdResponseCatID,AgentID,"
                "IsApproved,IsDeleted) VALUES (4,'Draft',1,1,1,0)",
            });
            // response, agent (0: automatic reply), date
            for (auto [response, agent, date] : {std::tuple{1, 2, "2013-03-02"},
                                                 {1, 2, "2013-03-03"},
                                                 {1, 3, "2013-03-04"},
                                                 {1, 0, "2013-03-05"},
                                                 {2, 3, "2013-03-06"},
                                                 {4, 2, "2013-03-31 23:00:00"},
                                                 {2, 2, "2013-04-01"}})
                w->db.Exec(("INSERT INTO StandardResponseUsage (StandardResponseID,AgentID,"
                            "DateUsed) VALUES (" +
                            std::to_string(response) + "," + std::to_string(agent) + ",'" + date +
                            "')")
                               .c_str());
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }

    // Cells come as one flat list: with 4 columns, 12 cells give 3 rows, the first from cells 0 to
    // 3. An incomplete last row would be dropped.
    Strings UsageRows() const {
        Strings out;
        const Strings cells = Texts("Cell");
        const size_t width = Texts("Column").size();
        // With no columns the step would be 0 and the loop endless, so width is tested first.
        for (size_t i = 0; width && i + width <= cells.size(); i += width) {
            std::string line;
            for (size_t k = 0; k < width; ++k) line += (k ? "|" : "") + cells[i + k];
            out.push_back(XmlUnescaped(line));
        }
        return out;
    }
    // The leading & lets it follow a query. The end day counts in full: the use at 23:00 on 31
    // March is in, the one dated 1 April is out.
    static constexpr const char* kMarch = "&START_DATE=3,1,2013&END_DATE=3,31,2013";
};

TEST_P(StdUsage, UsesAndShares) {
    struct Case {
        const char* query;
        Strings rows;
    };
    // Agents made five uses in March, three of them of response 1, giving 60.00; include_auto adds
    // the automatic one, so 4 of 6 gives 66.67. A single category takes its own total as 100 and
    // drops the category column. The flags work by being present: include_auto has no value, and
    // include_zero=0 still adds the unused response.
    const Case cases[] = {
        {"STDCAT=-1",
         {"Refund \"policy\"|3|60.00|Billing \"fees\"", "Sorry <again>|1|20.00|Apology",
          "Draft|1|20.00|Drafts"}},
        {"STDCAT=-1&include_auto=",
         {"Refund \"policy\"|4|66.67|Billing \"fees\"", "Sorry <again>|1|16.67|Apology",
          "Draft|1|16.67|Drafts"}},
        // Every response of the category, the unused ones last with 0.
        {"STDCAT=3&include_zero=0", {"Sorry <again>|1|100.00", "Unused|0|0.00"}},
        {"STDCAT=1", {"Draft|1|100.00"}},
        {"STDCAT=0&include_zero=on", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run<CReportStdUsage>(std::string(c.query) + kMarch), "") << c.query;
        EXPECT_EQ(UsageRows(), c.rows) << c.query;
    }
    ASSERT_EQ(Run<CReportStdUsage>(std::string("STDCAT=3&include_zero=0") + kMarch), "");
    EXPECT_EQ(Texts("SubTitle"), Strings{"Apology [3/1/2013 - 3/31/2013]"});
    ASSERT_EQ(Run<CReportStdUsage>(std::string("STDCAT=-1") + kMarch), "");
    ExpectGolden(w->Xml(), "ticketreports/stdusage-all");
    // Without a category only the form, with the title after it.
    ASSERT_EQ(Run<CReportStdUsage>(""), "");
    EXPECT_EQ(Texts("Results"), Strings{});
    EXPECT_LT(w->Xml().find("REPORT_OPTIONS"), w->Xml().find("<Title>"));
}

TEST_P(StdUsage, Download) {
    // Each field is quoted with inner quotes doubled, and <again> stays as typed because the file
    // is not XML.
    EXPECT_EQ(Download<CReportStdUsage>(std::string("STDCAT=-1") + kMarch),
              "\"Standard Response\",\"Times Used\",\"Percentage\",\"Category\"\r\n"
              "\"Refund \"\"policy\"\"\",\"3\",\"60.00\",\"Billing \"\"fees\"\"\"\r\n"
              "\"Sorry <again>\",\"1\",\"20.00\",\"Apology\"\r\n"
              "\"Draft\",\"1\",\"20.00\",\"Drafts\"\r\n");
    // No use falls in these two days, and a single category has no fourth column, so three names
    // and the unquoted notice remain.
    EXPECT_EQ(Download<CReportStdUsage>("STDCAT=2&START_DATE=1,1,2012&END_DATE=1,2,2012"),
              "\"Standard Response\",\"Times Used\",\"Percentage\"\r\nNo results returned\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, StdUsage, REPORT_DB_KINDS);

}  // namespace
