// The column editor and the folder page: what a view lists, saving switches and custom-field
// rows, folder names per agent and batched folder deletion.
#include "pages/tickets/Columns.h"
#include "pages/tickets/CustomTicketBoxViews.h"
#include "tests/tickets/TicketWorld.h"

namespace {

// Fixture for the two pages: Dana is agent 2 with views 20 and 21, Eli is agent 3 with view 30.
// The helpers start a request, run the page and return its failure text, which is empty on
// success. Tests then read the page's output with w->Xml() or the stored rows with Count.
class ViewPages : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        // The inserts below need the world that the base SetUp builds, so nothing is added after a
        // skip or a failure.
        if (IsSkipped() || HasFailure()) return;
        Grant(2, 102, 3);
        // The three fields cover the three relations to box 7: Serial is linked and viewed, Hidden
        // is linked but not viewed, and Region has no link at all.
        w->Exec({
            // Dana's own "my tickets" view and her view of box 7, both with their own columns.
            "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
            "ShowOwnedItems,ShowClosedItems,SortAscending,SortField,TicketBoxViewTypeID,ShowState,"
            "ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact,ShowDate,"
            "ShowCategory,ShowOwner,ShowTicketBox,UseDefault) VALUES "
            "(20,2,0,2,0,0,1,2,1,1,0,1,0,1,0,1,0,1,0,1,0)",
            "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
            "ShowOwnedItems,ShowClosedItems,SortAscending,SortField,TicketBoxViewTypeID,ShowState,"
            "ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact,ShowDate,"
            "ShowCategory,ShowOwner,ShowTicketBox,UseDefault) VALUES "
            "(21,2,7,0,0,0,1,2,6,0,0,0,0,0,0,0,0,0,0,0,0)",
            "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
            "SortAscending,SortField,TicketBoxViewTypeID,UseDefault) VALUES (30,3,0,3,1,2,1,0)",
            "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (1,'Serial')",
            "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (2,'Region')",
            "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (3,'Hidden')",
            "INSERT INTO TicketFieldsTicketBox (TicketFieldsTicketBoxID,TicketBoxID,TicketFieldID,"
            "IsRequired,IsViewed,SetDefault,DefaultValue) VALUES (1,7,1,0,1,0,'')",
            "INSERT INTO TicketFieldsTicketBox (TicketFieldsTicketBoxID,TicketBoxID,TicketFieldID,"
            "IsRequired,IsViewed,SetDefault,DefaultValue) VALUES (2,7,3,0,0,0,'')",
        });
        // The rows above carry explicit ids. The id counters are moved past them so that a row a
        // page inserts later does not get an id already in use.
        for (auto [table, key] : {std::pair{"TicketBoxViews", "TicketBoxViewID"},
                                  {"TicketFields", "TicketFieldID"},
                                  {"TicketFieldsTicketBox", "TicketFieldsTicketBoxID"}})
            SyncIdentity(w->db.Query(), table, key);
    }

    // A non-empty form turns the request into a save by adding POSTXML=1 to the query; an empty
    // one leaves it a plain show. The path can be changed because the page's behaviour depends on
    // the name it is called under.
    std::string Columns(const std::string& query, const std::string& form = "",
                        const char* path = "/editcolumns.orv") {
        w->Begin(path, form.empty() ? query : query + "&POSTXML=1", form);
        return RunPage<CColumns>();
    }
    std::string Folders(const std::string& query, const std::string& form = "") {
        w->Begin("/customticketboxviews.orv", form.empty() ? query : query + "&POSTXML=1", form);
        return RunPage<CCustomTicketBoxViews>();
    }
    // Posts nine switches as 1. ShowOwner and ShowTicketBox are not among them, so a test that
    // wants them adds them through extra. An extra that repeats a switch does not replace it: both
    // elements stay in the form, the repeated one last.
    static std::string Switches(const char* useDefault, const std::string& extra = "") {
        std::string form = std::string("<UseDefault>") + useDefault + "</UseDefault>";
        for (const char* name :
             {"ShowState", "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",
              "ShowSubject", "ShowContact", "ShowDate", "ShowCategory"})
            form += std::string("<") + name + ">1</" + name + ">";
        return form + extra;
    }
};

TEST_P(ViewPages, ShowListsOwnColumnsAndTheFieldsTheViewCanShow) {
    w->Exec(
        {"INSERT INTO TicketFieldViews (TicketBoxViewID,TicketFieldID,ShowField) VALUES "
         "(20,2,1)"});
    ASSERT_EQ(Columns("TBVIEWID=20"), "");
    ExpectGolden(w->Xml(), "columns/editcolumns-mytickets", {"TFVID"});

    // A box view offers only the fields its box marks as viewed.
    ASSERT_EQ(Columns("TBVIEWID=21"), "");
    const std::string xml = w->Xml();
    // Only Serial passes: Region has no row for box 7, and Hidden has one with IsViewed 0.
    EXPECT_NE(xml.find("Name=\"Serial\""), std::string::npos);
    EXPECT_EQ(xml.find("Name=\"Region\""), std::string::npos);
    EXPECT_EQ(xml.find("Name=\"Hidden\""), std::string::npos);
}

