// The category pages of standard responses: listing, the name form, unique names, the built-in
// categories and deleting with the responses deleted or kept.
#include "pages/messages/StdRespCategories.h"
#include "tests/stdresp/StdRespFixture.h"

namespace {

// Drives the category pages through Run and checks the result text, the page's XML and the rows
// left in the database. Save and Delete wrap the two posts that change data; both return an empty
// string on success and text starting with "ORV" and a code on refusal. The tests also use
// categories they do not insert, such as 10 and 11, and switch the acting agent with w->As, which
// holds for the calls that follow.
class StdRespCategoriesTest : public StdRespPages {
protected:
    // The id travels in the query and the name in the posted form; id 0 creates a category,
    // another id renames that one.
    std::string Save(int id, const std::string& name) {
        return Run<CStdRespCategories>("/editstdrespcategory.orv", "selectId=" + std::to_string(id),
                                       "<Action>update</Action><name>" + name + "</name>");
    }
    // Only the option "delete" marks the category's responses as deleted; the category itself goes
    // either way.
    std::string Delete(int id, const std::string& opt) {
        return Run<CStdRespCategories>("/stdrespcategories.orv", "",
                                       "<Action>delete</Action><selectId>" + std::to_string(id) +
                                           "</selectId><opt>" + opt + "</opt>");
    }
};

TEST_P(StdRespCategoriesTest, ListAndForm) {
    // A name with tags and quotes shows how the list and the form write characters that are
    // special in XML.
    w->Exec(
        {"INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
         "(12,'<b>Odd \"one\"</b>')"});
    w->As(2, false, "Dana");
    ASSERT_EQ(Run<CStdRespCategories>("/stdrespcategories.orv", ""), "");
    ExpectGolden(w->Xml(), "stdresp/stdrespcategories-list");
    ASSERT_EQ(Run<CStdRespCategories>("/editstdrespcategory.orv", "selectId=12"), "");
    ExpectGolden(w->Xml(), "stdresp/editstdrespcategory-show");
    ASSERT_EQ(Run<CStdRespCategories>("/editstdrespcategory.orv", "selectId=0"), "");
    // Id 0 opens the form for a new category, with both name attributes empty, whereas the unknown
    // id 99 is an error.
    EXPECT_TRUE(Has("name=\"\" nameRaw=\"\"")) << w->Xml();
    EXPECT_EQ(Run<CStdRespCategories>("/editstdrespcategory.orv", "selectId=99"),
              "ORV 771: " + std::string(CORVString(5u).c_str()));
    // The frame page only checks the view right and writes nothing.
    ASSERT_EQ(Run<CStdRespCategories>("/standardresponses.orv", ""), "");
    EXPECT_FALSE(Has("stdrespcategory")) << w->Xml();
    w->As(9, false, "Nobody");
    EXPECT_EQ(Run<CStdRespCategories>("/standardresponses.orv", "").substr(0, 8), "ORV 1283");
}

TEST_P(StdRespCategoriesTest, SaveKeepsNamesUnique) {
    ASSERT_EQ(Save(0, "Returns"), "");
    EXPECT_EQ(Text("SELECT CategoryName FROM StdResponseCategories WHERE CategoryName='Returns'"),
              "Returns");
    // The cache is reloaded at once: the next list in this process already holds it.
    ASSERT_EQ(Run<CStdRespCategories>("/liststdrespcategories.orv", ""), "");
    EXPECT_TRUE(Has("<name>Returns</name>")) << w->Xml();

    // "Sales" is taken, so both a new category and a rename of category 10 are refused; after that
    // 10 still has its old name, which the next save posts back.
    EXPECT_EQ(Save(0, "Sales"), "ORV 1540: The standard response category name must be unique.");
    EXPECT_EQ(Save(10, "Sales"), "ORV 1540: The standard response category name must be unique.");
    EXPECT_EQ(Save(10, "Refunds"), "");  // its own name
    EXPECT_EQ(Save(10, "Money back"), "");
    EXPECT_EQ(Text("SELECT CategoryName FROM StdResponseCategories WHERE StdResponseCatID=10"),
              "Money back");
    const std::string missing = "ORV 771: " + std::string(CORVString(5u).c_str());
    // Category 1 cannot be renamed and answers just as the nonexistent 77 does.
    EXPECT_EQ(Save(1, "Drafts2"), missing);
    EXPECT_EQ(Save(77, "Nowhere"), missing);

    w->As(2, false, "Dana");  // view rights only
    EXPECT_EQ(Save(0, "Mine").substr(0, 8), "ORV 1283");
}

// Response 100 is in category 10 and response 101 in category 11, so each way of deleting has its
// own response to check.
TEST_P(StdRespCategoriesTest, DeleteDeletesOrKeepsTheResponses) {
    AddResponse(100, 10, "Refund policy", "We refund.");
    AddResponse(101, 11, "Sales hours", "Nine to five.");
    ASSERT_EQ(Delete(10, "delete"), "");
    // The response's row stays: it is flagged, given a deletion time and moved to category 0,
    // while the category's row is really removed.
    EXPECT_EQ(Text("SELECT IsDeleted FROM StandardResponses WHERE StandardResponseID=100"), "1");
    EXPECT_EQ(Text("SELECT StdResponseCatID FROM StandardResponses WHERE StandardResponseID=100"),
              "0");
    EXPECT_NE(Text("SELECT DeletedTime FROM StandardResponses WHERE StandardResponseID=100"),
              "<none>");
    EXPECT_EQ(Text("SELECT CategoryName FROM StdResponseCategories WHERE StdResponseCatID=10"),
              "<none>");

    // Any other option, an empty one too, keeps the responses live in "Uncategorized".
    ASSERT_EQ(Delete(11, ""), "");
    EXPECT_EQ(Text("SELECT IsDeleted FROM StandardResponses WHERE StandardResponseID=101"), "0");
    EXPECT_EQ(Text("SELECT StdResponseCatID FROM StandardResponses WHERE StandardResponseID=101"),
              "0");

    const std::string missing = "ORV 771: " + std::string(CORVString(5u).c_str());
    // Id 0 is where responses without a category are kept, and by now 100 and 101 are both there;
    // it cannot be deleted as if it were a category.
    for (int id : {0, 1, 77}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Delete(id, "delete"), missing);
    }
    // A category that is gone changes no response.
    AddResponse(102, 12, "Orphan", "x");
    // No category 12 exists in this test, only a response that refers to it.
    EXPECT_EQ(Delete(12, "delete"), missing);
    EXPECT_EQ(Text("SELECT StdResponseCatID FROM StandardResponses WHERE StandardResponseID=102"),
              "12");

    w->As(3, false, "Eli");  // level 3 is not enough
    // The category is inserted first so that the id exists and the refusal is about rights, not a
    // missing row.
    w->Exec(
        {"INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
         "(13,'Other')"});
    EXPECT_EQ(Delete(13, "delete").substr(0, 8), "ORV 1283");
}

INSTANTIATE_TEST_SUITE_P(Db, StdRespCategoriesTest, STDRESP_DB_KINDS);

}  // namespace
