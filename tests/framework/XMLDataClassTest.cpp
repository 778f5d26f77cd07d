// The page base: access checks and denials, server parameters, the unread cut-off date, cached
// names with their fall-backs and the rights-filtered name lists.
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "domain/AccessLevels.h"
#include "extension/PageClasses.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Lifts PageDoc to public, so that tests can read the attributes a page writes. Run is a stub,
// because the tests call the base's methods themselves.
class CProbePage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    using CXMLDataClass::PageDoc;
    int Run(PageEntry_t&) override { return 0; }
};

class PageBase : public ::testing::Test {
protected:
    // Besides the seeded people, Dana (agent 2) gets level 2 on object 107, the box Sales. An
    // exception becomes a fatal failure with its description, and the test body is then skipped.
    void SetUp() override {
        try {
            SeedPeople(w);
            w.Exec(
                {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                 "(2,0,2,107)"});
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }
    // The exception a call throws, described; "" when it returns.
    template <class F>
    std::string Thrown(F&& call, int* code = nullptr) {
        // Only CORVException is caught; anything else leaves the helper. code is written only on a
        // throw, so callers start it at 0 to tell the two outcomes apart.
        try {
            call();
        } catch (const CORVException& e) {
            if (code) *code = e.m_code;
            return e.GetMessageText();
        }
        return "";
    }
    // w must come before page, which takes the address of w.request. Begin initialises that same
    // request again, so page stays valid across requests.
    PageWorld w;
    CProbePage page{&w.request};
};

TEST_F(PageBase, AdministratorsHoldLevelFourWithoutTheCache) {
    w.As(1, true, "Administrator");
    // There is no object 12345: an administrator gets level 4 without any lookup of the object.
    EXPECT_EQ(page.GetAccessLevel(2, 12345), 4);
    EXPECT_EQ(page.RequireAccess(17, 0, kAccessDelete), 4);
    page.RequireAdmin();
    EXPECT_EQ(domain::CAccessLevels::Instance().Size(), 0u)
        << "administrators never fill the cache";

    // Above 4 nobody passes, and the level has no name.
    int code = 0;
    std::string text =
        Thrown([&] { page.RequireAccess(2, 7, static_cast<AccessLevel>(5)); }, &code);
    EXPECT_EQ(code, 1283);
    // The two spaces are expected: the empty name of level 5 stands between them.
    EXPECT_EQ(text, "You need  access to the ticket box Sales to do this.");
}

TEST_F(PageBase, DenialsNameTheObjectAndAreLogged) {
    w.As(2, false, "Dana");
    // RequireAccess returns the level held, not the one asked for, hence 2 here even though
    // nothing was required.
    EXPECT_EQ(page.RequireAccess(2, 7, kAccessNone), 2) << "required level 0 always passes";
    EXPECT_EQ(page.RequireAccess(2, 7, kAccessView), 2);

    int code = 0;
    std::string text = Thrown([&] { page.RequireAccess(2, 7, kAccessChange); }, &code);
    EXPECT_EQ(code, 1283);
    // The agent reads plain words; the log keeps the tables' names.
    EXPECT_EQ(text, "You need Change access to the ticket box Sales to do this.");
    // With object ID 0 there is no single object to name, so the message speaks of the whole kind.
    EXPECT_EQ(Thrown([&] { page.RequireAccess(5, 0, kAccessDelete); }),
              "You need Delete access to standard responses to do this.");
    // LogWith finds the first line with this code, which is the refused change to Sales, although
    // another denial has followed.
    std::string log = w.engine->LogWith(0x23070503);
    EXPECT_NE(log.find("Dana"), std::string::npos) << log;
    EXPECT_NE(log.find("TicketBoxes [Sales]"), std::string::npos) << log;

    // On an agent object the brackets name the agent asked for, not the one refused.
    Thrown([&] { page.RequireAccess(1, 3, kAccessDelete); });
    // The newest line is read directly, because LogWith would return an earlier denial if the
    // codes are the same. Dana is refused here, while agent 3 is Eli.
    EXPECT_NE(w.engine->logs.back().second.find("Agents [Eli]"), std::string::npos)
        << w.engine->logs.back().second;

    // The request gets a path of its own because the log line must name the page that was refused.
    w.Begin("/accessrights.orv", "");
    text = Thrown([&] { page.RequireAdmin(); }, &code);
    EXPECT_EQ(code, 1283);
    // Compared with text 267 from the text resource instead of a literal, so rewording it there
    // does not break the test.
    EXPECT_EQ(text, CORVString(267u).str());
    log = w.engine->LogWith(0x33070503);
    EXPECT_NE(log.find("Dana"), std::string::npos);
    EXPECT_NE(log.find("accessrights"), std::string::npos) << log;
}

// The page table is the one place that says which pages are administrators' own: the worker
// refuses everyone else before the page reads or writes anything, with a request that would
// change something if it got through.
TEST_F(PageBase, AdministratorsPagesRefuseOthersBeforeTheyRun) {
    CPageMap pages;
    RegisterPages(pages);
    std::set<std::string> adminKeys;
    pages.ForEach([&](const std::string& key, const PageEntry_t& row) {
        // Rows without a factory are left out, since the loop below has to create each page.
        if (row.access == PageAccess::Admin && row.factory) adminKeys.insert(key);
    });
    // One page of each kind that needs an administrator throughout, and pages whose rights hang
    // on the object shown (or on an action) left to the page.
    for (const char* key : {"DBMAINTENANCE", "SERVERS", "SESSIONINFO", "AGENTS", "EDITAGENT",
                            "SCHEDULEDADMINREPORTS", "VOIPSERVERS", "ROUTINGRULES", "AUTOMESSAGES",
                            "TICKETBOXES", "DELETEDITEMS", "ACCESSRIGHTS", "REPORTSYSCONFIG"})
        EXPECT_TRUE(adminKeys.count(key)) << key;
    for (const char* key : {"AGENTPREFERENCES", "SCHEDULEDREPORTS", "VOIPEXTENSIONS", "SIGNATURES",
                            "TICKETSEARCH", "MYALERTS"})
        EXPECT_FALSE(adminKeys.count(key)) << key;

    w.As(2, false, "Dana");
    for (const std::string& key : adminKeys) {
        // The key DBMAINTENANCE becomes the path /dbmaintenance.orv, so Find has to match a
        // lower-case path to an upper-case key.
        std::string path = "/" + key + ".orv";
        std::transform(path.begin(), path.end(), path.begin(), ::tolower);
        // Query and form both ask to delete ID 3, which exists as an agent and as a group. A page
        // that ran could thus do visible damage, which the counts after the loop would show.
        w.Begin(path, "ID=3&Action=delete&SELECTID=3", "<Action>delete</Action><ID>3</ID>");
        // Taken after Begin, so that the comparison below covers only what Serve adds to the
        // output.
        const std::string before = w.Xml();
        PageEntry_t entry;
        pages.Find(path, entry);
        const std::unique_ptr<CXMLDataClass> page = entry.factory(&w.request);
        // Declared inside the loop: a 1283 left from the page before would hide a page that lets
        // Dana in.
        int code = 0;
        // Serve is called instead of Run because it gets the table row, and with it the access the
        // page demands.
        Thrown([&] { page->Serve(entry); }, &code);
        EXPECT_EQ(code, 1283) << key;
        EXPECT_EQ(w.Xml(), before) << key;
    }
    // Group 3 and agent 3 are still there after every administrators' page was asked to delete
    // them.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Groups WHERE GroupID=3"), 1);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Agents WHERE AgentID=3 AND IsDeleted=0"), 1);
}

TEST_F(PageBase, ServerParametersAreKeptWholeAndSeenFromTheNextRequest) {
    w.Exec(
        {"INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) VALUES "
         "(900,'Test','old')"});
    // Ids of no setting of the system's own.
    const auto stored = static_cast<ServerParameterID>(900);
    const auto missing = static_cast<ServerParameterID>(901);
    std::string value;
    page.GetServerParameter(stored, value, "dflt");
    EXPECT_EQ(value, "old");
    page.GetServerParameter(missing, value, "dflt");
    EXPECT_EQ(value, "dflt");

    // The column's full width goes in whole; one character more is refused, never cut.
    EXPECT_THROW(page.SetServerParameter(stored, std::string(256, 'x')), CORVException);
    page.SetServerParameter(stored, std::string(255, 'x'));
    // Setting an unknown parameter neither throws nor adds a row; the count at the end of the test
    // confirms the latter.
    page.SetServerParameter(missing, "nothing to change");
    page.GetServerParameter(stored, value, "");
    EXPECT_EQ(value, "old") << "the cached list is reloaded before the next job";
    // The write left the list stale, and Begin reloads stale lists, so the same getter now returns
    // the new value.
    w.Begin("/page.orv", "");
    page.GetServerParameter(stored, value, "");
    EXPECT_EQ(value, std::string(255, 'x'));
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM ServerParameters WHERE ServerParameterID=901"), 0);
}

TEST_F(PageBase, NamesFallBackAsEachListPrescribes) {
    // Agent 3 is deleted but keeps its row, which sets a deleted agent apart from an unknown one
    // such as 77.
    w.Exec({"UPDATE Agents SET IsDeleted=1 WHERE AgentID=3",
            "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
            "(5,'<Billing>')",
            "INSERT INTO StyleSheets (StyleSheetID,Name,Filename) VALUES "
            "(6,'Earth','./stylesheets/Earth.css')"});
    w.Begin("/page.orv", "");
    CXMLDocument& doc = page.PageDoc();
    // The element is remembered before anything is added, so the attributes can be read back from
    // it afterwards.
    const int root = doc.GetCurrent();
    // Agent 0 gives "-- NONE --" and ignores the fallback, a deleted agent keeps its name, and
    // only an unknown ID uses the fallback.
    page.AddAgentNameAttrib("None", 0, "fallback");
    page.AddAgentNameAttrib("Deleted", 3, "fallback");
    page.AddAgentNameAttrib("Unknown", 77, "fallback");
    page.AddTicketBoxNameAttrib("Box", 77);
    page.AddTicketCategoryAttrib("Category", 77);
    // -2 needs no row in the table: it stands for the favorites and counts as found. A missing
    // category returns false and leaves the attribute empty.
    EXPECT_TRUE(page.AddStdResponseCategoryAttrib("Fav", -2));
    EXPECT_TRUE(page.AddStdResponseCategoryAttrib("Typed", 5));
    EXPECT_FALSE(page.AddStdResponseCategoryAttrib("Missing", 77));
    page.AddStyleSheetElements("css", 77);
    page.AddStyleSheetElements("css2", 6);
    EXPECT_EQ(doc.GetAttribute(root, "None"), "-- NONE --");
    EXPECT_EQ(doc.GetAttribute(root, "Deleted"), "Eli");
    EXPECT_EQ(doc.GetAttribute(root, "Unknown"), "fallback");
    EXPECT_EQ(doc.GetAttribute(root, "Box"), "Unknown");
    EXPECT_EQ(doc.GetAttribute(root, "Category"), "Unassigned");
    EXPECT_EQ(doc.GetAttribute(root, "Fav"), "My Favorites");
    EXPECT_EQ(doc.GetAttribute(root, "Typed"), "<Billing>");  // as typed: the page escapes it
    EXPECT_EQ(doc.GetAttribute(root, "Missing"), "");
    const std::string xml = w.Xml();
    // Style sheet 77 does not exist, so the standard file is written in its place.
    EXPECT_NE(xml.find("<css>./stylesheets/standard.css</css>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("#90C0E8"), std::string::npos) << "file names compare case-sensitively";
    EXPECT_NE(xml.find("<menubackcolor>#D4D0C8</menubackcolor>"), std::string::npos);

    std::string name = "before";
    // The getter names agent 0 "Routing Engine", where the attribute above reads "-- NONE --".
    EXPECT_TRUE(page.GetAgentName(0, name));
    EXPECT_EQ(name, "Routing Engine");
    name = "before";
    EXPECT_FALSE(page.GetAgentName(77, name));
    EXPECT_EQ(name, "before");
    // The two getters differ on a miss: GetAgentName leaves the string alone, while this one
    // returns false and still overwrites it with "Unassigned".
    EXPECT_FALSE(page.GetTicketCategoryName(77, name));
    EXPECT_EQ(name, "Unassigned");
}

TEST_F(PageBase, PrioritiesAreEveryRowOfTheTable) {
    // Renaming one row shows that the descriptions come from the table and not from fixed texts.
    w.Exec({"UPDATE Priorities SET Name='Critical' WHERE PriorityID=1"});
    EXPECT_TRUE(page.ListTicketPriorities());
    std::string names;
    for (const char* row : {"ID=\"1\" Description=\"Critical\"", "ID=\"2\" Description=\"High\"",
                            "ID=\"3\" Description=\"Normal\"", "ID=\"4\" Description=\"Low\"",
                            "ID=\"5\" Description=\"Lowest\""})
        EXPECT_NE(w.Xml().find(std::string("<Priority ") + row), std::string::npos) << row << "\n"
                                                                                    << w.Xml();
}

TEST_F(PageBase, FilteredListsFollowRightsAndKeepTheSelection) {
    // Eli is disabled, so he can appear only as the selected agent. Agent 1 gets object 101, on
    // which Dana holds level 2; the object's row may come last because the lists are reloaded
    // after all the statements.
    w.Exec({"UPDATE Agents SET IsEnabled=0 WHERE AgentID=3",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,101)",
            "UPDATE Agents SET IsDeleted=0 WHERE AgentID=1",
            "UPDATE Agents SET ObjectID=101 WHERE AgentID=1",
            "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
            "(101,1,1,0,0)"});
    // An administrator: every enabled agent, the disabled selected one last.
    w.As(1, true);
    w.Begin("/page.orv", "");
    // Three names: Administrator, Dana and, as the second argument selects agent 3, the disabled
    // Eli.
    EXPECT_EQ(page.ListAgentNames(2, 3), 3);
    std::string xml = w.Xml();
    EXPECT_LT(xml.find("Administrator"), xml.find("Dana")) << xml;
    EXPECT_LT(xml.find("Dana"), xml.find("Eli")) << xml;

    // Dana may view agent 1 and changes herself; with the level raised she keeps herself only.
    w.As(2, false);
    w.Begin("/page.orv", "");
    EXPECT_EQ(page.ListAgentNames(2, 0), 2);
    w.Begin("/page.orv", "");
    // Level 3 is more than the 2 Dana holds on agent 1, so that agent drops out and the count
    // falls from 2 to 1.
    EXPECT_EQ(page.ListAgentNames(3, 0), 1);
    EXPECT_EQ(w.Xml().find("Administrator"), std::string::npos) << w.Xml();

    // An administrator's form for Dana still lists every box.
    w.As(1, true);
    w.Begin("/page.orv", "");
    // Level 4 is asked for agent 2, who holds only 2 on Sales. That every box is still listed
    // shows that the signed-in administrator's rights decide.
    page.ListAgentAccessibleTicketBoxNames(2, 4, page.PageDoc(), 0);
    xml = w.Xml();
    for (const char* box : {"Inbox", "Sales", "Billing"})
        EXPECT_NE(xml.find(box), std::string::npos) << box;
    w.As(2, false);
    w.Begin("/page.orv", "");
    // Dana has a grant for Sales but none for Billing, so only the first may appear.
    page.ListAccessibleTicketBoxNames(2, page.PageDoc(), 0);
    EXPECT_NE(w.Xml().find("Sales"), std::string::npos);
    EXPECT_EQ(w.Xml().find("Billing"), std::string::npos) << w.Xml();
}

}  // namespace
