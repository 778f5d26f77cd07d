// Building the page registry from a table of rows and the classes the areas register.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extension/PageClasses.h"
#include "foundation/Exceptions.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageMap.h"

namespace {

std::unique_ptr<CXMLDataClass> MakeAlpha(CISAPIData*) {
    return nullptr;
}
std::unique_ptr<CXMLDataClass> MakeBeta(CISAPIData*) {
    return nullptr;
}

const PageClass kTicketClasses[] = {{"CAlpha", MakeAlpha}};
const PageClass kReportClasses[] = {{"CBeta", MakeBeta}};

PageRow Row(const char* key, const char* pageClass, PageArea area) {
    return {{key, pageClass, area, kOutputXSL, "x.orv"}, {.title = "Title", .get = kReads}};
}

TEST(PageMap, RowsTakeTheFactoryOfTheClassTheirAreaRegisters) {
    CPageMap pages;
    pages.RegisterClasses(PageArea::Tickets, kTicketClasses);
    pages.RegisterClasses(PageArea::Reports, kReportClasses);
    const PageRow rows[] = {
        Row("alpha", "CAlpha", PageArea::Tickets), Row("alpha2", "CAlpha", PageArea::Tickets),
        Row("beta", "CBeta", PageArea::Reports), Row("frame", nullptr, PageArea::None)};
    pages.Build(rows);

    PageEntry_t entry;
    ASSERT_TRUE(pages.Find("/app/Alpha2.orv", entry));
    EXPECT_EQ(entry.factory, &MakeAlpha);
    ASSERT_TRUE(pages.Find("beta", entry));
    EXPECT_EQ(entry.factory, &MakeBeta);
    PageEntry_t frame;
    ASSERT_TRUE(pages.Find("frame", frame));
    EXPECT_EQ(frame.factory, nullptr);
    EXPECT_EQ(frame.path, "x.orv");
}

// A row tells its page which of the class's pages it is; a row that says so gives a key spelled
// in other letters' case another page, while every spelling finds the row.
TEST(PageMap, RowsGiveTheirVariantByHowTheKeyIsSpelled) {
    enum class Kind : unsigned char { List, Edit, Overview };
    CPageMap pages;
    pages.RegisterClasses(PageArea::Tickets, kTicketClasses);
    pages.RegisterClasses(PageArea::Reports, kReportClasses);
    PageRow one = Row("alphaOne", "CAlpha", PageArea::Tickets);
    one.details.variant = Kind::Edit;
    one.details.otherCase = Kind::Overview;
    PageRow list = Row("alpha", "CAlpha", PageArea::Tickets);
    PageRow edit = Row("beta", "CBeta", PageArea::Reports);
    edit.details.variant = Kind::Edit;
    pages.Build(std::vector<PageRow>{one, list, edit});

    const struct {
        const char* name;
        Kind variant;
    } cases[] = {
        {"alphaOne", Kind::Edit},
        {"/app/alphaOne.orv.bak", Kind::Edit},
        {"/app/ALPHAONE.orv", Kind::Overview},
        {"alphaone", Kind::Overview},
        {"ALPHA", Kind::List},
        {"/x/Beta.orv", Kind::Edit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageEntry_t entry;
        ASSERT_TRUE(pages.Find(c.name, entry));
        EXPECT_EQ(entry.variant, PageVariant(c.variant));
    }
}

// A table and the registered classes that disagree stop the start-up with a message that names
// the row's key and class, or the class left over.
TEST(PageMap, RefusesATableThatDisagreesWithTheRegisteredClasses) {
    struct Case {
        const char* what;
        PageRow bad;
        std::vector<std::string> named;
    } cases[] = {
        {"a class registered by another area",
         Row("beta", "CBeta", PageArea::Tickets),
         {"\"beta\"", "CBeta", "Tickets"}},
        {"a class no area registers",
         Row("gamma", "CGamma", PageArea::Reports),
         {"\"gamma\"", "CGamma"}},
        {"a class without an area",
         Row("delta", "CAlpha", PageArea::None),
         {"\"delta\"", "CAlpha"}},
        {"an area without a class",
         Row("frame", nullptr, PageArea::Reports),
         {"\"frame\"", "Reports"}},
        {"an output type that is none of the four",
         {{"epsilon", "CAlpha", PageArea::Tickets, kOutputNothing, "x.orv"}, {.get = kReads}},
         {"\"epsilon\"", "output type 5"}},
        // The row is good; CBeta is then served by no row.
        {"a registered class that serves no row",
         Row("alpha2", "CAlpha", PageArea::Tickets),
         {"CBeta", "Reports", "serves no row"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPageMap pages;
        pages.RegisterClasses(PageArea::Tickets, kTicketClasses);
        pages.RegisterClasses(PageArea::Reports, kReportClasses);
        const PageRow rows[] = {Row("alpha", "CAlpha", PageArea::Tickets), c.bad};
        try {
            pages.Build(rows);
            ADD_FAILURE() << "the table was accepted";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.Code(), kErrInvalid);
            for (const std::string& name : c.named)
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos)
                    << e.what() << " does not name " << name;
        }
    }
}

// What the worker does before a page runs is its row's to say, and a row's rule holds for the
// longer names that begin with its key: the longest such key decides, also when its own row sets
// nothing ("dbmaintenance" is no status page although "dbmaintenanceresults" begins with it).
TEST(PageMap, TheWorkersRuleIsThatOfTheLongestKeyTheNameBeginsWith) {
    CPageMap pages;
    RegisterPages(pages);
    using enum DuringMaintenance;
    const struct {
        const char* name;
        DuringMaintenance maintenance;
        bool keepAlive, keepsContactEmail;
    } cases[] = {
        {"sessiontickler", Page, true, false},
        {"/app/SessionTicklerNow.orv", Page, true, false},
        {"dbmaintenanceresults", PageWithoutConnecting, false, false},
        {"DBMaintenanceResultsX", PageWithoutConnecting, false, false},
        {"dbmaintenance", Notice, false, false},
        {"logout", Page, false, false},
        {"logouts", Page, false, false},
        {"contact", Notice, false, true},
        {"contactsearchresults", Notice, false, true},
        {"ContactCard", Notice, false, true},
        {"ticketlist", Notice, false, false},
        {"nosuchpage", Notice, false, false},
        {"", Notice, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkerRule rule = pages.RuleFor(c.name);
        EXPECT_EQ(rule.maintenance, c.maintenance);
        EXPECT_EQ(rule.keepAlive, c.keepAlive);
        EXPECT_EQ(rule.keepsContactEmail, c.keepsContactEmail);
    }
}

}  // namespace
