// Subscriptions to agent boxes and ticket boxes: what is offered, and saving the posted set as
// view rows.
#include "domain/AccessLevels.h"
#include "domain/TicketBoxViewFns.h"
#include "pages/tickets/PreferenceAgents.h"
#include "pages/tickets/PreferenceTicketboxes.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Each test opens a preference page for agent 2, posts a set of ids, then checks the result twice:
// in the TicketBoxViews rows and in the RefreshLeftPane flag of the page's XML. SetUp builds the
// starting state, with change rights on agent 2, a fourth agent, Fay, and agent 2's own default
// views. The steps inside a test depend on each other, because every save is compared with the set
// left by the one before. Rights decide what is offered, and only offered ids can be saved.
class Subscriptions : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        // A skip or failure in the base SetUp returns only from that function, so it has to be
        // checked here before the database is used.
        if (IsSkipped() || HasFailure()) return;
        Grant(2, 102, 3);
        w->Exec(
            {"INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
             "VALUES (104,4,1,0,0)",
             "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
             "(4,'fay','Fay',1,104,0)"});
        SyncIdentity(w->db.Query(), "Objects", "ObjectID");
        SyncIdentity(w->db.Query(), "Agents", "AgentID");
        domain::CreateDefaultTicketBoxViews(w->db.Conn(), 2, 2);
    }

    template <class Page>
    std::string Run(const std::string& query, const std::string& form = "") {
        // An empty form only opens the page; any other text is posted with POSTXML=1. Ids("") is
        // not empty, since it still holds the IDCollection element, so it posts an empty set.
        w->Begin("/page.orv", form.empty() ? query : query + "&POSTXML=1", form);
        return RunPage<Page>();
    }
    std::string Agents(const std::string& form = "") {
        return Run<CPreferenceAgents>("selectID=2", form);
    }
    std::string Boxes(const std::string& form = "") {
        return Run<CPreferenceTicketboxes>("selectID=2", form);
    }
    static std::string Ids(const std::string& ids) {
        return "<IDCollection>" + ids + "</IDCollection>";
    }
    int Views(const std::string& where) {
        return Count("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=2 AND " + where);
    }
    std::string Refresh() {
        // The 23 skipped characters are the length of the searched text, which leaves the single
        // digit of the value; "?" means the flag is missing.
        const std::string xml = w->Xml();
        const size_t at = xml.find("RefreshLeftPane Value=\"");
        return at == std::string::npos ? "?" : xml.substr(at + 23, 1);
    }
};

TEST_P(Subscriptions, AgentBoxesOfferedByRightsAndSavedAsSevenViews) {
    AddTicket(1, "OwnerID", "3");
    AddTicket(2, "OwnerID,TicketStateID", "3,1");  // closed: not counted
    Grant(2, 103, 2);                              // Dana may see Eli, not Fay
    ASSERT_EQ(Agents(), "");
    ExpectGolden(w->Xml(), "columns/PreferenceAgents-list");
    EXPECT_EQ(w->Xml().find("Fay"), std::string::npos);
    EXPECT_EQ(w->Xml().find("Dana"), std::string::npos) << "never herself";

    // Fay is not offered, so the save cannot add her; naming Dana leaves her own box alone.
    ASSERT_EQ(Agents(Ids("3,4,2")), "");
    EXPECT_EQ(Refresh(), "1");
    EXPECT_EQ(Views("AgentBoxID=3"), 7);
    EXPECT_EQ(Views("AgentBoxID=4"), 0);
    EXPECT_EQ(Views("AgentBoxID=2"), 7);

    // The earlier post of 3,4,2 took effect as 3 alone, so posting 3 is no change.
    ASSERT_EQ(Agents(Ids("3")), "");
    EXPECT_EQ(Refresh(), "0") << "same set again";

    // Customised, unsubscribed, subscribed again: the defaults come back.
    w->db.Exec("UPDATE TicketBoxViews SET ShowState=1 WHERE AgentID=2 AND AgentBoxID=3");
    // The id 0 is dropped when the list is parsed, so this posts an empty set and unsubscribes
    // from agent 3.
    ASSERT_EQ(Agents(Ids("0")), "");
    EXPECT_EQ(Refresh(), "1");
    EXPECT_EQ(Views("AgentBoxID=3"), 0);
    EXPECT_EQ(Views("AgentBoxID=2"), 7);
    ASSERT_EQ(Agents(Ids("3")), "");
    // ShowState was set to 1 before unsubscribing; seven rows with 0 show that the old settings
    // were not kept.
    EXPECT_EQ(Views("AgentBoxID=3 AND ShowState=0"), 7);

    // An administrator is offered every agent.
    w->As(1, true, "Admin");
    ASSERT_EQ(Agents(), "");
    EXPECT_NE(w->Xml().find("Fay"), std::string::npos);
}

