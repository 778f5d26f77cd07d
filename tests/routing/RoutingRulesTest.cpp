// The routing-rule pages: the editor (new rule, insert with its lists, refused forms, update
// with list reconciliation and switched-off settings, hit-count reset), the list (names, sort,
// delete with renumbering, reorder) and the unmatched-mail options.
#include <regex>

#include "domain/RulePattern.h"
#include "pages/routing/RoutingRules.h"
#include "tests/routing/RoutingFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/PostedForms.h"

namespace {

// A complete rule form that an insert accepts; tests change single fields.
FormFields RuleForm(const std::string& action = "insert") {
    // The shared fields are copied into a local form, so what a test sets or removes stays in its
    // own copy.
    FormFields form;
    for (const auto& [name, value] : RoutingRuleFields()) form.Set(name, value);
    // Action is set last so that it replaces one that the shared fields may hold. Set returns a
    // reference to the local form, but the return type makes a copy of it, so the caller holds no
    // dangling reference.
    return form.Set("Action", action);
}

// The ID attributes of the elements named tag, in document order.
std::vector<int> Ids(const std::string& xml, const std::string& tag) {
    std::vector<int> ids;
    // The ID attribute has to follow the tag name directly. That keeps the enclosing element out:
    // with tag "RoutingRule", the text "<RoutingRules SortBy=" does not match.
    std::regex pattern("<" + tag + " ID=\"(\\d+)\"");
    for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it)
        ids.push_back(std::stoi((*it)[1]));
    return ids;
}

// One page class serves the editor, the list and the unmatched-mail options; the path passed to
// Run is what differs. The helpers return an empty string on success and the failure as text
// otherwise, so tests compare with "" or search for an error number.
class RoutingRulePages : public RulePagesTest {
protected:
    std::string Post(const FormFields& form, const std::string& query = "POSTXML=1") {
        return Run<CRoutingRules>("/routingrule.orv", query, form);
    }
    // Sends no form and no POSTXML, so the request has an empty body and everything the page needs
    // must be in the query.
    std::string Show(const std::string& query) {
        return Run<CRoutingRules>("/routingrule.orv", query);
    }
    std::string List(const std::string& query = "", const FormFields& form = {}) {
        return Run<CRoutingRules>("/routingrules.orv", query, form);
    }
    // Takes the highest id as the newest rule, so call it right after the insert it is meant for,
    // before another rule is added.
    int LastRule() { return Count("SELECT MAX(RoutingRuleID) FROM RoutingRules"); }
    // Counts the rows that one rule owns in a child table; the table must have a RoutingRuleID
    // column.
    int Rows(const std::string& table, int rule) {
        return Count("SELECT COUNT(*) FROM " + table +
                     " WHERE RoutingRuleID=" + std::to_string(rule));
    }
    // Three rules: "Alpha" (order 0, 5 hits), "Beta" (order 1, 9 hits), "Gamma" (order 2, 1 hit),
    // each with one row in every child table.
    void SeedThreeRules() {
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        const int hits[] = {5, 9, 1};
        for (int i = 0; i < 3; ++i) {
            // TBRouteCollection is a list of pairs, a ticket box followed by its percentage, so
            // "7,100" makes one row. The other collections hold one item each, which gives every
            // child table one row per rule.
            ASSERT_EQ(Post(RuleForm()
                               .Set("RuleDescrip", names[i])
                               .Set("MatchToAddressCollection", "to@x.com")
                               .Set("MatchFromAddressCollection", "from@x.com")
                               .Set("MatchTextCollection", "0")
                               .Set("MatchText0", "hello")
                               .Set("MatchLocation0", "2")
                               .Set("IsRegEX0", "0")
                               .Set("AGRouteCollection", "2")
                               .Set("TBRouteCollection", "7,100")
                               .Set("ForwardToAddressCollection", "fw@x.com")
                               .Set("ForwardCcAddressCollection", "cc@x.com")),
                      "");
            // Order and hits are written directly because the insert picks the order itself,
            // starting at 1. The row is found by its description, so the three names must differ.
            w->Exec({("UPDATE RoutingRules SET OrderIndex=" + std::to_string(i) + ",HitCount=" +
                      std::to_string(hits[i]) + " WHERE RuleDescrip='" + names[i] + "'")
                         .c_str()});
        }
        // Forgets the notices of the three inserts, so that a test sees only those of its own
        // requests.
        engine->notices.clear();
    }
};

