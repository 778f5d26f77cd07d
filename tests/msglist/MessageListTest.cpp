// The message list: which messages each view and queue lists, how it sorts and pages, and what
// its actions change.
#include <regex>

#include "pages/messages/MessageList.h"
#include "tests/messages/MessageWorld.h"

namespace {

class MessageListPage : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        try {
            Seed();
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }

    void Seed() {
        AddTicket(40);
        // Dana and Eli read ticket 40, and so the messages of it.
        Grant(2, 107, 2);
        Grant(3, 107, 2);
        // Dana's (agent 2) outbound messages: 30 draft, 31 sent, 32 queued, 33 waiting for
        // approval by Eli, 34 deleted draft; 35 Eli's draft.
        AddOutbound(30, 40, 1, 2, "EmailPrimaryTo", "'zed@example.com'");
        AddOutbound(31, 40, 2, 2);
        AddOutbound(32, 40, 3, 2);
        AddOutbound(33, 40, 7, 2);
        AddOutbound(34, 40, 1, 2);
        AddOutbound(35, 40, 1, 3);
        Sql("UPDATE OutboundMessages SET Subject='<b>Draft</b>', PriorityID=2 WHERE "
            "OutboundMessageID=30");
        Sql("UPDATE OutboundMessages SET Subject='' WHERE OutboundMessageID=33");
        Sql("UPDATE OutboundMessages SET IsDeleted=1 WHERE OutboundMessageID=34");
        Sql("INSERT INTO OutboundMessageQueue (OutboundMessageID) VALUES (32)");
        Sql("INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,"
            "ApprovalObjectTypeID,ActualID) VALUES (2,3,0,1,33)");
        Sql("INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,ContactID) "
            "VALUES "
            "(40,2,'n','2024-03-05 09:00:00',0,0)");
        // Views of Dana: 50 outbox, 51 sent items, 52 drafts, 53 approvals, 54 a ticket view;
        // 60 Eli's approvals.
        for (auto [view, agent, type] :
             {std::tuple{50, 2, 2}, {51, 2, 3}, {52, 2, 4}, {53, 2, 10}, {54, 2, 6}, {60, 3, 10}})
            AddView(view, agent, type);
    }

    void AddView(int view, int agent, int type, int sortField = 2, int ascending = 0) {
        Sql("INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
            "ShowOwnedItems,ShowClosedItems,SortAscending,SortField,TicketBoxViewTypeID,"
            "ShowState,ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact,"
            "ShowDate,ShowCategory,ShowOwner,ShowTicketBox,UseDefault) VALUES (" +
            std::to_string(view) + "," + std::to_string(agent) + ",0," + std::to_string(agent) +
            ",0,0," + std::to_string(ascending) + "," + std::to_string(sortField) + "," +
            std::to_string(type) + ",1,1,1,1,1,1,1,1,1,1,1,0)");
    }

    // Runs the page; "" when it passed, else "code: text".
    std::string Run(const std::string& query, const std::string& form = "") {
        w->Begin("/outbox.orv", form.empty() ? query : query + "&POSTXML=1", form);
        return RunPage<CMessageList>();
    }

    // The listed ids in order.
    std::string Ids() const {
        std::string xml = w->Xml(), ids;
        std::regex item("<Item ID=\"(\\d+)\"");
        for (std::sregex_iterator it(xml.begin(), xml.end(), item), end; it != end; ++it)
            ids += (ids.empty() ? "" : ",") + (*it)[1].str();
        return ids;
    }
    std::string Attr(const char* name) const {
        std::smatch m;
        std::string xml = w->Xml();
        std::regex_search(
            xml, m, std::regex(std::string("<TicketBoxItemList[^>]* ") + name + "=\"([^\"]*)\""));
        return m.empty() ? "?" : m[1].str();
    }
    bool Refreshed() const { return w->Xml().find("<Refresh") != std::string::npos; }
    int Deleted(int id) {
        return Count("SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=" +
                     std::to_string(id));
    }
};

TEST_P(MessageListPage, ViewsListTheirMessages) {
    struct Case {
        int view;
        const char* ids;
    } cases[] = {{50, "32,33"}, {51, "31"}, {52, "30"}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run("TicketBoxView=" + std::to_string(c.view)), "") << c.view;
        EXPECT_EQ(Ids(), c.ids) << c.view;
    }
    ASSERT_EQ(Run("TicketBoxView=52"), "");
    ExpectGolden(w->Xml(), "msglist/drafts", {"Date"});

    // Eli's approvals list the message waiting for him, with its author and the ticket's box
    // and notes.
    w->As(3, false, "Eli");
    ASSERT_EQ(Run("TicketBoxView=60"), "");
    ExpectGolden(w->Xml(), "msglist/approvals", {"Date"});
    // A group approver sees it too.
    Sql("UPDATE Approvals SET ApproverAgentID=0, ApproverGroupID=3");
    w->As(2, false, "Dana");
    ASSERT_EQ(Run("TicketBoxView=53"), "");
    EXPECT_EQ(Ids(), "33");
}