TEST_P(ViewPages, SaveStoresSwitchesAndUpsertsFieldRows) {
    // Field 1 posted as shown; the ticket-box view offers no other field.
    ASSERT_EQ(Columns("TBViewID=21", Switches("0", "<ShowOwner>1</ShowOwner><TF1>1</TF1>")), "");
    // View 21 starts with all its columns at 0, so each 1 here comes from the post. ShowTicketBox
    // was not posted and must be 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewID=21 AND "
                    "ShowState=1 AND ShowCategory=1 AND ShowOwner=1 AND ShowTicketBox=0"),
              1);
    // The total is checked before the exact row, so the two counts together prove that field 1 has
    // the only row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldViews WHERE TicketBoxViewID=21"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldViews WHERE TicketBoxViewID=21 AND "
                    "TicketFieldID=1 AND ShowField=1"),
              1);

    // Saved again with the field left out: the same row, now not shown.
    ASSERT_EQ(Columns("tbviewid=21", Switches("0")), "");
    // A total of 1 shows that the second save updated the row: a delete would give 0 and a blind
    // insert 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldViews WHERE TicketBoxViewID=21"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldViews WHERE TicketBoxViewID=21 AND "
                    "ShowField=0"),
              1);

    // A type-1 view stores a row for every field.
    ASSERT_EQ(Columns("TBViewID=20", Switches("0", "<TF2>1</TF2>")), "");
    // Only field 2 was posted, yet fields 1 and 3 get rows as well, since this view is not limited
    // by a box's fields.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldViews WHERE TicketBoxViewID=20"), 3);
}

TEST_P(ViewPages, DefaultSetIsShownWhileTheViewFollowsIt) {
    ASSERT_EQ(Columns("TBViewID=20", Switches("1", "<ShowState>0</ShowState>")), "");
    // The posted values are kept in the view's own row...
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewID=20 AND "
                    "UseDefault=1 AND ShowPriority=1"),
              1);
    // ...but the editor shows the default set: every column, while the agent has saved none
    // (which showing does not do for him).
    ASSERT_EQ(Columns("TBVIEWID=20"), "");
    // Type 9 is the agent's saved default set. The count stays 0 because showing falls back to the
    // built-in set without storing it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=2 AND "
                    "TicketBoxViewTypeID=9"),
              0);
    const std::string xml = w->Xml();
    EXPECT_NE(xml.find("UseDefault=\"1\""), std::string::npos);
    // The search covers the whole output, so a single column shown as off would fail the test.
    EXPECT_EQ(xml.find("IsEnabled=\"0\""), std::string::npos);
}

TEST_P(ViewPages, ColumnEditorFailures) {
    // failure is the expected start of the failure text, so a bare code such as "1536" leaves the
    // message open. The word "access" is a marker instead: it asks for some failure without fixing
    // its text.
    struct Case {
        const char* query;
        const char* form;
        const char* failure;
    } cases[] = {
        {"", "", "1536"},
        {"TBVIEWID=0", "", "771: Unable to obtain TicketBoxView ID"},
        {"TBVIEWID=-4", "", "771: Unable to obtain TicketBoxView ID"},
        {"TBVIEWID=99", "", "771: The specified view (99) does not exist"},
        {"TBViewID=99", "<UseDefault>0</UseDefault><ShowState>1</ShowState>", "1537"},
        {"TBVIEWID=30", "", "access"},  // another agent's view
    };
    for (const Case& c : cases) {
        const std::string failure = Columns(c.query, c.form);
        if (std::string(c.failure) == "access")
            EXPECT_FALSE(failure.empty()) << c.query;
        else
            EXPECT_EQ(failure.substr(0, std::strlen(c.failure)), c.failure) << c.query;
    }
    // The same missing view gave 1537 above, where the form lacked most switches. With all nine
    // posted, the save gets as far as the view id, and the answer changes to 771.
    EXPECT_EQ(Columns("TBViewID=99", Switches("0")), "771: Invalid TicketBoxView ID");

    // Under any other page name the class writes nothing.
    ASSERT_EQ(Columns("TBViewID=21", Switches("0"), "/editcolumns2.orv"), "");
    // The request succeeds, but view 21 keeps the ShowState of 0 it got in SetUp.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewID=21 AND "
                    "ShowState=1"),
              0);
}

