// The processing-rule pages: the editor (new rule, insert, update with match-text
// reconciliation, refusals, hit-count reset) and the list (sort, delete with renumbering,
// reorder).
#include <regex>

#include "pages/routing/ProcessingRules.h"
#include "tests/routing/RoutingFixture.h"
#include "tests/support/Golden.h"

namespace {

// Builds a form that the editor accepts as an insert: no match texts, and both maximum ids 0. Each
// call returns a fresh object, so a test can change or remove single fields without touching what
// the next call gets.
FormFields RuleForm(const std::string& action = "insert") {
    return {{"Action", action},         {"RuleDescrip", "Tag invoices"},
            {"RuleEnabled", "1"},       {"PrePost", "1"},
            {"ActionType", "3"},        {"ActionID", "1"},
            {"DBMatchTextMaxID", "0"},  {"MatchTextMaxID", "0"},
            {"MatchTextCollection", ""}};
}

// Adds the three numbered fields that describe one match text; id 3 gives MatchText3,
// MatchLocation3 and IsRegEX3. The form is changed in place. The caller must also list the id in
// MatchTextCollection, since this helper leaves that field alone.
FormFields& AddText(FormFields& form, int id, const std::string& text, int location, int regex) {
    const std::string n = std::to_string(id);
    return form.Set("MatchText" + n, text)
        .Set("MatchLocation" + n, std::to_string(location))
        .Set("IsRegEX" + n, std::to_string(regex));
}

class ProcessingRulePages : public RulePagesTest {
protected:
    // With the default query an empty form is still sent as an XML post, because Run then supplies
    // an empty body. Pass another query, such as "ID=5" with an empty form, to show a rule
    // instead.
    std::string Post(const FormFields& form, const std::string& query = "POSTXML=1") {
        return Run<CProcessingRules>("/processingrule.orv", query, form);
    }
    std::string List(const std::string& query = "", const FormFields& form = {}) {
        return Run<CProcessingRules>("/processingrules.orv", query, form);
    }
    // The name goes into the SQL as it is, so it must hold no apostrophe, and it should belong to
    // one rule only.
    int IdOf(const std::string& name) {
        return Count("SELECT ProcessingRuleID FROM ProcessingRules WHERE RuleDescrip='" + name +
                     "'");
    }
    // Reads the XML of the last page served, so a successful List call has to come first. The ids
    // keep their document order, which is what the sort and reorder checks compare.
    std::vector<int> ListedIds() {
        std::vector<int> ids;
        // Kept in a named variable because the regex iterator refers into the string while the
        // loop runs; a temporary would already be gone.
        const std::string xml = Xml();
        std::regex pattern("<ProcessingRule ID=\"(\\d+)\"");
        for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it)
            ids.push_back(std::stoi((*it)[1]));
        return ids;
    }
    // "One" (order 0, 3 hits), "Two" (order 1, 8 hits), "Three" (order 2, 5 hits).
    void SeedThree() {
        const char* names[] = {"One", "Two", "Three"};
        const int hits[] = {3, 8, 5};
        for (int i = 0; i < 3; ++i) {
            // Each rule gets one plain match text, posted under id 0 and holding the rule's own
            // name.
            FormFields form =
                RuleForm().Set("RuleDescrip", names[i]).Set("MatchTextCollection", "0");
            // A failing ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(Post(AddText(form, 0, names[i], 2, 0)), "");
            // Insert numbers the first rule of an empty table 1, so the order starting at 0 and
            // the hit counts are written straight to the table.
            w->Exec({("UPDATE ProcessingRules SET OrderIndex=" + std::to_string(i) + ",HitCount=" +
                      std::to_string(hits[i]) + " WHERE RuleDescrip='" + names[i] + "'")
                         .c_str()});
        }
        // The three inserts have sent notices of their own; dropping them lets a test compare the
        // list with just what it causes itself.
        engine->notices.clear();
    }
};