TEST_P(RoutingRulePages, NewRuleShowsTheDefaults) {
    // An empty query means no rule id, which the editor answers with the defaults for a new rule.
    ASSERT_EQ(Show(""), "");
    EXPECT_EQ(entry.title, "New Routing Rule");
    ExpectGolden(Xml(), "routing/routingrule-new");
}

TEST_P(RoutingRulePages, InsertStoresTheRuleWithItsListsAndShowsIt) {
    // The rule below refers to this response by its id 5. The quotes in the subject would end an
    // XML attribute early if they were written unescaped.
    w->Exec(
        {"INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
         "StandardResponse,IsApproved,AgentID,IsDeleted,DeletedBy,ModifiedBy,UseKeywords,"
         "Keywords) VALUES (5,'Thanks \"for\" writing',0,'Body',1,1,0,0,0,0,'')"});
    FormFields form = RuleForm();
    form.Set("AutoReplyEnabled", "1")
        .Set("AutoReplyStandardResponseId", "5")
        .Set("AutoReplyEmailAddress", "help@example.com")
        // An empty item ends the list; blanks inside an address are dropped.
        .Set("MatchToAddressCollection", "a@x.com, b @x.com,,c@x.com")
        .Set("MatchFromAddressCollection", "f@y.com")
        .Set("MatchTextCollection", "4,9")
        .Set("MatchText4", "Order <#> ]]> done")
        .Set("MatchLocation4", "1")
        .Set("IsRegEX4", "0")
        .Set("MatchText9", "^inv[0-9]+")
        .Set("MatchLocation9", "3")
        .Set("IsRegEX9", "1")
        // Ids of 0 or less are skipped; an unpaired last ticket box is dropped.
        .Set("AGRouteCollection", "2,0,-1,3")
        .Set("TBRouteCollection", "7,50,8")
        // Forward addresses are kept even while forwarding is off.
        .Set("ForwardToAddressCollection", "t@z.com")
        // Anything but exactly "Agent" names a group, stored negated.
        .Set("AgentOrGroup", "agent")
        .Set("Group", "3")
        .Set("AlertText", "New <sales> mail")
        .Set("chkCreateNewTickets", "1");
    ASSERT_EQ(Post(form), "");
    const int rule = LastRule();
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules"), 1) << "first rule of an empty table";
    // The posted "agent" in lower case is not "Agent", so group 3 is used and stored as -3.
    EXPECT_EQ(Count("SELECT AlertToAgentID FROM RoutingRules"), -3);
    EXPECT_EQ(Rows("MatchToAddresses", rule), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchToAddresses WHERE EmailAddress='b@x.com'"), 1);
    // Of "2,0,-1,3" only agents 2 and 3 remain.
    EXPECT_EQ(Rows("AgentRouting", rule), 2);
    // The pair 7 and 50 makes one row; the 8 after it has no percentage and makes none.
    EXPECT_EQ(Rows("TicketBoxRouting", rule), 1);
    EXPECT_EQ(Rows("ForwardToAddresses", rule), 1);
    EXPECT_EQ(Rows("MatchText", rule), 2);
    // Routing rules announce their changes with kind 0, while the processing-rule pages use 7. The
    // vector also shows that one insert sends one notice, however many child rows it writes.
    EXPECT_EQ(engine->notices, std::vector<int>{0});
    EXPECT_TRUE(w->cache.IsDirty()) << "the cached rule list is marked stale";
    EXPECT_EQ(Xml().find("<RoutingRule"), std::string::npos) << "an insert writes no page XML";

    ASSERT_EQ(Show("ID=" + std::to_string(rule)), "");
    // The page replaces the title just for a new rule; for a stored one the title set by Call
    // remains.
    EXPECT_EQ(entry.title, "registry title");
    // Match text ids are the stored ones: blank them so that both databases compare alike.
    std::string xml =
        std::regex_replace(Xml(), std::regex("<MatchText ID=\"\\d+\""), "<MatchText ID=\"\"");
    // This value depends on the stored ids as well. The pattern is not tied to the start of a
    // name, so it also matches the end of DBMatchTextMaxID and blanks that attribute in the same
    // pass.
    xml = std::regex_replace(xml, std::regex("MatchTextMaxID=\"\\d+\""), "MatchTextMaxID=\"\"");
    ExpectGolden(xml, "routing/routingrule-stored");

    // The next rules go to the end of the list.
    ASSERT_EQ(Post(RuleForm().Set("RuleDescrip", "Second")), "");
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Second'"), 2);
    // Leaves a gap so that the next insert shows which rule is used: one above the highest order
    // gives 7, whereas counting the rules would give 3.
    w->Exec({"UPDATE RoutingRules SET OrderIndex=6 WHERE RuleDescrip='Second'"});
    ASSERT_EQ(Post(RuleForm().Set("RuleDescrip", "Third")), "");
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Third'"), 7);
}

TEST_P(RoutingRulePages, RefusedFormsChangeNothing) {
    // Holds the form rather than the result, so each request is sent inside the loop below and not
    // while the table is built.
    struct Case {
        const char* what;
        FormFields form;
        const char* failure;
    };
    // With "@example.com" added this makes 250 + 12 = 262 characters, 7 more than the column
    // takes, and 262 is the number the message must report.
    const std::string longAddress(250, 'a');
    // Turning on AutoReplyEnabled or ShredEnabled alone ends in ORV 1537, because the fields of
    // that feature are then required. The cases about the sender therefore also set
    // AutoReplyStandardResponseId, to get past that check and reach the address.
    const Case cases[] = {
        {"empty description", RuleForm().Set("RuleDescrip", ""),
         "ORV 1541: Please specify a description for the routing rule"},
        {"auto reply without a sender",
         RuleForm().Set("AutoReplyEnabled", "1").Set("AutoReplyStandardResponseId", "0"),
         "ORV 1541: The email address specified [] is invalid"},
        {"auto reply with a bad sender",
         RuleForm()
             .Set("AutoReplyEnabled", "1")
             .Set("AutoReplyStandardResponseId", "0")
             .Set("AutoReplyEmailAddress", "help@example"),
         "ORV 1541: The email address specified [help@example] is invalid"},
        {"auto reply field missing", RuleForm().Set("AutoReplyEnabled", "1"), "ORV 1537"},
        {"delete option missing", RuleForm().Set("ShredEnabled", "1"), "ORV 1537"},
        {"collection missing", RuleForm().Remove("ForwardCcAddressCollection"), "ORV 1537"},
        {"match text of the collection missing", RuleForm().Set("MatchTextCollection", "2"),
         "ORV 1537"},
        {"address too long for its column",
         RuleForm().Set("MatchFromAddressCollection", longAddress + "@example.com"),
         "ORV 1539: \"E-mail address\" may hold at most 255 characters; 262 were entered."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Has(Post(c.form), c.failure)) << c.what;
    }
    // No rule was stored before the loop, so any row found here would have been left behind by a
    // refused form.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchToAddresses"), 0);
    EXPECT_TRUE(engine->notices.empty());

    // An update takes its rule from the ID in the query. Without one, or with an id that has no
    // rule, it ends in ORV 771.
    EXPECT_TRUE(Has(Post(RuleForm("update")), "ORV 771")) << "update without a rule id";
    EXPECT_TRUE(Has(Post(RuleForm("update"), "POSTXML=1&ID=44"), "ORV 771")) << "no such rule";
    // From here on the requests come from another agent, who is refused on all three paths with
    // ORV 1283.
    w->As(2, false, "Dana");
    EXPECT_TRUE(Has(Show(""), "ORV 1283"));
    EXPECT_TRUE(Has(List(), "ORV 1283"));
    EXPECT_TRUE(Has(Run<CRoutingRules>("/rroptions.orv", ""), "ORV 1283"));
}

// Each typed text of a rule holds its column's width in characters of every width, stored and
// shown again whole (no longer cut at a count of bytes); one character more is refused.
TEST_P(RoutingRulePages, TextsOfEveryScriptAreKeptWholeOrRefused) {
    // For each posted field, the label that the refusal message uses and the greatest number of
    // characters the column takes.
    const struct {
        const char* field;
        const char* label;
        size_t width;
    } fields[] = {
        {"RuleDescrip", "Description", 125},
        {"ForwardFromEmail", "Forwarding address", 125},
        {"ForwardFromName", "Forwarding name", 125},
        {"AutoReplyEmailAddress", "Sender address", 255},
        {"AlertText", "Alert text", 254},
    };
    // Forwarding is switched on with all its fields present, so the forward texts are really
    // stored. The tested field is set last and thereby replaces the empty value given just before,
    // as for ForwardFromEmail.
    auto form = [](const char* field, const std::string& text) {
        return RuleForm()
            .Set("ForwardCopyEnabled", "1")
            .Set("ForwardFromId", "-1")
            .Set("ForwardInTicket", "0")
            .Set("ForwardFromEmail", "")
            .Set("ForwardFromName", "")
            .Set(field, text);
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const std::string text = MixedText(f.width);
        ASSERT_EQ(Post(form(f.field, text)), "");
        // Each round adds a rule of its own. Its id is read before the longer text is posted,
        // although that post is refused and adds nothing.
        const std::string rule = std::to_string(LastRule());
        // The sender address is the one field here whose column has a different name.
        const std::string column =
            std::string(f.field) == "AutoReplyEmailAddress" ? "AutoReplyFrom" : f.field;
        EXPECT_EQ(w->db.Text("SELECT " + column + " FROM RoutingRules WHERE RoutingRuleID=" + rule),
                  text);
        ASSERT_EQ(Show("ID=" + rule), "");
        // The text is searched for unescaped, so this check relies on MixedText giving no
        // character that the page XML would escape.
        EXPECT_NE(Xml().find(text), std::string::npos);
        // The whole message is compared, including the counted length: for a width of 125 it must
        // say that 126 were entered.
        EXPECT_EQ(Post(form(f.field, MixedText(f.width + 1))),
                  "ORV 1539: \"" + std::string(f.label) + "\" may hold at most " +
                      std::to_string(f.width) + " characters; " + std::to_string(f.width + 1) +
                      " were entered.");
    }
}

// A rule's pattern in any script is kept as typed, and what the regular-expression test page
// predicts with it holds for such mail.
TEST_P(RoutingRulePages, APatternInAnyScriptMatchesSuchMail) {
    // Accepts both spellings of the vowel, then needs white space, the euro sign and at least one
    // digit.
    const std::string pattern = "Сч[её]т\\s+€\\d+";
    ASSERT_EQ(Post(RuleForm()
                       .Set("MatchTextCollection", "0")
                       .Set("MatchText0", pattern)
                       .Set("MatchLocation0", "0")
                       .Set("IsRegEX0", "1")),
              "");
    const std::string stored = w->db.Text("SELECT MatchText FROM MatchText WHERE RoutingRuleID=" +
                                          std::to_string(LastRule()));
    // Checked before the matches below, so that they are known to run on exactly the pattern that
    // was typed.
    EXPECT_EQ(stored, pattern);
    EXPECT_TRUE(domain::RegExFound(stored, "Ваш Счёт €100"));
    // Differs from the pattern in three allowed ways: capitals, the plain vowel and two spaces.
    EXPECT_TRUE(domain::RegExFound(stored, "ВАШ СЧЕТ  €7"));
    // Refused by the last part of the pattern, since no digit follows the euro sign.
    EXPECT_FALSE(domain::RegExFound(stored, "Ваш Счёт на €"));
}

TEST_P(RoutingRulePages, UpdateReconcilesListsAndKeepsSwitchedOffSettings) {
    // Starts with auto reply, forwarding and deletion all switched on and their fields filled, so
    // that the update has stored settings to keep or clear.
    ASSERT_EQ(Post(RuleForm()
                       .Set("AutoReplyEnabled", "1")
                       .Set("AutoReplyStandardResponseId", "5")
                       .Set("AutoReplyEmailAddress", "auto@x.com")
                       .Set("ForwardCopyEnabled", "1")
                       .Set("ForwardFromId", "-1")
                       .Set("ForwardInTicket", "0")
                       .Set("ForwardFromEmail", "desk@x.com")
                       .Set("ForwardFromName", "Desk")
                       .Set("ForwardToAddressCollection", "t1@z.com,t2@z.com")
                       .Set("ShredEnabled", "1")
                       .Set("DeleteOptionId", "2")
                       .Set("MatchToAddressCollection", "a@x.com,b@x.com")
                       .Set("MatchTextCollection", "0,1")
                       .Set("MatchText0", "one")
                       .Set("MatchLocation0", "0")
                       .Set("IsRegEX0", "0")
                       .Set("MatchText1", "two")
                       .Set("MatchLocation1", "1")
                       .Set("IsRegEX1", "0")
                       .Set("AGRouteCollection", "2")
                       .Set("TBRouteCollection", "7,50")),
              "");
    const int rule = LastRule();
    const std::string id = std::to_string(rule);
    // The row ids are noted before the update; comparing them later tells a kept row from one that
    // was deleted and inserted again.
    const int bRow = Count("SELECT MatchID FROM MatchToAddresses WHERE EmailAddress='b@x.com'");
    const int one = Count("SELECT MatchID FROM MatchText WHERE MatchText='one'");
    const int two = Count("SELECT MatchID FROM MatchText WHERE MatchText='two'");
    // Both columns get values that the form does not carry. The update must keep the hit count of
    // 4 but set LastOwnerID back to 0.
    w->Exec(
        {("UPDATE RoutingRules SET HitCount=4,LastOwnerID=9 WHERE RoutingRuleID=" + id).c_str()});
    ASSERT_EQ(Show("ID=" + id), "");
    // One above the highest stored text id, so ids 1 and 2 give 3. The editor page has to send the
    // same number, as it is posted back to separate stored texts from new ones.
    const std::string dbMax = std::to_string(std::max(one, two) + 1);
    EXPECT_TRUE(Has(Xml(), "DBMatchTextMaxID=\"" + dbMax + "\""));
    engine->notices.clear();

    // Every switch off; "b" stays, "a" goes, "B" differs in case and is a new row. The stored
    // "two" is changed, "one" is dropped and the id from DBMatchTextMaxID on is a new text.
    FormFields form = RuleForm("update");
    form.Set("RuleDescrip", "Renamed")
        .Set("DBMatchTextMaxID", dbMax)
        .Set("MatchTextMaxID", dbMax)
        .Set("MatchToAddressCollection", "b@x.com,B@x.com,c@x.com")
        .Set("MatchTextCollection", std::to_string(two) + "," + dbMax)
        .Set("MatchText" + std::to_string(two), "two!")
        .Set("MatchLocation" + std::to_string(two), "4")
        .Set("IsRegEX" + std::to_string(two), "1")
        .Set("MatchText" + dbMax, "three")
        .Set("MatchLocation" + dbMax, "2")
        .Set("IsRegEX" + dbMax, "0")
        .Set("AGRouteCollection", "3")
        .Set("TBRouteCollection", "8,20")
        .Set("ForwardToAddressCollection", "other@z.com");
    // The rule is named in the query; the form holds only the new contents.
    ASSERT_EQ(Post(form, "POSTXML=1&ID=" + id), "");
    EXPECT_EQ(engine->notices, std::vector<int>{0});

    const std::string where = " WHERE RoutingRuleID=" + id;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules" + where +
                    " AND RuleDescrip='Renamed' AND "
                    "AutoReplyEnable=0 AND ForwardEnable=0 AND DeleteImmediatelyEnable=0 AND "
                    "HitCount=4 AND LastOwnerID=0 AND OrderIndex=1"),
              1);
    // Settings of switched-off features stay as stored, but for the forward sender's address,
    // name and in-ticket flag, which switching forwarding off clears.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules" + where +
                    " AND AutoReplyWithStdResponse=5 AND AutoReplyFrom='auto@x.com' AND "
                    "DeleteImmediately=2 AND ForwardFromAgent=-1"),
              1);
    // The insert stored ForwardInTicket as 0. Switching forwarding off leaves it at 1, not 0,
    // while the address and the name become empty.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules" + where +
                    " AND ForwardInTicket=1 AND ForwardFromEmail='' AND ForwardFromName=''"),
              1);
    EXPECT_EQ(Rows("ForwardToAddresses", rule), 2);

    EXPECT_EQ(Rows("MatchToAddresses", rule), 3);
    // The unchanged address keeps its row and therefore its id.
    EXPECT_EQ(Count("SELECT MatchID FROM MatchToAddresses WHERE EmailAddress='b@x.com'"), bRow);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchToAddresses WHERE EmailAddress='a@x.com'"), 0);
    EXPECT_EQ(Count("SELECT AgentID FROM AgentRouting" + where), 3);
    EXPECT_EQ(Count("SELECT Percentage FROM TicketBoxRouting" + where + " AND TicketBoxID=8"), 20);
    // Box 7 is gone and box 8 has taken its place, so there is again a single row.
    EXPECT_EQ(Rows("TicketBoxRouting", rule), 1);

    // These are "two!" in its old row and "three" in a new one.
    EXPECT_EQ(Rows("MatchText", rule), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchText WHERE MatchID=" + std::to_string(one)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchText WHERE MatchID=" + std::to_string(two) +
                    " AND MatchText='two!' AND MatchLocation=4 AND IsRegEx=1"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchText WHERE MatchText='three'"), 1);

    // A posted id that is stored but not below DBMatchTextMaxID is a new row; the stored row
    // stays because its id was posted.
    form.Set("DBMatchTextMaxID", std::to_string(two))
        .Set("MatchTextCollection", std::to_string(two))
        .Set("ForwardCopyEnabled", "1")
        .Set("ForwardFromId", "0")
        .Set("ForwardInTicket", "1");
    ASSERT_EQ(Post(form, "POSTXML=1&ID=" + id), "");
    // The form still carries the fields of "two!", which are now inserted as a new row beside the
    // stored one. "three" is no longer in the collection and is deleted, so the count stays at 2
    // although the contents differ.
    EXPECT_EQ(Rows("MatchText", rule), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchText WHERE MatchText='two!'"), 2);
    // Forwarding on again: the sender is the contact and the addresses are reconciled.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules" + where +
                    " AND ForwardFromAgent=0 AND ForwardFromContact=1 AND ForwardFromEmail=''"),
              1);
    EXPECT_EQ(Rows("ForwardToAddresses", rule), 1);
}