TEST_P(Subscriptions, TicketBoxesOfferedByRightsAndSavedAsOneView) {
    AddTicket(1);                  // box 7, no owner
    AddTicket(2, "OwnerID", "3");  // owned: not counted
    Grant(2, 107, 2);
    w->db.Exec(
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
        "VALUES (109,9,2,0,0)");
    w->Exec(
        {"INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
         "(9,'Secret','Hush',109,0)"});
    ASSERT_EQ(Boxes(), "");
    ExpectGolden(w->Xml(), "columns/PreferenceTicketboxes-list");
    EXPECT_EQ(w->Xml().find("Secret"), std::string::npos);

    ASSERT_EQ(Boxes(Ids("7,9")), "");
    EXPECT_EQ(Refresh(), "1");
    EXPECT_EQ(Views("TicketBoxID=7 AND TicketBoxViewTypeID=6 AND SortField=2 AND "
                    "SortAscending=1"),
              1);
    EXPECT_EQ(Views("TicketBoxID=9"), 0) << "not offered";
    ASSERT_EQ(Boxes(Ids("7")), "");
    EXPECT_EQ(Refresh(), "0");

    // A watched box stays offered after the rights are gone.
    w->db.Exec("DELETE FROM AccessControl WHERE ObjectID=107");
    // The rights were deleted by direct SQL, so the shared access levels are cleared before the
    // page asks for them again.
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Boxes(), "");
    EXPECT_NE(w->Xml().find("IsSubscribed=\"1\""), std::string::npos);

    ASSERT_EQ(Boxes(Ids("")), "");
    EXPECT_EQ(Refresh(), "1");
    // The seven rows of agent 2's own box do not match this filter, so it counts ticket box
    // subscriptions alone.
    EXPECT_EQ(Views("TicketBoxID<>0"), 0);
    EXPECT_EQ(Views("AgentBoxID=2"), 7) << "agent boxes untouched";
}

TEST_P(Subscriptions, FailuresAndIdLists) {
    EXPECT_EQ(Run<CPreferenceTicketboxes>("").substr(0, 4), "1536");
    // A form without an IDCollection is an error, unlike an empty IDCollection, which unsubscribes
    // from everything.
    EXPECT_EQ(Boxes("<Other>1</Other>").substr(0, 4), "1537");
    EXPECT_EQ(Agents("<Other>1</Other>").substr(0, 4), "1537");
    // Change rights on the edited agent are required.
    EXPECT_FALSE(Run<CPreferenceAgents>("selectID=3").empty());
    EXPECT_FALSE(Run<CPreferenceTicketboxes>("selectID=3").empty());

    struct Case {
        const char* text;
        std::vector<int> ids;
    } cases[] = {
        {"", {}},
        {"3,4", {3, 4}},
        {" 3 ,0,4", {3, 4}},
        {"3,-1,4", {3, 4}},
    };
    // Blanks around a number are ignored, and zero and negative ids are left out without failing
    // the list.
    for (const Case& c : cases) EXPECT_EQ(ParseSubscriptionIds(c.text), c.ids) << c.text;
    // A damaged list is refused whole.
    for (const char* damaged : {"3,,4", "3,x,-1,4", "3,"})
        EXPECT_THROW(ParseSubscriptionIds(damaged), CORVException) << damaged;
}

TICKET_TEST_DATABASES(Subscriptions);

}  // namespace
