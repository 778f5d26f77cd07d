// Paging arithmetic of the list pages: requested page, rows of a page, clamping once the item
// count is known, and the "Page" element.
#include "pages/framework/PagedList.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Run is an empty stub, as the tests call the paging methods directly.
class CListPage : public CPagedList {
public:
    using CPagedList::CPagedList;
    int Run(PageEntry_t&) override { return 0; }
};

TEST(PagedList, PagesRowsAndClamping) {
    // With 25 rows a page, page 3 covers (3-1)*25+1 = 51 to 3*25 = 75. LastRow is not cut to the
    // item count: 60 items still give 75.
    struct Case {
        const char* query;
        int items;  // -1: count not set
        int page, count, first, last;
    } cases[] = {
        {"", -1, 1, 0, 1, 25},
        {"CurrentPage=0", -1, 1, 0, 1, 25},
        {"CurrentPage=-4", -1, 1, 0, 1, 25},
        {"CurrentPage=3", -1, 3, 0, 51, 75},
        {"CurrentPage=4", 0, 1, 1, 1, 25},
        {"CurrentPage=1", 25, 1, 1, 1, 25},
        {"CurrentPage=2", 26, 2, 2, 26, 50},
        {"CurrentPage=1", 50, 1, 2, 1, 25},
        {"CurrentPage=1", 51, 1, 3, 1, 25},
        {"CurrentPage=9", 60, 3, 3, 51, 75},
        {"CurrentPage=2", 60, 2, 3, 26, 50},
        {"CurrentPage=2147483647", 60, 3, 3, 51, 75},
    };
    PageWorld w;
    w.agent.MaxRowsPerPage = 25;
    for (const Case& c : cases) {
        w.Begin("/ticketlist.orv", c.query);
        CListPage list(&w.request);
        // Without a count PageCount stays 0 and only pages below 1 are corrected. With one, page 9
        // of 60 items falls back to 3, and no items still make one page.
        if (c.items >= 0) list.SetItemCount(c.items);
        EXPECT_EQ(list.CurrentPage(), c.page) << c.query << " " << c.items;
        EXPECT_EQ(list.PageCount(), c.count) << c.query << " " << c.items;
        EXPECT_EQ(list.FirstRow(), c.first) << c.query << " " << c.items;
        EXPECT_EQ(list.LastRow(), c.last) << c.query << " " << c.items;
    }
}

TEST(PagedList, RowsPerPageOfTheAgentAndThePageElement) {
    PageWorld w;
    w.agent.MaxRowsPerPage = 10;
    w.Begin("/ticketlist.orv", "CurrentPage=3");
    CListPage list(&w.request);
    // The agent's 10 rows a page apply: (3-1)*10+1 = 21.
    EXPECT_EQ(list.FirstRow(), 21);
    list.SetItemCount(60);
    list.WritePageInfo();
    // 60 items at 10 a page make 6 pages, so page 3 stands.
    EXPECT_NE(w.Xml().find("<Page Current=\"3\" Count=\"6\" OpenItems=\"60\"/>"), std::string::npos)
        << w.Xml();
}

}  // namespace