TEST_P(MessageListPage, RefusesOtherViewsAndAgents) {
    EXPECT_EQ(Run("TicketBoxView=54").substr(0, 4), "771:");
    EXPECT_EQ(Run("TicketBoxView=99").substr(0, 4), "771:");
    EXPECT_EQ(Run("").substr(0, 5), "1536:");
    // Eli holds no right on Dana: her outbox stays closed, and no action runs before the check.
    w->As(3, false, "Eli");
    EXPECT_EQ(
        Run("TicketBoxView=50", "<Action>delete</Action><selectId>32</selectId>").substr(0, 5),
        "1283:");
    EXPECT_EQ(Deleted(32), 0);
    // Queues are for administrators only.
    EXPECT_EQ(Run("Queue=0").substr(0, 5), "1283:");
}

TEST_P(MessageListPage, SortNormalisationAndTieBreak) {
    // Drafts 70-73 of agent 3 with equal dates; subjects and To addresses order them otherwise.
    for (auto [id, subject, to] :
         {std::tuple{73, "m", "d@x"}, {72, "n", "c@x"}, {71, "n", "b@x"}, {70, "o", "a@x"}}) {
        AddOutbound(id, 40, 1, 3, "EmailPrimaryTo", std::string("'") + to + "'");
        Sql("UPDATE OutboundMessages SET Subject='" + std::string(subject) +
            "' WHERE OutboundMessageID=" + std::to_string(id));
    }
    Sql("UPDATE OutboundMessages SET EmailPrimaryTo='z@x' WHERE OutboundMessageID=35");
    w->As(3, false, "Eli");
    struct Case {
        int field, ascending;
        const char* sortBy;
        const char* shownAscending;
        const char* ids;
    } cases[] = {
        {0, 1, "Subject", "1", "35,73,71,72,70"},  // equal subjects by id
        {1, 1, "To", "1", "70,71,72,73,35"},       // Contact lists by primary To
        {11, 1, "Date", "0", "35,70,71,72,73"},    // out of the message columns: date descending
        {-1, 1, "Date", "0", "35,70,71,72,73"},
        {14, 1, "From", "1", "35,70,71,72,73"},  // named so, ordered by date
    };
    int view = 80;
    for (const Case& c : cases) {
        AddView(view, 3, 4, c.field, c.ascending);
        ASSERT_EQ(Run("TicketBoxView=" + std::to_string(view)), "") << c.field;
        EXPECT_EQ(Attr("SortBy"), c.sortBy) << c.field;
        EXPECT_EQ(Attr("SortAscending"), c.shownAscending) << c.field;
        EXPECT_EQ(Ids(), c.ids) << c.field;
        ++view;
    }

    // "sort" stores the chosen column; a name outside the table is stored as -1.
    ASSERT_EQ(Run("TicketBoxView=80",
                  "<Action>sort</Action><SortBy>To</SortBy>"
                  "<SortAscending>0</SortAscending>"),
              "");
    EXPECT_EQ(Ids(), "35,73,72,71,70");
    EXPECT_EQ(Count("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=80"), 5);
    ASSERT_EQ(Run("TicketBoxView=80",
                  "<Action>sort</Action><SortBy>Nope</SortBy>"
                  "<SortAscending>1</SortAscending>"),
              "");
    EXPECT_EQ(Count("SELECT SortField FROM TicketBoxViews WHERE TicketBoxViewID=80"), -1);
    EXPECT_EQ(Attr("SortBy"), "Date");
}

TEST_P(MessageListPage, Paging) {
    for (int id = 70; id < 75; ++id) AddOutbound(id, 40, 2, 2);
    w->agent.MaxRowsPerPage = 2;
    AddView(81, 2, 3, 0, 1);  // 31 and 70-74 by subject, all equal: id order
    ASSERT_EQ(Run("TicketBoxView=81&CurrentPage=2"), "");
    EXPECT_EQ(Ids(), "71,72");
    ASSERT_EQ(Run("TicketBoxView=81&CurrentPage=9"), "");
    EXPECT_EQ(Ids(), "73,74");
    EXPECT_NE(w->Xml().find("<Page Current=\"3\" Count=\"3\""), std::string::npos) << w->Xml();
}

