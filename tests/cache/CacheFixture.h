// A help-desk database with a small set of reference rows (agents, groups, boxes, servers,
// signatures, addresses) for the cache tests, on SQLite and, when available, PostgreSQL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "db/records/Schema.h"
#include "foundation/Registry.h"
#include "pages/framework/ListCache.h"
#include "tests/support/TestDb.h"

// Prepares a help-desk database for parameterised tests that read it through the cache. SetUp runs
// once per test and backend: it opens a CTestDb of the requested kind, creates the schema, writes
// two registry values and then inserts the reference rows, in that order. Derived fixtures call
// this SetUp first and load their cache from Conn() afterwards, so the cache sees the finished
// rows. AttributeValues reads the resulting XML fragments back as plain lists, and
// CACHE_DB_BACKENDS supplies the backends and the test name suffixes.
class CacheDbTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function at once, so m_db stays null for a skipped test. It
        // does not return from a derived SetUp, which must check IsSkipped() before it touches the
        // database.
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        m_db = std::make_unique<CTestDb>(GetParam());
        // The schema must exist before Seed, and it must bring its built-in rows with it: Seed
        // updates ticket box 1 without inserting it, and the list tests also expect agent 1 and
        // category 1.
        CreateSchema(m_db->Query());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                       (std::string(ORV_SOURCE_DIR) + "/platform/texts.txt").c_str());
        // The list tests read this number back as server parameter 1000 with the text "7", so it
        // has to be written before a cache is loaded.
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", 7);
        Seed();
    }

    void Exec(const std::string& sql) { m_db->Exec(sql.c_str()); }

    // Ids are given explicitly because the tests name them in their expectations. Many rows exist
    // for one edge case, so changing a name, a flag or an OrderIndex can shift the expected order
    // or content of several lists at once.
    void Seed() {
        // NULL and the empty string are both seeded on purpose: destination 21 has a NULL
        // description and 22 an empty one, and both must fall back to the composed server text.
        // Address 102 is empty so that a list has something to drop, and 105 and 106 carry AgentID
        // -1, meaning box 1.
        const char* rows[] = {
            // Agents: 2 with addresses and a signature, 3 deleted, 4 disabled, 5 without name.
            "INSERT INTO Agents (AgentID, LoginName, Name, IsEnabled, IsDeleted, "
            "DefaultAgentAddressID, DefaultSignatureID) VALUES (2, 'zoe', 'Zoe', 1, 0, 103, 11)",
            "INSERT INTO Agents (AgentID, LoginName, Name, IsEnabled, IsDeleted) "
            "VALUES (3, 'amy', 'Amy', 1, 1)",
            "INSERT INTO Agents (AgentID, LoginName, Name, IsEnabled, IsDeleted) "
            "VALUES (4, 'bob', 'Bob', 0, 0)",
            "INSERT INTO Agents (AgentID, LoginName, Name, IsEnabled, IsDeleted) "
            "VALUES (5, 'anon', '', 1, 0)",
            // Groups: Sales with three members, Empty without, Gone deleted.
            "INSERT INTO Groups (GroupID, GroupName, IsDeleted) VALUES (3, 'Sales', 0)",
            "INSERT INTO Groups (GroupID, GroupName, IsDeleted) VALUES (4, 'Empty', 0)",
            "INSERT INTO Groups (GroupID, GroupName, IsDeleted) VALUES (5, 'Gone', 1)",
            "INSERT INTO AgentGroupings (AgentGroupingID, AgentID, GroupID) VALUES (10, 2, 3)",
            "INSERT INTO AgentGroupings (AgentGroupingID, AgentID, GroupID) VALUES (11, 4, 3)",
            "INSERT INTO AgentGroupings (AgentGroupingID, AgentID, GroupID) VALUES (12, 5, 3)",
            "INSERT INTO Signatures (SignatureID, GroupID, AgentID, ObjectTypeID, ActualID, Name, "
            "Signature) VALUES (11, 0, 2, 1, 2, 'Personal', 'Regards, Zoe')",
            "INSERT INTO Signatures (SignatureID, GroupID, AgentID, ObjectTypeID, ActualID, Name, "
            "Signature) VALUES (12, 3, 0, 4, 3, 'Team', 'The <b>Sales</b> team')",
            "INSERT INTO Signatures (SignatureID, GroupID, AgentID, ObjectTypeID, ActualID, Name, "
            "Signature) VALUES (13, 4, 0, 4, 4, 'Nobody', 'x')",
            // Ticket boxes: box 1 sorts last by name; box 3 has an empty address.
            "UPDATE TicketBoxes SET Name = 'Zeta Inbox', DefaultEmailAddress = 'inbox@box.test' "
            "WHERE TicketBoxID = 1",
            "INSERT INTO TicketBoxes (TicketBoxID, Name, DefaultEmailAddress, "
            "DefaultEmailAddressName) VALUES (2, 'Alpha', 'alpha@box.test', 'Alpha Team')",
            "INSERT INTO TicketBoxes (TicketBoxID, Name, DefaultEmailAddress) "
            "VALUES (3, 'Beta', '')",
            // E-mail addresses of agents (type 1) and extra addresses of box 1 (negated id).
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (101, 0, 2, 1, 'zoe@x.test')",
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (102, 0, 2, 1, '')",
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (103, 0, 2, 1, 'zoe2@x.test')",
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (104, 0, 5, 1, 'anon@x.test')",
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (105, 0, -1, 1, 'extra1@box.test')",
            "INSERT INTO PersonalData (PersonalDataID, ContactID, AgentID, PersonalDataTypeID, "
            "DataValue) VALUES (106, 0, -1, 1, 'extra2@box.test')",
            "INSERT INTO TicketCategories (TicketCategoryID, Description, ObjectID, BuiltIn) "
            "VALUES (2, 'Billing', 0, 0)",
            "INSERT INTO MessageDestinations (MessageDestinationID, ServerAddress, SMTPPort, "
            "AuthUser, Description) VALUES (21, 'smtp.a.test', 25, NULL, NULL)",
            "INSERT INTO MessageDestinations (MessageDestinationID, ServerAddress, SMTPPort, "
            "AuthUser, Description) VALUES (22, 'smtp.b.test', 587, 'bob', '')",
            "INSERT INTO MessageDestinations (MessageDestinationID, ServerAddress, SMTPPort, "
            "AuthUser, Description) VALUES (23, 'smtp.c.test', 25, '', 'Main <relay>')",
            "INSERT INTO MessageSources (MessageSourceID, RemoteAddress, RemotePort, "
            "AuthUserName, Description) VALUES (31, 'pop.a.test', 110, 'ann', NULL)",
            "INSERT INTO MessageSources (MessageSourceID, RemoteAddress, RemotePort, "
            "AuthUserName, Description) VALUES (32, 'pop.b.test', 110, 'x', 'Box <in>')",
            "INSERT INTO MessageSources (MessageSourceID, RemoteAddress, RemotePort, "
            "AuthUserName, Description) VALUES (33, 'pop.c.test', 995, NULL, NULL)",
            "INSERT INTO StdResponseCategories (StdResponseCatID, CategoryName) "
            "VALUES (1, 'Drafts')",
            "INSERT INTO StdResponseCategories (StdResponseCatID, CategoryName) "
            "VALUES (2, 'Zulu')",
            "INSERT INTO StdResponseCategories (StdResponseCatID, CategoryName) "
            "VALUES (3, 'A<b>')",
            "INSERT INTO RoutingRules (RoutingRuleID, RuleDescrip, OrderIndex) "
            "VALUES (41, 'Rule B', 2)",
            "INSERT INTO RoutingRules (RoutingRuleID, RuleDescrip, OrderIndex) "
            "VALUES (42, 'Rule A', 1)",
            "INSERT INTO ProcessingRules (ProcessingRuleID, RuleDescrip, OrderIndex) "
            "VALUES (51, 'Tag spam', 1)",
            "INSERT INTO TicketBoxHeaders (HeaderID, Description, IsDeleted) "
            "VALUES (61, 'Head', 0)",
            "INSERT INTO TicketBoxHeaders (HeaderID, Description, IsDeleted) "
            "VALUES (62, 'Old head', 1)",
            "INSERT INTO TicketBoxFooters (FooterID, Description, IsDeleted) "
            "VALUES (71, 'Foot', 0)",
            "INSERT INTO AutoMessages (AutoMessageID, Description) VALUES (81, 'Welcome')",
        };
        // The statements run in array order. Agent 2 names address 103 and signature 11 as
        // defaults, although those rows are inserted further down.
        for (const char* sql : rows) Exec(sql);
    }

    CODBCQuery& Query() { return m_db->Query(); }
    CODBCConn& Conn() { return m_db->Conn(); }

    // Owned by the fixture and released with it. Exec, Query and Conn dereference it unchecked, so
    // they may be called only after a SetUp that was not skipped.
    std::unique_ptr<CTestDb> m_db;
};

// Values of one attribute in document order.
inline std::vector<std::string> AttributeValues(const std::string& xml, const std::string& name) {
    std::vector<std::string> values;
    // The leading space makes the whole attribute name match: "ID" does not match the end of
    // "AgentID". The name goes into the expression unescaped, so it must hold no regex
    // metacharacters. An empty value matches too and is returned as an empty string.
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    // The iterator refers to the pattern and to the searched string, so both must outlive the
    // loop. A default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern);
         it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1]);
    // Values come back as written in the fragment, with entities such as &lt; left undecoded.
    // Elements that lack the attribute add nothing, so positions match elements only when each one
    // carries it.
    return values;
}

// Expands to two macro arguments, the value generator and the naming function. PostgreSQL is
// listed even when it is unavailable; those tests then report as skipped from SetUp. The names
// must be distinct and contain only characters googletest accepts in a test name.
#define CACHE_DB_BACKENDS                                                \
    ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
        [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {        \
            return std::string(CTestDb::KindName(info.param));           \
        }
