// A page world with views, folders, tickets, messages and notes for the ticket list and the
// left pane, run on every available database; helpers run a page and answer "" or the
// failure's code and text.
#pragma once

#include <string>
#include <vector>

#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

// Dana (2, group 1 and 3, category 1; she may view Sales, Eli may not) owns view 20 (her box, type
// 1; folder 30 "Later" under it), 21 (box 8 Billing, unowned and open only, sorted by subject
// descending, custom field 1 shown), 22 (her sent items). The administrator also watches Dana's box
// (23, 24, the latter an approvals view). Tickets of box 8: 60 open, unowned ("Alpha <b>", two
// messages, one read by Dana, one note); 61 closed with a tickler; 62 Eli's, locked by Eli; 63
// Dana's, in her box root; 65 deleted. Ticket 64 is Dana's, in box 7 and filed in folder 30.
inline void SeedTicketList(PageWorld& w) {
    SeedPeople(w);
    w.Exec({
        "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)",
        "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,1)",
        "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)",
        // Sales keeps rights of its own: view for Dana's group, nothing for Eli.
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,107)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "TicketBoxViewTypeID,SortField,SortAscending,ShowState,ShowSubject,ShowDate,UseDefault) "
        "VALUES (20,2,0,2,1,2,1,1,1,1,0)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "TicketBoxViewTypeID,SortField,SortAscending,ShowSubject,UseDefault) VALUES "
        "(21,2,8,0,6,0,0,1,0)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "TicketBoxViewTypeID,SortField,SortAscending,UseDefault) VALUES (22,2,0,2,3,2,0,1)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "TicketBoxViewTypeID,SortField,SortAscending,UseDefault) VALUES (23,1,0,2,1,2,1,1)",
        "INSERT INTO TicketBoxViews (TicketBoxViewID,AgentID,TicketBoxID,AgentBoxID,"
        "TicketBoxViewTypeID,SortField,SortAscending,UseDefault) VALUES (24,1,0,2,10,2,0,1)",
        "INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (30,'Later',2,20)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (60,2,8,0,'Alpha <b>','Ann',3,'2024-01-01 09:00:00',"
        "'2024-01-01 09:00:00',0,0,1,0,0)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (61,1,8,0,'Beta','',1,'2024-01-02 09:00:00','2024-01-02 09:00:00',0,0,"
        "1,1,0)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (62,2,8,3,'Beta','Cy',2,'2024-01-03 09:00:00','2024-01-03 09:00:00',0,3,"
        "1,0,0)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (63,3,8,2,'','Bo',2,'2024-01-04 09:00:00','2024-01-04 09:00:00',0,0,1,0,"
        "0)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (64,2,7,2,'Filed','Di',2,'2024-01-05 09:00:00','2024-01-05 09:00:00',0,"
        "0,1,0,30)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
        "FolderID) VALUES (65,2,8,0,'Gone','',2,'2024-01-06 09:00:00','2024-01-06 09:00:00',1,0,1,"
        "0,0)",
        "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,DateReceived) VALUES "
        "(900,60,0,'2024-01-01 09:00:00')",
        "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,DateReceived) VALUES "
        "(901,60,0,'2024-03-01 09:00:00')",
        "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (900,2)",
        "INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note,DateCreated) VALUES "
        "(800,60,2,'n','2024-03-01 09:00:00')",
        "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (1,'Tier')",
        "INSERT INTO TicketFieldViews (TicketBoxViewID,TicketFieldID,ShowField) VALUES (21,1,1)",
        "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (60,1,'VIP')",
    });
    for (auto [table, key] : {std::pair{"TicketBoxViews", "TicketBoxViewID"},
                              {"Folders", "FolderID"},
                              {"Tickets", "TicketID"},
                              {"InboundMessages", "InboundMessageID"},
                              {"TicketNotes", "TicketNoteID"},
                              {"TicketFields", "TicketFieldID"}})
        SyncIdentity(w.db.Query(), table, key);
}

class TicketListPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    TicketListPages() : w(GetParam()) {}

    void SetUp() override {
        try {
            SeedTicketList(w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        AsDana();
    }

    void AsDana() { w.As(2, false, "Dana"); }

    // Runs Page for path; xmlForm, when given, is posted as an XML form.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        w.Begin(path, xmlForm.empty() ? query : (query.empty() ? "" : query + "&") + "POSTXML=1",
                xmlForm);
        entry = PageEntry_t();
        return ServePage<Page>(w.request, entry);
    }

    std::string Text(const std::string& sql) {
        char value[512] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindCol(value, sizeof value, &len);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "<none>";
        return value;
    }

    bool Has(const std::string& part) const { return w.Xml().find(part) != std::string::npos; }

    // The "ID" values of the listed items, in document order.
    std::vector<int> ItemIds() const {
        std::vector<int> ids;
        const std::string xml = w.Xml();
        for (size_t at = xml.find("<Item ID=\""); at != std::string::npos;
             at = xml.find("<Item ID=\"", at + 1))
            ids.push_back(std::stoi(xml.substr(at + 10)));
        return ids;
    }

    // The value of attribute name on the first element tag.
    std::string Attr(const std::string& tag, const std::string& name) const {
        const std::string xml = w.Xml();
        const size_t at = xml.find("<" + tag + " ");
        if (at == std::string::npos) return "<no " + tag + ">";
        const size_t end = xml.find('>', at);
        const size_t a = xml.find(" " + name + "=\"", at);
        if (a == std::string::npos || a > end) return "<none>";
        const size_t begin = a + name.size() + 3;
        return xml.substr(begin, xml.find('"', begin) - begin);
    }

    PageWorld w;
    PageEntry_t entry;
};

#define TICKETLIST_TEST_SUITE(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(CTestDb::AvailableKinds()), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
