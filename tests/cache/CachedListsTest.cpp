// Every cached list loads from a seeded database, finds its rows by id and writes the fragment
// the pages expect, special cases included.
#include <functional>
#include <list>

#include "foundation/BaseUtils.h"
#include "foundation/Utf8.h"
#include "tests/cache/CacheFixture.h"
#include "tests/support/WideText.h"

namespace {

using Finder = std::function<bool(CListCache&, int, std::string&)>;

// Checks the cached lists against seeded rows: lookups by id, XML fragments, agent maps, reloading
// and empty tables. The fixture loads one CListCache per test from the seeded database, and the
// tests then read that cache, changing rows and reloading where they need other content. TextOf
// lets one table of cases cover lists with different row types: it takes a pointer to the list
// member and one to the text field, and returns a function that finds the row in a given cache and
// copies that field. When the id is missing, the output string is left alone, which the callers
// rely on.
template <class Row>
Finder TextOf(CRefTable<Row> CListCache::*list, std::string Row::*field) {
    return [list, field](CListCache& cache, int id, std::string& out) {
        Row row;
        if (!(cache.*list).Find(id, row)) return false;
        out = row.*field;
        return true;
    };
}

class CachedListsTest : public CacheDbTest {
protected:
    // The seeded rows have to be in place before the cache is filled, so the base SetUp runs
    // first.
    void SetUp() override {
        CacheDbTest::SetUp();
        // A skip in the base SetUp ends only that function. Without this check Conn() would
        // dereference the null m_db.
        if (IsSkipped()) return;
        // On a new cache this fills the lists the tests read, apart from on-demand ones such as
        // m_AutoMessages.
        m_cache.ReloadStale(Conn());
    }
    // Drops the row count that GetXML returns; tests that check the count call GetXML directly.
    template <class Row>
    std::string XML(CRefTable<Row>& list) {
        std::string xml;
        list.GetXML(xml);
        return xml;
    }
    // googletest builds a new fixture object for each test, so nothing loaded or marked stale here
    // carries over to another test.
    CListCache m_cache;
};

// Each case looks up one id in one list and compares one text field. A null text means that the
// row must be absent, whether it was filtered out, such as deleted group 5, or never existed, such
// as priority 999.
TEST_P(CachedListsTest, FindsRowsOfEveryKindOfList) {
    struct Case {
        const char* list;
        Finder find;
        int id;
        const char* text;  // null: the id is not in the list
    };
    // Several texts are composed, not stored. Signature 12 is named "Team" and belongs to group 3,
    // so it reads "Team (Sales)". Destination 22 has user bob, port 587 and an empty description,
    // giving "smtp.b.test, USER=bob, PORT=587"; destination 23 has a description, which replaces
    // the composed text. Source 33 has no user: its plain form leaves the user out, while the
    // choice form keeps an empty "User=".
    const Case cases[] = {
        {"agent", TextOf(&CListCache::m_AgentNames, &AgentNameRow_t::Name), 2, "Zoe"},
        {"deleted agent", TextOf(&CListCache::m_AgentNames, &AgentNameRow_t::Name), 3, "Amy"},
        {"active agent", TextOf(&CListCache::m_ActiveAgentNames, &IdTextRow_t::Text), 2, "Zoe"},
        {"admin not active", TextOf(&CListCache::m_ActiveAgentNames, &IdTextRow_t::Text), 1,
         nullptr},
        {"box", TextOf(&CListCache::m_TicketBoxNames, &IdTextRow_t::Text), 2, "Alpha"},
        {"category name", TextOf(&CListCache::m_TicketCategoryNames, &IdTextRow_t::Text), 2,
         "Billing"},
        {"auto message name", TextOf(&CListCache::m_AutoMessageNames, &IdTextRow_t::Text), 81,
         "Welcome"},
        {"address name", TextOf(&CListCache::m_DefaultEmailAddressNames, &IdTextRow_t::Text), 2,
         "Alpha Team"},
        {"box address", TextOf(&CListCache::m_TicketBoxAddrs, &IdTextRow_t::Text), 2,
         "alpha@box.test"},
        {"box without address", TextOf(&CListCache::m_TicketBoxAddrs, &IdTextRow_t::Text), 3,
         nullptr},
        {"state", TextOf(&CListCache::m_TicketStates, &TicketStatesRow::Description), 2, "Open"},
        {"state colour", TextOf(&CListCache::m_TicketStates, &TicketStatesRow::HTMLColorName), 4,
         "red"},
        {"group", TextOf(&CListCache::m_GroupNames, &IdTextRow_t::Text), 3, "Sales"},
        {"deleted group", TextOf(&CListCache::m_GroupNames, &IdTextRow_t::Text), 5, nullptr},
        {"admin group", TextOf(&CListCache::m_NonAdminGroupNames, &IdTextRow_t::Text), 2, nullptr},
        {"object type", TextOf(&CListCache::m_ObjectTypes, &ObjectTypesRow::Description), 2,
         "TicketBoxes"},
        {"category", TextOf(&CListCache::m_TicketCategories, &TicketCategoriesRow::Description), 1,
         "General"},
        {"routing rule", TextOf(&CListCache::m_RoutingRules, &IdTextRow_t::Text), 41, "Rule B"},
        {"processing rule", TextOf(&CListCache::m_ProcessingRules, &IdTextRow_t::Text), 51,
         "Tag spam"},
        {"header", TextOf(&CListCache::m_TicketBoxHeaders, &IdTextRow_t::Text), 61, "Head"},
        {"deleted header", TextOf(&CListCache::m_TicketBoxHeaders, &IdTextRow_t::Text), 62,
         nullptr},
        {"footer", TextOf(&CListCache::m_TicketBoxFooters, &IdTextRow_t::Text), 71, "Foot"},
        {"style sheet", TextOf(&CListCache::m_StyleSheets, &StyleSheetsRow::Filename), 1,
         "./stylesheets/standard.css"},
        {"parameter", TextOf(&CListCache::m_ServerParameters, &ServerParametersRow::DataValue), 29,
         "4"},
        {"server id", TextOf(&CListCache::m_ServerParameters, &ServerParametersRow::DataValue),
         1000, "7"},
        {"priority", TextOf(&CListCache::m_TicketPriorities, &PrioritiesRow::Name), 999, nullptr},
        {"source type",
         TextOf(&CListCache::m_MessageSourceTypes, &MessageSourceTypesRow::Description), 1, "POP3"},
        {"match location", TextOf(&CListCache::m_MatchLocations, &FixedTextRow_t::Description), 0,
         "Subject"},
        {"match location", TextOf(&CListCache::m_MatchLocations, &FixedTextRow_t::Description), 4,
         "Subject, Body or Headers"},
        {"delete option", TextOf(&CListCache::m_DeleteOptions, &FixedTextRow_t::Description), 2,
         "Delete permanently"},
        {"std category", TextOf(&CListCache::m_StdResponseCategories, &IdTextRow_t::Text), 2,
         "Zulu"},
        {"drafts category", TextOf(&CListCache::m_StdResponseCategories, &IdTextRow_t::Text), 1,
         nullptr},
        {"signature", TextOf(&CListCache::m_Signatures, &SignaturesRow::Name), 11, "Personal"},
        {"group signature", TextOf(&CListCache::m_Signatures, &SignaturesRow::Name), 12,
         "Team (Sales)"},
        // Delivery servers: plain form, with user, and a description as typed.
        {"destination", TextOf(&CListCache::m_MessageDestinations, &IdTextRow_t::Text), 21,
         "smtp.a.test, PORT=25"},
        {"destination", TextOf(&CListCache::m_MessageDestinations, &IdTextRow_t::Text), 22,
         "smtp.b.test, USER=bob, PORT=587"},
        {"destination", TextOf(&CListCache::m_MessageDestinations, &IdTextRow_t::Text), 23,
         "Main <relay>"},
        // Mail sources keep a description as it is; the choices have a form of their own.
        {"source", TextOf(&CListCache::m_MessageSources, &IdTextRow_t::Text), 31,
         "pop.a.test, USER=ann, PORT=110"},
        {"source", TextOf(&CListCache::m_MessageSources, &IdTextRow_t::Text), 32, "Box <in>"},
        {"source", TextOf(&CListCache::m_MessageSources, &IdTextRow_t::Text), 33,
         "pop.c.test, PORT=995"},
        {"choice", TextOf(&CListCache::m_MessageSourceChoices, &IdTextRow_t::Text), 0, "ANY"},
        {"choice", TextOf(&CListCache::m_MessageSourceChoices, &IdTextRow_t::Text), 33,
         "pop.c.test, User=, Port=995"},
    };
    for (const Case& c : cases) {
        // The marker shows that a failed lookup leaves the output as it was; an empty string could
        // not tell that from a cleared one.
        std::string text = "untouched";
        const bool found = c.find(m_cache, c.id, text);
        EXPECT_EQ(found, c.text != nullptr) << c.list << " " << c.id;
        EXPECT_EQ(text, c.text ? c.text : "untouched") << c.list << " " << c.id;
    }
    // The group suffix belongs to the name alone. The signature text itself is kept with its
    // markup unescaped.
    SignaturesRow signature;
    ASSERT_TRUE(m_cache.m_Signatures.Find(12, signature));
    EXPECT_STREQ(signature.Signature.c_str(), "The <b>Sales</b> team");
}

// Checks what GetXML writes, which can differ from what Find returns: rows may be held but left
// out, reordered, or written more than once.
TEST_P(CachedListsTest, FragmentsFollowTheOrderAndFiltersOfEachList) {
    // A deleted agent is in the rows but not in the choice list.
    const std::string agents = XML(m_cache.m_AgentNames);
    // The order is by name: agent 5 has an empty name and comes first, and Bob (4) precedes Zoe
    // (2). Agent 3 is deleted and left out, yet the count below is 5 because its row is still held
    // for lookups.
    EXPECT_EQ(AttributeValues(agents, "ID"), (std::vector<std::string>{"5", "1", "4", "2"}));
    EXPECT_EQ(m_cache.m_AgentNames.Count(), 5);

    // Box 1 first although "Alpha" and "Beta" sort before it.
    EXPECT_EQ(AttributeValues(XML(m_cache.m_TicketBoxNames), "ID"),
              (std::vector<std::string>{"1", "2", "3"}));
    // Boxes with no sender name still write the attribute, as an empty string, and sort before
    // "Alpha Team".
    EXPECT_EQ(AttributeValues(XML(m_cache.m_DefaultEmailAddressNames), "DefaultEmailAddressName"),
              (std::vector<std::string>{"", "", "Alpha Team"}));

    // Box 1's own address and its two extra ones: three elements, one row kept.
    const std::string addrs = XML(m_cache.m_TicketBoxAddrs);
    // Box 3 is missing because its address is empty. The last two elements are the extra
    // addresses, stored under AgentID -1 but written with the box's own id 1.
    EXPECT_EQ(AttributeValues(addrs, "ID"), (std::vector<std::string>{"1", "2", "1", "1"}));
    IdTextRow_t address;
    ASSERT_TRUE(m_cache.m_TicketBoxAddrs.Find(1, address));
    // The three addresses of box 1 share one lookup key, and the last one loaded, row 106, is what
    // Find returns. Its ID field still holds the negated value -1, so callers cannot take it as
    // the box id.
    EXPECT_EQ(address.Text, "extra2@box.test");
    EXPECT_EQ(address.ID, -1);

    // Descriptions as typed: the fragment escapes them as every text.
    EXPECT_NE(XML(m_cache.m_MessageDestinations).find("Address=\"Main &lt;relay&gt;\""),
              std::string::npos);
    EXPECT_NE(XML(m_cache.m_MessageSources).find("Address=\"Box &lt;in&gt;\""), std::string::npos);
    // The choice with id 0, "ANY", has no seeded row and must lead the list.
    EXPECT_EQ(AttributeValues(XML(m_cache.m_MessageSourceChoices), "ID").front(), "0");

    // Rule 42 has OrderIndex 1 and rule 41 has 2, so the result differs from id order.
    EXPECT_EQ(AttributeValues(XML(m_cache.m_RoutingRules), "ID"),
              (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(AttributeValues(XML(m_cache.m_ServerParameters), "ID").back(), "1000");
    // Parameter values can be found by id but must not appear in the fragment.
    EXPECT_EQ(XML(m_cache.m_ServerParameters).find("DataValue"), std::string::npos);

    // Standard-response categories: drafts left out, rows numbered from 4, names as typed.
    const std::string categories = XML(m_cache.m_StdResponseCategories);
    EXPECT_EQ(categories.find("Drafts"), std::string::npos);
    EXPECT_NE(categories.find("<rowindex>4</rowindex>"), std::string::npos);
    EXPECT_NE(categories.find("<name>A&lt;b&gt;</name>"), std::string::npos);
    // Category 3 precedes category 2 here, so the order is by name and not by id. The search uses
    // the escaped form, since that is what the fragment holds.
    EXPECT_LT(categories.find("A&lt;b"), categories.find("Zulu"));

    // Signatures have no root; the text is CDATA.
    const std::string signatures = XML(m_cache.m_Signatures);
    // rfind with position 0 can match only at the very start, so this is a "begins with" check: no
    // root element may come before the first signature.
    EXPECT_EQ(signatures.rfind("<Signature ", 0), 0u);
    EXPECT_NE(signatures.find("<![CDATA[The <b>Sales</b> team]]>"), std::string::npos);
}

// Agent 2 gets signature 11 as his own and 12 through group 3, with 11 as default. Agents 4 and 5
// get 12 through the same group and have no default, which reads as 0. Signature 13 belongs to
// group 4, which has no members, so it reaches nobody. An unknown agent gives the same empty
// answer as one without signatures.
TEST_P(CachedListsTest, AgentMapsExpandGroupsAndPutTheDefaultAddressFirst) {
    struct Case {
        int agent;
        std::list<int32_t> signatures;
        int32_t defaultID;
    };
    // Group 3 has three members; group 4 none; agent 99 does not exist.
    const Case cases[] = {{2, {11, 12}, 11}, {4, {12}, 0}, {5, {12}, 0}, {1, {}, 0}, {99, {}, 0}};
    for (const Case& c : cases) {
        std::list<int32_t> ids;
        // Starts at -1 so that an expected 0 proves the call wrote the value.
        int32_t defaultID = -1;
        m_cache.m_AgentSignatures.GetSignatures(c.agent, ids, defaultID);
        EXPECT_EQ(ids, c.signatures) << c.agent;
        EXPECT_EQ(defaultID, c.defaultID) << c.agent;
    }

    std::string xml;
    m_cache.m_AgentEmailAddresses.GetAgentAddressesXML(2, xml);
    // Agent 2 has addresses 101, 102 and 103. The empty 102 is dropped, and 103 moves to the front
    // because it is his DefaultAgentAddressID.
    EXPECT_EQ(AttributeValues(xml, "ID"), (std::vector<std::string>{"103", "101"}));
    EXPECT_EQ(AttributeValues(xml, "Default"), (std::vector<std::string>{"1", "0"}));
    EXPECT_NE(xml.find("<![CDATA[\"Zoe\" <zoe2@x.test>]]>"), std::string::npos);
    m_cache.m_AgentEmailAddresses.GetAgentAddressesXML(5, xml);
    // Agent 5 has an empty name, so the address stands alone, without the quoted name and angle
    // brackets seen for Zoe.
    EXPECT_NE(xml.find("<![CDATA[anon@x.test]]>"), std::string::npos);
    m_cache.m_AgentEmailAddresses.GetAgentAddressesXML(4, xml);
    // The trailing space matters: without it the search would match inside the root name
    // AgentEmailAddresses, which is written even for an agent without addresses.
    EXPECT_EQ(xml.find("EmailAddress "), std::string::npos);
    EXPECT_NE(xml.find("AgentEmailAddresses"), std::string::npos);

    EXPECT_EQ(m_cache.m_AgentIDs.CopyIDs(), (std::vector<int32_t>{5, 1, 4, 2}));
    // Agent 4 is disabled and drops out here, though the list above keeps him.
    EXPECT_EQ(m_cache.m_EnabledAgentIDs.CopyIDs(), (std::vector<int32_t>{5, 1, 2}));
    // Plain name order: Alpha (2), Beta (3), Zeta Inbox (1). Unlike m_TicketBoxNames, this list
    // does not move box 1 to the front.
    EXPECT_EQ(m_cache.m_TicketBoxIDs.CopyIDs(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(m_cache.m_TicketCategoryIDs.CopyIDs(), (std::vector<int32_t>{2, 1}));
}

// Fills each name column to the width the catalogue gives for it, reloads the cache and expects
// the text back unchanged, so a list that cuts a long name fails.
TEST_P(CachedListsTest, KeepsANameOfItsColumnsFullWidthInAnyScript) {
    struct Case {
        const char* list;
        Finder find;
        const char* table;
        const char* column;
        const char* key;
        int id;
    };
    // The first two cases write the same cell, Agents.Name of agent 2, and the second write
    // replaces the first. The first expectation therefore needs WideText to give the same text for
    // the same width.
    const Case cases[] = {
        {"agent", TextOf(&CListCache::m_AgentNames, &AgentNameRow_t::Name), "Agents", "Name",
         "AgentID", 2},
        {"active agent", TextOf(&CListCache::m_ActiveAgentNames, &IdTextRow_t::Text), "Agents",
         "Name", "AgentID", 2},
        {"box", TextOf(&CListCache::m_TicketBoxNames, &IdTextRow_t::Text), "TicketBoxes", "Name",
         "TicketBoxID", 2},
        {"address name", TextOf(&CListCache::m_DefaultEmailAddressNames, &IdTextRow_t::Text),
         "TicketBoxes", "DefaultEmailAddressName", "TicketBoxID", 2},
        {"category", TextOf(&CListCache::m_TicketCategoryNames, &IdTextRow_t::Text),
         "TicketCategories", "Description", "TicketCategoryID", 2},
        {"group", TextOf(&CListCache::m_GroupNames, &IdTextRow_t::Text), "Groups", "GroupName",
         "GroupID", 3},
        {"routing rule", TextOf(&CListCache::m_RoutingRules, &IdTextRow_t::Text), "RoutingRules",
         "RuleDescrip", "RoutingRuleID", 41},
        {"header", TextOf(&CListCache::m_TicketBoxHeaders, &IdTextRow_t::Text), "TicketBoxHeaders",
         "Description", "HeaderID", 61},
        {"std category", TextOf(&CListCache::m_StdResponseCategories, &IdTextRow_t::Text),
         "StdResponseCategories", "CategoryName", "StdResponseCatID", 2},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        // The text goes between single quotes in the statement below without escaping, so WideText
        // must not produce a quote.
        names.push_back(WideText(CatalogueWidth(c.table, c.column)));
        Exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = '" + names.back() +
             "' WHERE " + c.key + " = " + std::to_string(c.id));
    }
    // The updates go straight to the database, so the loaded lists do not know of them; they must
    // be marked before ReloadStale will read them again.
    m_cache.MarkAllStale();
    m_cache.ReloadStale(Conn());
    // A second loop is needed because one reload follows all the updates. The index pairs each
    // case with the text stored for it.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string found;
        ASSERT_TRUE(c.find(m_cache, c.id, found)) << c.list;
        EXPECT_EQ(found, names[i]) << c.list << ": " << Utf8Length(found) << " characters";
    }
}

// The load in SetUp leaves this list out. Until its own Reload, GetXML returns 0 and clears the
// string, without even an empty root; afterwards it returns 1 for the single seeded message.
TEST_P(CachedListsTest, OnDemandListsStayEmptyUntilReloaded) {
    std::string xml = "old";
    EXPECT_EQ(m_cache.m_AutoMessages.GetXML(xml), 0);
    EXPECT_EQ(xml, "");
    EXPECT_FALSE(m_cache.m_AutoMessages.IsLoaded());
    m_cache.m_AutoMessages.Reload(Conn());
    EXPECT_EQ(m_cache.m_AutoMessages.GetXML(xml), 1);
    EXPECT_NE(xml.find("Description=\"Welcome\""), std::string::npos);
}

// SetUp has already loaded rows into both lists, so Reload must discard the old ones as well as
// cope with none. The two empty forms differ: routing rules keep a self-closing root, while
// signatures have no root and give an empty string, replacing what the shared xml held before.
TEST_P(CachedListsTest, EmptyTablesGiveEmptyLists) {
    Exec("DELETE FROM RoutingRules");
    Exec("DELETE FROM Signatures");
    m_cache.m_RoutingRules.Reload(Conn());
    m_cache.m_Signatures.Reload(Conn());
    std::string xml;
    EXPECT_EQ(m_cache.m_RoutingRules.GetXML(xml), 0);
    EXPECT_EQ(xml.find("<RoutingRules/>"), 0u);
    EXPECT_EQ(m_cache.m_Signatures.GetXML(xml), 0);
    EXPECT_EQ(xml, "");
}

// Runs every TEST_P of this fixture once per backend, with the backend's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Backends, CachedListsTest, CACHE_DB_BACKENDS);

}  // namespace