TEST_P(RoutingRulePages, ShowingAStoredRule) {
    // A group is stored negated in the column that agents use, so group 7 becomes -7.
    ASSERT_EQ(Post(RuleForm().Set("AgentOrGroup", "Group").Set("Group", "7")), "");
    const std::string id = std::to_string(LastRule());
    EXPECT_EQ(Count("SELECT AlertToAgentID FROM RoutingRules"), -7);
    w->Exec(
        {("UPDATE RoutingRules SET HitCount=12,MatchMethod=3 WHERE RoutingRuleID=" + id).c_str()});

    ASSERT_EQ(Show("ID=" + id), "");
    // The sign is taken off again for display, and it decides which attribute is written:
    // AlertToGroupID appears here and AlertToAgentID must not.
    EXPECT_TRUE(Has(Xml(), "AlertToGroupID=\"7\""));
    EXPECT_EQ(Xml().find("AlertToAgentID="), std::string::npos);
    EXPECT_TRUE(Has(Xml(), "HitCount=\"12\""));
    EXPECT_TRUE(Has(Xml(), "MatchMethod=\"3\""));

    // The hit count is reset first, then the rule is shown.
    ASSERT_EQ(Show("ID=" + id + "&Action=resetHitCount"), "");
    EXPECT_TRUE(Has(Xml(), "HitCount=\"0\""));
    EXPECT_EQ(Count("SELECT HitCount FROM RoutingRules"), 0);
    // A reset needs a rule id; without one it is refused and does not fall back to showing a new
    // rule.
    EXPECT_TRUE(Has(Show("Action=resetHitCount"), "ORV 771")) << "no rule id";
    EXPECT_TRUE(Has(Show("ID=99"), "ORV 771")) << "no such rule";
}

