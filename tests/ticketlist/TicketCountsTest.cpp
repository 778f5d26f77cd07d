// The ticket counts the database keeps by triggers (TicketCounts, TicketCategoryCounts): whatever
// writes the tickets, inside or outside a transaction that commits, they stay equal to a count of
// the tickets, and the view counts and list totals read from them are the counts over the views.
#include <map>
#include <tuple>

#include "db/records/Schema.h"
#include "domain/PurgeFns.h"
#include "domain/TicketBoxViewFns.h"
#include "pages/tickets/TicketList.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

class TicketCounts : public TicketListPages {
protected:
    int Count(const std::string& sql) { return w.Count(sql.c_str()); }

    // A ticket in box, owned by owner, filed in folder, in state and category; deleted when
    // deleted != 0.
    void Add(int box, int owner, int folder, int state, int deleted, int category = 1) {
        const std::string sql =
            "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,DateCreated,"
            "OpenTimestamp,IsDeleted,TicketCategoryID,FolderID) VALUES (" +
            std::to_string(state) + "," + std::to_string(box) + "," + std::to_string(owner) +
            ",'t','2024-02-01 09:00:00','2024-02-01 09:00:00'," + std::to_string(deleted) + "," +
            std::to_string(category) + "," + std::to_string(folder) + ")";
        w.Exec({sql.c_str()});
    }
};

TEST_P(TicketCounts, KeptCountsFollowEveryKindOfWrite) {
    // Boxes 7, 8 and 9, owners none, Dana and Eli, Dana's folder or none, the three states,
    // two categories, a few deleted.
    const int owners[] = {0, 2, 3};
    for (int i = 0; i < 54; ++i)
        Add(7 + i % 3, owners[i / 3 % 3], i % 4 == 1 ? 30 : 0, 1 + i / 9 % 3, i % 7 == 3 ? 1 : 0,
            1 + i % 5 % 2);
    EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "") << "after inserts";

    struct Step {
        const char* what;
        const char* sql;
    };
    const Step steps[] = {
        {"moves of several tickets at once",
         "UPDATE Tickets SET TicketBoxID=9 WHERE TicketID % 4 = 0"},
        {"state changes", "UPDATE Tickets SET TicketStateID=1 WHERE TicketStateID=3"},
        {"owner changes", "UPDATE Tickets SET OwnerID=0 WHERE OwnerID=3 AND TicketBoxID=8"},
        {"filing", "UPDATE Tickets SET FolderID=30 WHERE OwnerID=2 AND TicketID % 3 = 1"},
        {"category changes", "UPDATE Tickets SET TicketCategoryID=3 WHERE TicketID % 4 = 1"},
        {"deletion flag set", "UPDATE Tickets SET IsDeleted=1 WHERE TicketID % 5 = 2"},
        {"deletion flag changed", "UPDATE Tickets SET IsDeleted=2 WHERE IsDeleted=1"},
        {"restored from the trash", "UPDATE Tickets SET IsDeleted=0 WHERE TicketID % 10 = 2"},
        {"moved and deleted at once",
         "UPDATE Tickets SET TicketBoxID=7, IsDeleted=1 WHERE TicketID % 6 = 5"},
        {"columns that are not counted", "UPDATE Tickets SET Subject='s', PriorityID=3"},
        {"a change back to the same values", "UPDATE Tickets SET TicketBoxID=TicketBoxID"},
        {"rows removed", "DELETE FROM Tickets WHERE TicketID % 7 = 0"},
    };
    for (const Step& s : steps) {
        w.Exec({s.sql});
        EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "") << s.what;
    }

    // The purge's own statements, and a transaction that does not commit.
    CORVString ids("60,61,62");
    domain::PurgeTickets(ids, w.db.Conn());
    EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "") << "purge";
    const int before = Count("SELECT COUNT(*) FROM TicketCounts WHERE ItemCount <> 0");
    {
        CDbTransaction transaction(w.db.Query());
        w.Exec(
            {"UPDATE Tickets SET TicketBoxID=8, OwnerID=0, FolderID=0, TicketStateID=2, "
             "IsDeleted=0"});
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketCounts WHERE ItemCount <> 0"), 1);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketCounts WHERE ItemCount <> 0"), before);
    EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "") << "rolled back";

    // Every view shape reads the same number as a count over the view.
    for (int box : {0, 7, 8, 9})
        for (int owner : {0, 2, 3})
            for (int folder : {0, 30})
                for (int flags = 0; flags < 4; ++flags) {
                    const bool owned = flags & 1, closed = flags & 2;
                    const std::string state = closed ? "" : " AND TicketStateID > 1";
                    const int type = box ? 6 : 1;
                    const std::string where = type == 1
                                                  ? " AND OwnerID=" + std::to_string(owner) +
                                                        " AND FolderID=" + std::to_string(folder)
                                                  : " AND TicketBoxID=" + std::to_string(box) +
                                                        (owned ? "" : " AND OwnerID=0");
                    EXPECT_EQ(
                        domain::CountTicketsInView(w.db.Conn(), type, box, owner, owned, closed,
                                                   folder),
                        Count("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0" + state + where))
                        << "type " << type << " box " << box << " owner " << owner << " folder "
                        << folder << " flags " << flags;
                }

    // The list page shows that number as its total.
    ASSERT_EQ(
        Run<CTicketList>("/ticketlist.orv", "TicketBoxView=21&ShowOwnedItems=1&ShowClosedItems=0"),
        "");
    EXPECT_EQ(Attr("Page", "OpenItems"),
              std::to_string(Count("SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND "
                                   "TicketBoxID=8 AND TicketStateID > 1")));
}

TEST_P(TicketCounts, ADatabaseMadeBeforeTheCountsGetsThemFilledOnce) {
    // Each kept table with its PostgreSQL trigger function.
    const std::pair<std::string, std::string> kept[] = {
        {"TicketCounts", "tr_tickets_ticketcounts"},
        {"TicketCategoryCounts", "tr_tickets_ticketcategorycounts"}};
    for (const auto& [table, function] : kept) {
        if (w.db.GetKind() == CTestDb::Kind::SQLite)
            for (const char* when : {"Insert", "Update", "Delete"})
                w.db.ExecRaw("DROP TRIGGER TR_Tickets_" + table + "_" + when);
        else
            w.db.ExecRaw("DROP FUNCTION " + function + "() CASCADE");
        w.db.ExecRaw("DROP TABLE " + table);
    }
    Add(8, 0, 0, 2, 0);
    Add(7, 2, 30, 3, 0, 2);

    const std::string openInBox8 =
        "SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND TicketBoxID=8 AND TicketStateID > 1";
    CreateSchema(w.db.Query());
    EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "");
    EXPECT_EQ(domain::CountTicketsInView(w.db.Conn(), 6, 8, 0, true, false, 0), Count(openInBox8));
    // Setup runs again on every upgrade: the counts are not added a second time, and the
    // triggers keep them from now on.
    CreateSchema(w.db.Query());
    Add(8, 0, 0, 2, 0);
    EXPECT_EQ(TicketCountsMismatch(w.db.Query()), "");
    EXPECT_EQ(domain::CountTicketsInView(w.db.Conn(), 6, 8, 0, true, false, 0), Count(openInBox8));
}

TICKETLIST_TEST_SUITE(TicketCounts);

}  // namespace
