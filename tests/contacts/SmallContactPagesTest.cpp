// My contacts, the contacts of a ticket or message, and the contact property types.
#include "pages/people/MultipleContacts.h"
#include "pages/people/MyContacts.h"
#include "pages/people/PersonalDataTypes.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"

namespace {

class SmallContactPages : public ContactPages {
protected:
    // The list is always that of agent 2, whoever is signed in. The administrator and Eli
    // therefore both act on Dana's list, which is what makes the rights check at the end of the
    // first test possible.
    std::string AddMine(const char* email) {
        return Run<CMyContacts>(
            "/mycontacts.orv", "AgentID=2",
            std::string("<action>insert</action><txtEmail>") + email + "</txtEmail>");
    }
};

// The page finds a contact by the address typed in, and only the default address of a contact that
// is not deleted counts.
TEST_P(SmallContactPages, MyContactsAddByDefaultAddressOnly) {
    ASSERT_EQ(AddMine("ann@example.com"), "");
    EXPECT_EQ(AddMine("ann@example.com"),
              "ORV 1541: The email address you are attempting to add already exists in your "
              "MyContacts!");
    // Three different reasons give the same answer: the first address is Ann's but not her
    // default, the second belongs to the deleted contact 13, and the third belongs to nobody.
    for (const char* email : {"ann.home@example.com", "dan@example.com", "who@example.com"}) {
        SCOPED_TRACE(email);
        EXPECT_EQ(AddMine(email),
                  "ORV 1541: The email address you are attempting to add does not exist in the "
                  "Contacts database!");
    }
    // An empty address is not reported as a failure.
    ASSERT_EQ(AddMine(""), "");
    ASSERT_EQ(AddMine("nameless@example.com"), "");
    // The name is changed to contain markup so that the golden list shows how it is escaped.
    w.Exec({"UPDATE Contacts SET Name='<b>Bob</b>' WHERE ContactID=11"});
    ASSERT_EQ(AddMine("bob@example.com"), "");
    ASSERT_EQ(Run<CMyContacts>("/mycontacts.orv", "AgentID=2"), "");
    // Address order; every name as it is, escaped by the document.
    ExpectGolden(w.Xml(), "contacts/mycontacts-list", {"ID"});

    // Adding to another agent's list takes change rights on that agent.
    w.As(3, false, "Eli");
    EXPECT_EQ(AddMine("bobx@example.com").substr(0, 8), "ORV 1283");
    // Agent 0 is refused to Eli too, even for listing.
    EXPECT_EQ(Run<CMyContacts>("/mycontacts.orv", "AgentID=0").substr(0, 8), "ORV 1283");
}

// Sixty entries for one agent exceed what a page would usually send at once, and the one foreign
// entry at the end shows that the agent is checked as well as the entry id.
TEST_P(SmallContactPages, MyContactsRemoveInBatchesOfTheAgentsOwnEntries) {
    std::vector<std::string> sql;
    // All sixty rows link the same agent to the same contact and differ only in AgentContactID,
    // the id that the delete goes by.
    for (int i = 0; i < 60; ++i)
        sql.push_back("INSERT INTO AgentContacts (AgentContactID,AgentID,ContactID) VALUES (" +
                      std::to_string(1000 + i) + ",2,10)");
    sql.push_back(
        "INSERT INTO AgentContacts (AgentContactID,AgentID,ContactID) VALUES (2000,3,10)");
    for (const auto& s : sql) w.db.Exec(s.c_str());
    std::string ids;
    // Builds "1000,1001,...,1059," and the foreign entry 2000 completes the list, making 61 ids.
    for (int i = 0; i < 60; ++i) ids += std::to_string(1000 + i) + ",";
    ids += "2000";
    ASSERT_EQ(Run<CMyContacts>("/mycontacts.orv", "AgentID=2",
                               "<action>delete</action><selectID>" + ids + "</selectID>"),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AgentContacts WHERE AgentID=2"), 0);
    // Another agent's entry in the list stays.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AgentContacts WHERE AgentID=3"), 1);
}

// Ann and Bob are already linked to ticket 50 by the seed. Added here are a second link to one
// contact, a deleted contact and a contact without a default address, so the golden output fixes
// how each of these is treated.
TEST_P(SmallContactPages, ContactsOfATicketOrMessage) {
    w.Exec({"INSERT INTO TicketContacts (TicketID,ContactID) VALUES (50,12)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (50,12)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (50,13)",
            // A contact without a default row is left out.
            "UPDATE Contacts SET DefaultEmailAddressID=0 WHERE ContactID=11",
            "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (700,14)"});
    // TicketID takes a comma-separated list, so contacts of several tickets can be asked for at
    // once.
    ASSERT_EQ(Run<CMultipleContacts>("/multiplecontacts.orv", "TicketID=50,7&TicketBoxView=3"), "");
    ExpectGolden(w.Xml(), "contacts/multiplecontacts-ticket");
    ASSERT_EQ(Run<CMultipleContacts>("/multiplecontacts.orv", "OutboundMsgID=700"), "");
    EXPECT_TRUE(Has("<Contact ID=\"14\" Name=\"BobXSmith\"/>")) << w.Xml();
    EXPECT_EQ(Run<CMultipleContacts>("/multiplecontacts.orv", ""),
              "ORV 771: Error - A TicketID or OutboundMsgID URL parameter is required\n");
}

TEST_P(SmallContactPages, PropertyTypes) {
    // ID 0 adds a type and any other id renames that type. Posting the description is what makes
    // the page save; the calls further down without a form only show the type.
    auto save = [&](int id, const char* name) {
        return Run<CPersonalDataTypes>("/editpersonaldatatype.orv", "ID=" + std::to_string(id),
                                       std::string("<Description>") + name + "</Description>");
    };
    ASSERT_EQ(save(0, "Pager"), "");
    ASSERT_EQ(save(0, "Skype"), "");
    // Count returns the first column as a number, so it serves here to read an id.
    const int pager = w.Count(
        "SELECT PersonalDataTypeID FROM PersonalDataTypes WHERE "
        "TypeName='Pager'");
    const int skype = w.Count(
        "SELECT PersonalDataTypeID FROM PersonalDataTypes WHERE "
        "TypeName='Skype'");
    // Uniqueness ignores case, both when renaming (SKYPE against Skype) and when adding (fax
    // against a type that already exists).
    EXPECT_EQ(save(pager, "SKYPE"), "ORV 1540: The property description must be unique.");
    EXPECT_EQ(save(0, "fax"), "ORV 1540: The property description must be unique.");
    // Type 2 is built in and can't be renamed. The answer is the same as for a type that is gone.
    EXPECT_EQ(save(2, "Work Phone"),
              "ORV 1540: Unable to edit property, the property may no longer exist.");
    ASSERT_EQ(save(pager, "Beeper"), "");

    ASSERT_EQ(Run<CPersonalDataTypes>("/personaldatatypes.orv", ""), "");
    ExpectGolden(w.Xml(), "contacts/personaldatatypes-list", {"ID"});
    ASSERT_EQ(Run<CPersonalDataTypes>("/editpersonaldatatype.orv", "ID=0"), "");
    EXPECT_EQ(entry.title, "New Property");
    ASSERT_EQ(Run<CPersonalDataTypes>("/editpersonaldatatype.orv", "ID=" + std::to_string(pager)),
              "");
    EXPECT_TRUE(Has("<PersonalDataType Description=\"Beeper\"/>")) << w.Xml();

    // Deleting takes every value of the type; built-in types stay; 0 stops the list.
    w.Exec({("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) "
             "VALUES (10,0," +
             std::to_string(pager) + ",'p1','')")
                .c_str(),
            ("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) "
             "VALUES (0,2," +
             std::to_string(pager) + ",'p2','')")
                .c_str()});
    // The list is worked through in order: the pager type goes together with its two values, type
    // 2 is passed over as built in, and 0 raises the error before the Skype type is reached. What
    // was deleted before the error stays deleted.
    EXPECT_EQ(Run<CPersonalDataTypes>("/personaldatatypes.orv", "",
                                      "<SELECTID>" + std::to_string(pager) + ",2,0," +
                                          std::to_string(skype) + "</SELECTID>"),
              "ORV 771: A property ID must be specified");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE DataValue IN ('p1','p2')"), 0);
    // The two left are type 2 and Skype.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalDataTypes WHERE PersonalDataTypeID IN (2," +
                      std::to_string(pager) + "," + std::to_string(skype) + ")"),
              2);
    // Checked after all the changes above, including a delete that ended in an error, so it does
    // not show which of them marked the cache.
    EXPECT_TRUE(w.cache.IsDirty());

    w.As(2, false, "Dana");
    // Without administrator rights Dana is refused even the plain list.
    EXPECT_EQ(Run<CPersonalDataTypes>("/personaldatatypes.orv", "").substr(0, 8), "ORV 1283");
}

// Runs every test above once for each available database.
CONTACT_TEST_SUITE(SmallContactPages);

}  // namespace