// The rule's texts come back exactly as posted in any script; one too long for its column is
// cut at a character boundary.
TEST_P(RoutingRulePages, TextsKeepEveryCharacter) {
    std::string long_;
    for (int i = 0; i < 70; ++i) long_ += "Ж";  // 140 bytes, 70 of the column's 125 characters
    // Each case names a field, the text posted in it and the text expected in the attribute of the
    // same name.
    const struct {
        const char* field;
        std::string posted, shown;
    } cases[] = {
        {"RuleDescrip", "Счёт €12 — “срочно”", "Счёт €12 — “срочно”"},
        {"AlertText", "Ответ ‘быстро’ €", "Ответ ‘быстро’ €"},
        {"ForwardFromName", "Служба «поддержки»", "Служба «поддержки»"},
        {"RuleDescrip", long_, long_},
    };
    for (const auto& c : cases) {
        // Forwarding is on so that ForwardFromName is stored too. Each round inserts another rule,
        // which LastRule then finds.
        ASSERT_EQ(Post(RuleForm()
                           .Set("ForwardCopyEnabled", "1")
                           .Set("ForwardFromId", "-1")
                           .Set("ForwardInTicket", "1")
                           .Set("ForwardFromEmail", "desk@x.com")
                           .Set(c.field, c.posted)),
                  "");
        ASSERT_EQ(Show("ID=" + std::to_string(LastRule())), "");
        EXPECT_TRUE(Has(Xml(), std::string(c.field) + "=\"" + c.shown + "\"")) << c.field;
    }
}