TEST_P(MessageListPage, ViewActions) {
    // The author takes back the queued message and deletes the draft.
    ASSERT_EQ(Run("TicketBoxView=50", "<Action>revoke</Action><selectId>32</selectId>"), "");
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(Ids(), "33");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
    ASSERT_EQ(Run("TicketBoxView=52", "<Action>delete</Action><selectId>30,32</selectId>"), "");
    EXPECT_EQ(Deleted(30) + Deleted(32), 2);
    EXPECT_EQ(Ids(), "");
    // An action without ids refreshes nothing; a missing id list is refused.
    ASSERT_EQ(Run("TicketBoxView=52", "<Action>delete</Action><selectId></selectId>"), "");
    EXPECT_FALSE(Refreshed());
    EXPECT_EQ(Run("TicketBoxView=52", "<Action>delete</Action>").substr(0, 5), "1537:");
    EXPECT_EQ(
        Run("TicketBoxView=52", "<Action>delete</Action><selectId>3x</selectId>").substr(0, 4),
        "771:");

    // The author cannot release her own message from her approvals view; the approver can.
    EXPECT_EQ(
        Run("TicketBoxView=53", "<Action>release</Action><selectId>33</selectId>").substr(0, 5),
        "1283:");
    w->As(3, false, "Eli");
    Grant(3, 102, 2);
    Grant(3, 107, 2);
    ASSERT_EQ(Run("TicketBoxView=60", "<Action>release</Action><selectId>33</selectId>"), "");
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages WHERE "
                    "OutboundMessageID=33"),
              3);
    EXPECT_EQ(Ids(), "");
}

TEST_P(MessageListPage, Queues) {
    w->As(1, true, "Administrator");
    AddInbound(20, 0);
    AddInbound(21, 0);
    AddInbound(22, 40);
    AddOutbound(36, 0, 1, 2);
    AddOutbound(37, 0, 1, 3);
    Sql("INSERT INTO InboundMessageQueue (InboundMessageID) VALUES (21)");
    struct Case {
        const char* queue;
        const char* ids;
        const char* queueId;
    } cases[] = {{"0", "32", "0"},
                 {"1", "21", "1"},
                 {"2", "20", "2"},
                 {"3", "36,37", "3"},
                 {"5", "20", "5"}};
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("Queue=") + c.queue), "") << c.queue;
        EXPECT_EQ(Ids(), c.ids) << c.queue;
        EXPECT_EQ(Attr("QueueID"), c.queueId) << c.queue;
    }
    ExpectGolden(w->Xml(), "msglist/queue-inbound", {"Date"});

    // "remove" takes a message off a queue and lists that queue again; "queueit" puts inbound
    // messages on the inbound queue and lists it.
    ASSERT_EQ(Run("Queue=0", "<Action>remove</Action><selectId>32</selectId>"), "");
    EXPECT_EQ(Attr("QueueID"), "0");
    EXPECT_EQ(Ids(), "");
    EXPECT_FALSE(Refreshed());
    ASSERT_EQ(Run("Queue=2", "<Action>queueit</Action><selectId>20</selectId>"), "");
    EXPECT_EQ(Attr("QueueID"), "1");
    EXPECT_EQ(Ids(), "20,21");

    // "delete" on the unassigned outbound list, then "deleteAll": each message stamped with the
    // administrator.
    ASSERT_EQ(Run("Queue=3", "<Action>delete</Action><selectId>36</selectId>"), "");
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(Ids(), "37");
    ASSERT_EQ(Run("Queue=3", "<Action>deleteAll</Action>"), "");
    EXPECT_EQ(Ids(), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=0 AND IsDeleted=1 AND "
                    "DeletedBy=1 AND DeletedTime IS NOT NULL"),
              2);
    EXPECT_NE(w->Xml().find("<Page Current=\"1\" Count=\"1\" OpenItems=\"0\""), std::string::npos)
        << w->Xml();

    // Inbound: "deleteAll" spares queued and assigned messages.
    Sql("DELETE FROM InboundMessageQueue WHERE InboundMessageID=20");
    ASSERT_EQ(Run("Queue=2", "<Action>deleteAll</Action>"), "");
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE IsDeleted=1"), 1);
    EXPECT_EQ(Count("SELECT IsDeleted FROM InboundMessages WHERE InboundMessageID=20"), 1);
}

}  // namespace

MESSAGE_TEST_DATABASES(MessageListPage);