TEST_P(ProcessingRulePages, NewRuleAndStoredRule) {
    // Neither an id nor an action: the editor shows an empty rule and sets its own title.
    ASSERT_EQ(Post({}, ""), "");
    EXPECT_EQ(entry.title, "New Processing Rule");
    ExpectGolden(Xml(), "routing/processingrule-new");

    // PrePost is posted as 2 on purpose, to show below that the column keeps it as 1.
    FormFields form = RuleForm().Set("MatchTextCollection", "3,8").Set("PrePost", "2");
    AddText(form, 3, "invoice <no>", 1, 0);
    AddText(form, 8, "^INV-\\d+", 4, 1);
    ASSERT_EQ(Post(form), "");
    // Comparing the whole vector also proves that the insert sends exactly one notice.
    EXPECT_EQ(engine->notices, std::vector<int>{7});
    EXPECT_TRUE(w->cache.IsDirty());
    const int rule = IdOf("Tag invoices");
    EXPECT_EQ(Count("SELECT OrderIndex FROM ProcessingRules"), 1) << "first rule of an empty table";
    EXPECT_EQ(Count("SELECT PrePost FROM ProcessingRules"), 1) << "a bit stores 0 or 1";
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM MatchTextP WHERE ProcessingRuleID=" + std::to_string(rule)), 2);

    ASSERT_EQ(Post({}, "ID=" + std::to_string(rule)), "");
    // Call puts this title into the entry before each request, so finding it again means the page
    // left it alone for a stored rule.
    EXPECT_EQ(entry.title, "registry title");
    // The database hands out the match text ids, so they are blanked before comparing with a
    // golden file shared by both backends.
    std::string xml =
        std::regex_replace(Xml(), std::regex("<MatchText ID=\"\\d+\""), "<MatchText ID=\"\"");
    xml = std::regex_replace(xml, std::regex("MatchTextMaxID=\"\\d+\""), "MatchTextMaxID=\"\"");
    ExpectGolden(xml, "routing/processingrule-stored");

    ASSERT_EQ(List(), "");
    EXPECT_TRUE(Has(Xml(), "OrderIndex=\"2\"")) << "stored 1, listed one higher";
}

TEST_P(ProcessingRulePages, UpdateReconcilesMatchTexts) {
    FormFields form = RuleForm().Set("MatchTextCollection", "0,1,2");
    AddText(form, 0, "keep", 0, 0);
    AddText(form, 1, "change", 1, 0);
    AddText(form, 2, "drop", 2, 0);
    ASSERT_EQ(Post(form), "");
    const int rule = IdOf("Tag invoices");
    const int keep = Count("SELECT MatchID FROM MatchTextP WHERE MatchText='keep'");
    const int change = Count("SELECT MatchID FROM MatchTextP WHERE MatchText='change'");
    const int drop = Count("SELECT MatchID FROM MatchTextP WHERE MatchText='drop'");
    // The lowest id above the stored ones. Posted ids below it mean stored rows and ids from it on
    // mean new texts: with rows 1, 2 and 3 it is 4.
    const int dbMax = std::max({keep, change, drop}) + 1;
    w->Exec({"UPDATE ProcessingRules SET HitCount=6"});
    engine->notices.clear();

    // The id of "drop" is missing from the collection, which is what makes the update delete that
    // row.
    FormFields update =
        RuleForm("update")
            .Set("RuleDescrip", "Renamed")
            .Set("RuleEnabled", "0")
            .Set("DBMatchTextMaxID", std::to_string(dbMax))
            .Set("MatchTextCollection",
                 std::to_string(keep) + "," + std::to_string(change) + "," + std::to_string(dbMax));
    AddText(update, keep, "keep", 0, 0);
    AddText(update, change, "changed", 3, 1);
    AddText(update, dbMax, "new", 4, 0);
    ASSERT_EQ(Post(update, "POSTXML=1&ID=" + std::to_string(rule)), "");
    EXPECT_EQ(engine->notices, std::vector<int>{7});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ProcessingRules WHERE RuleDescrip='Renamed' AND "
                    "IsEnabled=0 AND HitCount=6 AND OrderIndex=1"),
              1)
        << "order and hit count are not touched";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchTextP"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchTextP WHERE MatchID=" + std::to_string(drop)), 0);
    // The same MatchID as before shows that the row was kept, not deleted and inserted again.
    EXPECT_EQ(Count("SELECT MatchID FROM MatchTextP WHERE MatchText='keep'"), keep);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchTextP WHERE MatchID=" + std::to_string(change) +
                    " AND MatchText='changed' AND MatchLocation=3 AND IsRegEx=1"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchTextP WHERE MatchText='new'"), 1);
}