TEST_P(ViewPages, FoldersAreUniquePerAgentAndHangUnderTheOwnView) {
    ASSERT_EQ(Folders("AgentID=2", "<action>insert</action><txtFolder>Urgent</txtFolder>"), "");
    // The folder's parent is 20, Dana's own type-1 view, although the form names no parent.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE AgentID=2 AND Name='Urgent' AND "
                    "ParentID=20"),
              1);
    // An empty name does nothing; a second "Urgent" fails on the field.
    ASSERT_EQ(Folders("AgentID=2", "<action>insert</action><txtFolder></txtFolder>"), "");
    // This request is run by hand because Folders returns only a text, while the checks below need
    // the exception's separate fields: the code, the form field it points to and the log setting.
    w->Begin("/customticketboxviews.orv", "AgentID=2&POSTXML=1",
             "<action>insert</action><txtFolder>Urgent</txtFolder>");
    try {
        CCustomTicketBoxViews page(&w->request);
        PageEntry_t entry;
        page.Run(entry);
        ADD_FAILURE() << "duplicate accepted";
    } catch (const CORVException& e) {
        EXPECT_EQ(e.m_code, 1541);
        EXPECT_STREQ(e.GetMessageText(), "The specified folder already exists");
        EXPECT_STREQ(e.m_extra.c_str(), "txtFolder");
        EXPECT_EQ(e.m_log, 0);
    }
    // Eli may have the same name; Dana needs change rights on him to add it.
    EXPECT_FALSE(
        Folders("AgentID=3", "<action>insert</action><txtFolder>Urgent</txtFolder>").empty());
    w->As(1, true, "Admin");
    ASSERT_EQ(Folders("AgentID=3", "<action>insert</action><txtFolder>Urgent</txtFolder>"), "");
    // One row is Dana's and one Eli's, so neither the duplicate nor the refused attempt left a row
    // behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE Name='Urgent'"), 2);

    // The user must be Dana again before the agent 0 check, which is about someone who is not an
    // administrator.
    w->As(2, false, "Dana");
    ASSERT_EQ(Folders("AgentID=2"), "");
    ExpectGolden(w->Xml(), "columns/customticketboxviews-list", {"id"});
    // Agent 0 is for administrators only.
    EXPECT_FALSE(Folders("AgentID=0").empty());
    EXPECT_EQ(Folders("").substr(0, 4), "1536");
}

TEST_P(ViewPages, DeleteRunsInBatchesAndMovesOnlyTheAgentsTickets) {
    // Builds the list "101,102,...,130", long enough to need more than one batch.
    std::string ids;
    for (int i = 1; i <= 30; ++i) {
        w->db.Exec(("INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (" +
                    std::to_string(100 + i) + ",'F" + std::to_string(i) + "',2,20)")
                       .c_str());
        ids += (ids.empty() ? "" : ",") + std::to_string(100 + i);
    }
    // Folder 200 is Eli's. It is later named in Dana's delete request to show that the agent
    // limits what is removed.
    w->db.Exec("INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (200,'Eli',3,30)");
    SyncIdentity(w->db.Query(), "Folders", "FolderID");
    // Tickets 1 and 2 share folder 130, the last in the list, and differ only in owner. Ticket 3
    // lies in 105, near the start, so both ends of the batched run are covered.
    AddTicket(1, "OwnerID,FolderID", "2,130");
    AddTicket(2, "OwnerID,FolderID", "3,130");
    AddTicket(3, "OwnerID,FolderID", "2,105");

    // A list with items that are not integers, such as a smuggled condition, is refused whole.
    EXPECT_NE(Folders("AgentID=2",
                      "<action>delete</action><selectID>" + ids + ",x,200) OR (1=1,200</selectID>")
                  .find("771"),
              std::string::npos);
    // Folders 101 to 130 come before the bad items and are valid by themselves, so a count of 30
    // shows that the list is checked before the first delete.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE AgentID=2"), 30);
    // Another agent's folder is no error, unlike a malformed item: the request succeeds and 200 is
    // passed over.
    ASSERT_EQ(Folders("AgentID=2", "<action>delete</action><selectID>" + ids + ",200</selectID>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE AgentID=2"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE FolderID=200"), 1) << "not Dana's";
    // A ticket whose folder is deleted goes back to folder 0.
    EXPECT_EQ(Column(1, "FolderID"), 0);
    EXPECT_EQ(Column(3, "FolderID"), 0) << "first batch";
    EXPECT_EQ(Column(2, "FolderID"), 130) << "another owner's ticket keeps its folder";

    // Spaces around an item are dropped, and order and sign are kept. Parsing does not judge
    // whether an id such as -2 can exist.
    EXPECT_EQ(CCustomTicketBoxViews::ParseFolderIds(" 4, -2 ,7 "), (std::vector<int>{4, -2, 7}));
    EXPECT_THROW(CCustomTicketBoxViews::ParseFolderIds(" 4, x,,-2,5y,7 "), CORVException);
}

// TEST_P bodies run only through an instantiation, so the tests above depend on this line.
TICKET_TEST_DATABASES(ViewPages);

}  // namespace
