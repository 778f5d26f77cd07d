// The standard-response distribution page on both databases: which responses count by category
// and by author, the unassigned and zero rows, hidden authors, rights, and the CSV form.
#include "domain/AccessLevels.h"
#include "pages/reports/ReportStdResp.h"
#include "tests/reports/ReportsFixture.h"

namespace {

using Strings = std::vector<std::string>;

class StdRespPage : public ReportPages {
protected:
    void SetUp() override {
        ReportPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w->Exec({
            "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (1,'Drafts')",
            "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
            "(2,'Billing \"fees\"')",
            "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
            "(3,'Apology')",
            "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (4,'Zeta')",
            // Dana may view standard responses and agents on default rights; Eli neither.
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,5)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,1)",
        });
        // category, author, approved, deleted
        Response(2, 2, 1, 0);
        Response(2, 2, 1, 0);
        Response(2, 3, 0, 0);  // unapproved: counts by author only
        Response(3, 3, 1, 1);  // deleted: counts by author only
        Response(1, 2, 1, 0);
        Response(0, 1, 1, 0);
        Response(3, 77, 1, 0);  // author no longer an agent
        domain::CAccessLevels::Instance().Clear();
    }

    void Response(int category, int agent, int approved, int deleted) {
        w->db.Exec(("INSERT INTO StandardResponses (Subject,StdResponseCatID,AgentID,IsApproved,"
                    "IsDeleted) VALUES ('s'," +
                    std::to_string(category) + "," + std::to_string(agent) + "," +
                    std::to_string(approved) + "," + std::to_string(deleted) + ")")
                       .c_str());
    }

    Strings Rows() const {
        Strings out;
        const Strings cells = Texts("Cell");
        for (size_t i = 0; i + 2 < cells.size(); i += 3)
            out.push_back(cells[i] + "=" + cells[i + 1] + "=" + cells[i + 2]);
        return out;
    }
};

TEST_P(StdRespPage, RowsByCategoryAndAuthor) {
    struct Case {
        int agent;  // 1 administrator, 2 Dana, 3 Eli
        const char* query;
        Strings rows;
    };
    const Case cases[] = {
        // Uncategorized first, then Drafts, then the others by name.
        {1,
         "type=category&graph_type=pie",
         {"Drafts=1=25.00", "Apology=1=25.00", "Billing \"fees\"=2=50.00"}},
        {1,
         "type=category&graph_type=pie&uncategorized=on&include_zero=on",
         {"Uncategorized=1=20.00", "Drafts=1=20.00", "Apology=1=20.00", "Billing \"fees\"=2=40.00",
          "Zeta=0=0.00"}},
        {1, "graph_type=bar", {"Administrator=1=16.67", "Dana=3=50.00", "Eli=2=33.33"}},
        {1,
         "graph_type=bar&uncategorized=on",
         {"Routing Engine=1=14.29", "Administrator=1=14.29", "Dana=3=42.86", "Eli=2=28.57"}},
        // Eli uses his own rights, which Dana lacks: his responses neither show nor count.
        {2, "graph_type=bar&include_zero=on", {"Administrator=1=25.00", "Dana=3=75.00"}},
        // Eli has no view rights on standard responses: headings only.
        {3, "type=category&graph_type=pie&include_zero=on", {}},
        {1, "type=category", {}},
    };
    for (const Case& c : cases) {
        w->As(c.agent, c.agent == 1,
              c.agent == 1   ? "Administrator"
              : c.agent == 2 ? "Dana"
                             : "Eli");
        ASSERT_EQ(Run<CReportStdResp>(c.query), "") << c.query;
        EXPECT_EQ(Rows(), c.rows) << c.query;
    }
    Admin();
    ASSERT_EQ(Run<CReportStdResp>("type=category&graph_type=pie&uncategorized=on"), "");
    ExpectGolden(w->Xml(), "reports2/stdresp-category");
}

TEST_P(StdRespPage, Download) {
    Admin();
    EXPECT_EQ(Download<CReportStdResp>("type=category&graph_type=pie"),
              "\"Category\",\"Responses\",\"Percentage\"\r\n\"Drafts\",\"1\",\"25.00\"\r\n"
              "\"Apology\",\"1\",\"25.00\"\r\n\"Billing \"\"fees\"\"\",\"2\",\"50.00\"\r\n");
    w->db.Exec("DELETE FROM StandardResponses");
    EXPECT_EQ(Download<CReportStdResp>("graph_type=pie"),
              "\"Author\",\"Responses\",\"Percentage\"\r\nNo results returned\r\n");
    EXPECT_EQ(FilesLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, StdRespPage, REPORT_DB_KINDS);

}  // namespace