TEST_P(ProcessingRulePages, RefusalsChangeNothing) {
    // One valid rule is stored first, so the count of 1 further down shows that nothing was added
    // or deleted.
    ASSERT_EQ(Post(RuleForm()), "");
    const std::string id = std::to_string(IdOf("Tag invoices"));
    engine->notices.clear();
    struct Case {
        const char* what;
        std::string result;
        const char* failure;
    };
    // The requests run while this array is being filled, in the order written; the loop afterwards
    // only compares the collected failure texts.
    const Case cases[] = {
        {"empty description", Post(RuleForm().Set("RuleDescrip", "")),
         "ORV 1541: Please specify a description for the processing rule"},
        {"field missing", Post(RuleForm().Remove("ActionID")), "ORV 1537"},
        {"match text field missing", Post(RuleForm().Set("MatchTextCollection", "5")), "ORV 1537"},
        {"update without id", Post(RuleForm("update")), "ORV 771"},
        {"update of a missing rule", Post(RuleForm("update"), "POSTXML=1&ID=99"), "ORV 771"},
        {"reset without id", Post({}, "Action=resetHitCount"), "ORV 771"},
        {"show a missing rule", Post({}, "ID=99"), "ORV 771"},
        {"delete without id", List("Action=delete"), "ORV 771"},
        {"delete a missing rule", List("Action=delete&ID=99"), "ORV 771"},
    };
    for (const Case& c : cases) EXPECT_TRUE(Has(c.result, c.failure)) << c.what;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ProcessingRules"), 1);
    EXPECT_TRUE(engine->notices.empty());

    w->Exec({"UPDATE ProcessingRules SET HitCount=4"});
    // The reset is asked for in the query, and the same response already shows the rule with the
    // count at 0.
    ASSERT_EQ(Post({}, "Action=resetHitCount&ID=" + id), "");
    EXPECT_EQ(Count("SELECT HitCount FROM ProcessingRules"), 0);
    EXPECT_TRUE(Has(Xml(), "HitCount=\"0\""));

    w->As(2, false, "Dana");
    EXPECT_TRUE(Has(List(), "ORV 1283"));
    EXPECT_TRUE(Has(Post({}, ""), "ORV 1283"));
}

TEST_P(ProcessingRulePages, ListSortDeleteAndReorder) {
    SeedThree();
    ASSERT_EQ(List(), "");
    ExpectGolden(Xml(), "routing/processingrules-list");

    struct Case {
        const char* query;
        std::vector<std::string> order;
    };
    // With hits 3, 8 and 5, SortBy=3 descending gives Two, Three, One. SortBy=1 without a
    // direction sorts the descriptions upwards. SortBy=4 gives the stored order even though
    // descending was asked for.
    const Case cases[] = {
        {"Action=sort&SortBy=3&SortAscending=0", {"Two", "Three", "One"}},
        {"Action=sort&SortBy=1", {"One", "Three", "Two"}},
        {"Action=sort&SortBy=4&SortAscending=0", {"One", "Two", "Three"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(List(c.query), "") << c.query;
        std::vector<int> expected;
        for (const std::string& name : c.order) expected.push_back(IdOf(name));
        EXPECT_EQ(ListedIds(), expected) << c.query;
    }

    const int two = IdOf("Two");
    ASSERT_EQ(List("Action=delete&ID=" + std::to_string(two)), "");
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM MatchTextP WHERE ProcessingRuleID=" + std::to_string(two)), 0);
    // "Three" moves from 2 to 1, closing the gap that "Two" left.
    EXPECT_EQ(Count("SELECT OrderIndex FROM ProcessingRules WHERE RuleDescrip='Three'"), 1);
    // Just the delete is in the list: showing and sorting send no notice.
    EXPECT_EQ(engine->notices, std::vector<int>{7});

    // The number in the field name is the new position and the value is the rule id.
    ASSERT_EQ(List("POSTXML=1", FormFields{{"Action", "reorder"},
                                           {"ruleorder0", std::to_string(IdOf("Three"))},
                                           {"ruleorder1", std::to_string(IdOf("One"))}}),
              "");
    // No further List call is needed, as the response to the reorder already shows the new order.
    EXPECT_EQ((std::vector<int>{IdOf("Three"), IdOf("One")}), ListedIds());
    EXPECT_EQ(engine->notices, (std::vector<int>{7, 7}));
}

// The macro supplies both the backends and the function that names them. SetUp skips the
// PostgreSQL runs when no such database is available.
INSTANTIATE_TEST_SUITE_P(Db, ProcessingRulePages, RULE_DB_BACKENDS);

}  // namespace
