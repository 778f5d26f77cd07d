// The categories each agent may see tickets of: the rows follow the access rule (own and group
// rights, default rights, administrators) and every page that changes rights, memberships,
// categories or agents rewrites them in its own transaction.
#include <set>

#include "domain/AccessLevels.h"
#include "pages/framework/ACLPage.h"
#include "pages/framework/AgentCategories.h"
#include "pages/people/Agents.h"
#include "pages/people/Groups.h"
#include "pages/tickets/TicketCategories.h"
#include "tests/agents/PeopleFixture.h"

namespace {

using Ids = std::set<int>;

class AgentCategories : public PeoplePages {
protected:
    void SetUp() override {
        PeoplePages::SetUp();
        // Categories 5 (own rights: Dana's group may view), 6 (own rights: Eli may only be
        // assigned, Dana may delete), 7 (default rights) and 8 (no object of its own); Eli may
        // view the default object, Dana may not.
        w.Exec({
            "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
            "VALUES (205,5,6,0,0)",
            "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
            "VALUES (206,6,6,0,0)",
            "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
            "VALUES (207,7,6,0,1)",
            "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
            "(5,'Hardware',205,0)",
            "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
            "(6,'Refunds',206,0)",
            "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
            "(7,'Legacy',207,0)",
            "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
            "(8,'Orphan',999,0)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,205)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,1,206)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,4,206)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,6)",
        });
        SyncIdentity(w.db.Query(), "Objects", "ObjectID");
        SyncIdentity(w.db.Query(), "TicketCategories", "TicketCategoryID");
        SyncIdentity(w.db.Query(), "AccessControl", "AccessControlID");
    }

    Ids Rows(int agent) {
        Ids ids;
        int32_t id = 0;
        SQLLEN len = 0;
        const int32_t key = agent;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindParam(key);
        q.BindCol(id, &len);
        q.Execute("SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID=?");
        while (q.Fetch() == 0) ids.insert(id);
        return ids;
    }

    int Duplicates() {
        return Count(
            "SELECT COUNT(*) FROM (SELECT AgentID, TicketCategoryID FROM AgentTicketCategories "
            "GROUP BY AgentID, TicketCategoryID HAVING COUNT(*) > 1) D");
    }

    void RefreshAll() {
        CDbTransaction transaction(w.db.Query());
        RefreshAgentTicketCategories(w.db.Conn());
        transaction.Commit();
    }
};

TEST_P(AgentCategories, RowsFollowTheAccessRule) {
    RefreshAll();
    EXPECT_EQ(Rows(1), (Ids{1, 5, 6, 7, 8})) << "administrators see every category";
    EXPECT_EQ(Rows(2), (Ids{5, 6})) << "group rights and own rights; no default rights";
    EXPECT_EQ(Rows(3), (Ids{1, 7, 8})) << "default rights only; assign is not enough";

    // The rows agree with the access-rights cache that pages check rights with.
    for (int agent : {2, 3})
        for (int category : {1, 5, 6, 7, 8}) {
            const bool visible = domain::CAccessLevels::Instance().Level(
                                     *w.db.Query().GetConnection(), agent, kObjectTicketCategory,
                                     category) >= kAccessView;
            EXPECT_EQ(Rows(agent).count(category) == 1, visible)
                << "agent " << agent << ", category " << category;
        }

    // Rewriting twice keeps one row per pair; one agent's rewrite leaves the others alone.
    RefreshAll();
    EXPECT_EQ(Duplicates(), 0);
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,3,205)",
            "DELETE FROM AccessControl WHERE AgentID=2 AND ObjectID=206"});
    {
        CDbTransaction transaction(w.db.Query());
        RefreshAgentTicketCategories(w.db.Conn(), 3);
        transaction.Commit();
    }
    EXPECT_EQ(Rows(3), (Ids{1, 5, 7, 8}));
    EXPECT_EQ(Rows(2), (Ids{5, 6})) << "not rewritten";
}

TEST_P(AgentCategories, PagesThatChangeTheInputsRewriteTheRows) {
    RefreshAll();

    // Rights on a category through the access-rights page: Eli may now view category 6.
    ASSERT_EQ(Run<CACLPage>("/accessrights.orv", "POSTXML=1",
                            Field("Action", "update") + Field("ObjectTypeID", "6") +
                                Field("ID", "6") + Field("AccessControlMaxID", "1000") +
                                Field("ACLCollection", "1") + Field("AccessLevel1", "2") +
                                Field("AgentOrGroup1", "Agent") + Field("Agent1", "3")),
              "");
    EXPECT_EQ(Rows(3), (Ids{1, 6, 7, 8}));
    EXPECT_EQ(Rows(2), (Ids{5})) << "Dana's own row on category 6 was replaced";

    // Group membership: Eli joins Dana's group, which may view category 5.
    ASSERT_EQ(Run<CGroups>("/editgroup.orv", "ID=3&POSTXML=1",
                           Field("Action", "update") + Field("GroupName", "Support") +
                               Field("AgentIDCollection", "2,3") + Field("isEscGroup", "0") +
                               Field("useEscTicketBox", "0")),
              "");
    EXPECT_EQ(Rows(3), (Ids{1, 5, 6, 7, 8}));

    // A new category follows the default rights until it is given its own: Eli, who may view
    // the default object, sees it at once, and Dana, who may not, does not.
    ASSERT_EQ(Run<CTicketCategories>("/editticketcategory.orv", "ID=0&POSTXML=1",
                                     Field("Description", "Shipping")),
              "");
    const int shipping = Count("SELECT MAX(TicketCategoryID) FROM TicketCategories");
    EXPECT_EQ(Rows(1).count(shipping), 1u);
    EXPECT_EQ(Rows(3).count(shipping), 1u);
    EXPECT_EQ(Rows(2).count(shipping), 0u);

    // A deleted category and a deleted agent leave no rows.
    ASSERT_EQ(Run<CTicketCategories>("/ticketcategories.orv", "POSTXML=1", Field("SELECTID", "5")),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentTicketCategories WHERE TicketCategoryID=5"), 0);
    ASSERT_EQ(Run<CAgents>("/agents.orv", "POSTXML=1",
                           Field("Action", "delete") + Field("selectId", "3")),
              "");
    EXPECT_EQ(Rows(3), Ids{});
    EXPECT_EQ(Duplicates(), 0);
}

PEOPLE_TEST_SUITE(AgentCategories);

}  // namespace
