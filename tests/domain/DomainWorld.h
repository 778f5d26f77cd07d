// Fixture of the domain tests: a database with the catalogue, two agents (Dana 2 in group 3, Eli
// 3), the boxes Sales (7, rights of its own) and Billing (8, the default rights), and category 1
// open to both agents; the domain objects are built from a connection and a CActor alone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/records/Schema.h"
#include "domain/AccessLevels.h"
#include "domain/Actor.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "tests/support/TestDb.h"

class DomainTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        db = std::make_unique<CTestDb>(GetParam());
        // Refusals read their texts from the numbered texts.
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                       ORV_SOURCE_DIR "/platform/texts.txt");
        CreateSchema(db->Query());
        for (const char* sql : {
                 "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                 "VALUES (102,2,1,0,1)",
                 "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                 "VALUES (103,3,1,0,0)",
                 "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                 "VALUES (107,7,2,0,0)",
                 "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                 "VALUES (108,8,2,0,1)",
                 "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) "
                 "VALUES (2,'dana','Dana',1,102,0)",
                 "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) "
                 "VALUES (3,'eli','Eli',1,103,0)",
                 "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) "
                 "VALUES (7,'Sales','',107,0)",
                 "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) "
                 "VALUES (8,'Billing','',108,0)",
                 "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)",
                 "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
             })
            db->Exec(sql);
        for (auto [table, key] : {std::pair{"Objects", "ObjectID"},
                                  {"Agents", "AgentID"},
                                  {"TicketBoxes", "TicketBoxID"}})
            SyncIdentity(db->Query(), table, key);
        domain::CAccessLevels::Instance().Clear();
    }
    void TearDown() override { domain::CAccessLevels::Instance().Clear(); }

    // The agent acting on the test's connection, with no front end.
    domain::CActor Actor(int agentId, bool admin = false) {
        return domain::CActor(db->Conn(), agentId, admin);
    }

    void Exec(const std::string& sql) { db->Exec(sql.c_str()); }
    // Rights of an agent on an object (ObjectID as seeded above; 2 is the boxes' default).
    void Grant(int agent, int objectId, int level) {
        Exec("INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (" +
             std::to_string(agent) + ",0," + std::to_string(level) + "," +
             std::to_string(objectId) + ")");
        domain::CAccessLevels::Instance().Clear();
    }
    // A ticket in box 7, open, owned by nobody, category 1, not locked.
    void AddTicket(int id) {
        Exec(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
            "PriorityID,DateCreated,OpenTimestamp,OpenMins,IsDeleted,LockedBy,TicketCategoryID,"
            "UseTickler,FolderID) VALUES (" +
            std::to_string(id) +
            ",2,7,0,'Printer on fire','',3,'2024-03-05 09:30:00','2024-03-05 09:30:00',0,0,0,1,"
            "0,0)");
        SyncIdentity(db->Query(), "Tickets", "TicketID");
    }
    void SetParameter(int id, const char* value) {
        Exec("UPDATE ServerParameters SET DataValue='" + std::string(value) +
             "' WHERE ServerParameterID=" + std::to_string(id));
    }
    int Count(const std::string& sql) {
        int32_t n = -1;
        CODBCQuery& q = db->Query();
        q.Initialize(1, 0);
        q.BindCol(n);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0) return -1;
        return n;
    }

    // The failure of body as "code: text", or "" when it passed.
    template <class Body>
    static std::string Failure(Body&& body) {
        try {
            body();
        } catch (const CORVException& e) {
            return std::to_string(e.m_code) + ": " + e.GetMessageText();
        }
        return "";
    }

    std::unique_ptr<CTestDb> db;
};

#define DOMAIN_TEST_DATABASES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                           \
                             ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