TEST_P(RoutingRulePages, ListShowsNamesAndSortsForOneRequest) {
    SeedThreeRules();
    ASSERT_EQ(List(), "");
    ExpectGolden(Xml(), "routing/routingrules-list");

    struct Case {
        const char* query;
        std::vector<const char*> order;
    };
    // The hits are 5, 9 and 1, so SortBy=7 gives Beta, Alpha, Gamma downwards and Gamma, Alpha,
    // Beta upwards, which is also the default direction. SortBy=9 leaves the stored order, and so
    // does a query that names a column but lacks Action=sort.
    const Case cases[] = {
        {"Action=sort&SortBy=1&SortAscending=0", {"Gamma", "Beta", "Alpha"}},
        {"Action=sort&SortBy=7&SortAscending=0", {"Beta", "Alpha", "Gamma"}},
        {"Action=sort&SortBy=7", {"Gamma", "Alpha", "Beta"}},
        {"Action=sort&SortBy=9&SortAscending=0", {"Alpha", "Beta", "Gamma"}},
        {"SortBy=1&SortAscending=0", {"Alpha", "Beta", "Gamma"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(List(c.query), "") << c.query;
        std::vector<int> expected;
        for (const char* name : c.order)
            expected.push_back(Count(std::string("SELECT RoutingRuleID FROM RoutingRules WHERE "
                                                 "RuleDescrip='") +
                                     name + "'"));
        EXPECT_EQ(Ids(Xml(), "RoutingRule"), expected) << c.query;
    }
    // Looks at the page of the last case. Its query asked for SortBy=1 descending, yet the page
    // reports the defaults: neither a query without the sort action nor the sorts of earlier
    // requests have an effect.
    EXPECT_TRUE(Has(Xml(), "<RoutingRules SortBy=\"0\" SortAscending=\"1\""));
}

TEST_P(RoutingRulePages, EmptyListAndMissingOptions) {
    // Removes the same parameters that the options page saves, to show that a missing one appears
    // as an empty attribute and does not fail the page.
    w->Exec({"DELETE FROM ServerParameters WHERE ServerParameterID IN (32,33,37,38,46,91,92)"});
    ASSERT_EQ(List(), "");
    EXPECT_TRUE(Ids(Xml(), "RoutingRule").empty());
    EXPECT_TRUE(Has(Xml(), "<Options UseMatchTicketBox=\"\" UseMatchAgentAddress=\"\""));
    EXPECT_TRUE(Has(Xml(), "<RoutingRules SortBy=\"0\" SortAscending=\"1\""));
    ASSERT_EQ(Run<CRoutingRules>("/rroptions.orv", ""), "");
    EXPECT_TRUE(Has(Xml(),
                    "<RoutingRule AssignTicketBox=\"\" AssignOwnership=\"\" AssignToAgentID=\"\" "
                    "AssignToTicketBoxID=\"\" AssignToTicketCategory=\"\" CreateNewTicket=\"\" "
                    "MatchMethod=\"\""));
}

TEST_P(RoutingRulePages, DeleteRemovesTheRuleWithItsRowsAndRenumbers) {
    SeedThreeRules();
    const int beta = Count("SELECT RoutingRuleID FROM RoutingRules WHERE RuleDescrip='Beta'");
    // Here the action and the id come in the posted form; further down the same delete is asked
    // for in the query, and the page reads both.
    ASSERT_EQ(List("POSTXML=1", FormFields{{"Action", "delete"}, {"ID", std::to_string(beta)}}),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules"), 2);
    for (const char* table :
         {"AgentRouting", "TicketBoxRouting", "MatchToAddresses", "MatchFromAddresses",
          "ForwardToAddresses", "ForwardCCAddresses", "MatchText"})
        EXPECT_EQ(Rows(table, beta), 0) << table;
    // One text each for Alpha and Gamma, so the delete was limited to the rows of Beta.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MatchText"), 2) << "other rules keep their rows";
    // Gamma moves from 2 to 1 to close the gap, while Alpha, which stood before the deleted rule,
    // keeps 0.
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Gamma'"), 1);
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Alpha'"), 0);
    EXPECT_EQ(engine->notices, std::vector<int>{0});
    EXPECT_EQ(Ids(Xml(), "RoutingRule").size(), 2u) << "the list follows the delete";

    // Nothing to delete: refused, and the child rows of the id stay.
    EXPECT_TRUE(Has(List("POSTXML=1", FormFields{{"Action", "delete"}}), "ORV 771"));
    // A child row whose rule does not exist. It shows that the refusal comes before any child row
    // is deleted, or that the deletes are undone.
    w->Exec(
        {"INSERT INTO MatchText (MatchText,MatchLocation,RoutingRuleID,IsRegEx) VALUES "
         "('orphan',0,77,0)"});
    EXPECT_TRUE(Has(List("ID=77&Action=delete"), "ORV 771"));
    EXPECT_EQ(Rows("MatchText", 77), 1);
    // Still the one notice of the successful delete; the two refused ones sent none.
    EXPECT_EQ(engine->notices.size(), 1u);
}

TEST_P(RoutingRulePages, ReorderRenumbersTheNamedRulesOnly) {
    SeedThreeRules();
    const int alpha = Count("SELECT RoutingRuleID FROM RoutingRules WHERE RuleDescrip='Alpha'");
    const int gamma = Count("SELECT RoutingRuleID FROM RoutingRules WHERE RuleDescrip='Gamma'");
    // Fields for 0 and 2 but none for 1: only the rule of field 0 moves.
    ASSERT_EQ(List("POSTXML=1", FormFields{{"Action", "reorder"},
                                           {"ruleorder0", std::to_string(gamma)},
                                           {"ruleorder2", std::to_string(alpha)}}),
              "");
    // Gamma goes from 2 to 0 through field 0. The numbering stops at the missing field 1, so field
    // 2 is not used.
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Gamma'"), 0);
    // Alpha keeps the 0 it had from the seeding, and so shares it with Gamma: rules that are not
    // named are not moved out of the way.
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Alpha'"), 0);
    EXPECT_EQ(Count("SELECT OrderIndex FROM RoutingRules WHERE RuleDescrip='Beta'"), 1);
    EXPECT_EQ(engine->notices, std::vector<int>{0});
    EXPECT_TRUE(w->cache.IsDirty()) << "the cached list, ordered by OrderIndex, is refreshed";
}

TEST_P(RoutingRulePages, UnmatchedMailOptions) {
    ASSERT_EQ(Run<CRoutingRules>("/rroptions.orv", ""), "");
    ExpectGolden(Xml(), "routing/rroptions");

    // CreateNewTicket is posted as 257 and has to come back as 1, both in the stored parameter and
    // on the page.
    FormFields form{{"Action", "update"},         {"AssignTicketBox", "2"},
                    {"AssignToTicketBoxId", "8"}, {"AssignOwnership", "3"},
                    {"AssignToAgentId", "2"},     {"AssignToTicketCategoryId", "1"},
                    {"CreateNewTicket", "257"},   {"MatchMethod", "2"}};
    // A missing field fails before anything is written.
    EXPECT_TRUE(Has(
        Run<CRoutingRules>("/rroptions.orv", "POSTXML=1", FormFields(form).Remove("MatchMethod")),
        "ORV 1537"));
    // The refused form was a copy with one field removed, so form itself is still complete for the
    // next request.
    EXPECT_TRUE(engine->notices.empty());

    ASSERT_EQ(Run<CRoutingRules>("/rroptions.orv", "POSTXML=1", form), "");
    // Seven parameters are saved, but the engine is told once.
    EXPECT_EQ(engine->notices, std::vector<int>{0});
    struct Stored {
        int parameter;
        const char* value;
    };
    // Pairs each parameter id with the text it must hold after the update.
    for (const Stored& s : {Stored{33, "2"}, Stored{32, "3"}, Stored{38, "8"}, Stored{37, "2"},
                            Stored{46, "1"}, Stored{91, "1"}, Stored{92, "2"}})
        EXPECT_EQ(Count("SELECT COUNT(*) FROM ServerParameters WHERE ServerParameterID=" +
                        std::to_string(s.parameter) + " AND DataValue='" + s.value + "'"),
                  1)
            << s.parameter;
    // The page shows the saved values at once.
    EXPECT_TRUE(Has(Xml(),
                    "<RoutingRule AssignTicketBox=\"2\" AssignOwnership=\"3\" "
                    "AssignToAgentID=\"2\" AssignToTicketBoxID=\"8\" "
                    "AssignToTicketCategory=\"1\" CreateNewTicket=\"1\" MatchMethod=\"2\""));
    ASSERT_EQ(List(), "");
    // The list page shows two of the same parameters under other names: the 2 posted as
    // AssignTicketBox and the 3 posted as AssignOwnership.
    EXPECT_TRUE(Has(Xml(), "<Options UseMatchTicketBox=\"2\" UseMatchAgentAddress=\"3\""));
}

// Runs each test of the class once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Db, RoutingRulePages, RULE_DB_BACKENDS);

}  // namespace
