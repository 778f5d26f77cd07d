// Contacts on the database: finding and creating them (also by two requests at once), their
// message, agent and ticket links under the ticket's contact mutex, and Tickets.Contacts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SharedDb.h"
#include "db/ODBCQuery.h"
#include "domain/ContactFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVMutex.h"

using namespace shared_test;

namespace {

// Runs each test for a kind of database given by GetParam(), reading results straight from the
// tables so that the contact functions are not checked by themselves.
class ContactTest : public SharedDbTest {
protected:
    std::string TicketText(int ticketID) {
        return Text("SELECT Contacts FROM Tickets WHERE TicketID=" + std::to_string(ticketID));
    }
    // Sorted by contact number, which here is the order of creation and not the order of linking.
    // The order of linking shows only in the ticket's text.
    std::vector<int> TicketLinks(int ticketID) {
        std::vector<int> ids;
        int32_t id = 0;
        Q().Initialize(1, 0);
        Q().BindCol(id);
        Q().Execute(("SELECT ContactID FROM TicketContacts WHERE TicketID=" +
                     std::to_string(ticketID) + " ORDER BY ContactID")
                        .c_str());
        while (Q().Fetch() == 0) ids.push_back(id);
        return ids;
    }
    int NewTicket() { return Insert("INSERT INTO Tickets (Subject) VALUES ('t')"); }
};

// A contact is spread over two tables: the address is a PersonalData row of type 1, and Contacts
// points to it through DefaultEmailAddressID. The lookup goes by address but must also respect the
// state of the contact.
TEST_P(ContactTest, CreatesAndFindsContactsByAddress) {
    const int bob = domain::CreateContact(Conn(), "bob@x.com", "Bob");
    ASSERT_GT(bob, 0);
    const std::string id = std::to_string(bob);
    EXPECT_EQ(Int("SELECT IsDeleted FROM Contacts WHERE ContactID=" + id), 0);
    EXPECT_EQ(Text("SELECT Name FROM Contacts WHERE ContactID=" + id), "Bob");
    // Text gives "<null>" for a null column, so this line asks for a date while the next asks for
    // none.
    EXPECT_NE(Text("SELECT DateCreated FROM Contacts WHERE ContactID=" + id), "<null>");
    EXPECT_EQ(Text("SELECT DeletedTime FROM Contacts WHERE ContactID=" + id), "<null>");
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID = (SELECT "
                   "DefaultEmailAddressID FROM Contacts WHERE ContactID=" +
                   id + ") AND PersonalDataTypeID=1"),
              "bob@x.com");

    EXPECT_EQ(domain::FindContactByEmail(Conn(), "bob@x.com"), bob);
    EXPECT_EQ(domain::FindContactByEmail(Conn(), "BOB@X.com"), bob);  // addresses ignore case
    EXPECT_EQ(domain::FindContactByEmail(Conn(), "eve@x.com"), 0);
    EXPECT_EQ(domain::FindContactByEmail(Conn(), ""), 0);
    // The address row remains after this update, so the lookup has to check IsDeleted to pass over
    // the contact.
    Exec("UPDATE Contacts SET IsDeleted=1 WHERE ContactID=" + id);
    EXPECT_EQ(domain::FindContactByEmail(Conn(), "bob@x.com"), 0);

    // Names are cut to the column's 255 characters, of any script.
    const std::string longName = std::string(254, 'n') + "éé";
    const int cut = domain::CreateContact(Conn(), "long@x.com", longName.c_str());
    EXPECT_EQ(Text("SELECT Name FROM Contacts WHERE ContactID=" + std::to_string(cut)),
              std::string(254, 'n') + "é");
}

// A new contact carries IsDeleted=2 until the last update sets it to 0. If that update does not
// happen, creation returns 0 and the lookup does not find the half-made contact.
TEST_P(ContactTest, AContactWhoseLastStepFailsStaysUnfinished) {
    if (GetParam() == CTestDb::Kind::SQLite) {
        // RAISE(IGNORE) drops the update without an error, so the failure can be noticed only by
        // checking whether a row was changed.
        m_db->ExecRaw(
            "CREATE TRIGGER Frozen BEFORE UPDATE ON Contacts BEGIN SELECT RAISE(IGNORE); END");
    } else {
        // PostgreSQL gets the same effect from a BEFORE row trigger that returns NULL: the update
        // succeeds but touches no row.
        m_db->ExecRaw(
            "CREATE FUNCTION SkipRow() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
            "LANGUAGE plpgsql");
        m_db->ExecRaw(
            "CREATE TRIGGER Frozen BEFORE UPDATE ON Contacts FOR EACH ROW EXECUTE FUNCTION "
            "SkipRow()");
    }
    EXPECT_EQ(domain::CreateContact(Conn(), "bob@x.com", "Bob"), 0);
    EXPECT_EQ(Int("SELECT IsDeleted FROM Contacts WHERE Name='Bob'"), 2);
    EXPECT_EQ(domain::FindContactByEmail(Conn(), "bob@x.com"), 0);
}

// Both threads walk the same addresses in the same order, so they are likely to want the same
// contact together. Unless finding and creating act as one step across connections, both could
// find nothing and insert.
TEST_P(ContactTest, TwoRequestsAtOnceMakeOneContactPerAddress) {
    const std::vector<std::string> addresses = {"a@x.com", "b@x.com", "c@x.com", "d@x.com",
                                                "e@x.com"};
    // Each request runs in its own transaction, as the composer's save does.
    auto request = [&](int* failures) {
        // A transaction belongs to its connection, so each thread needs one of its own.
        auto connection = m_db->NewConnection();
        for (const std::string& address : addresses) {
            CDbTransaction transaction(*connection);
            if (domain::FindOrCreateContact(*connection, address.c_str(), "") == 0) ++*failures;
            transaction.Commit();
        }
    };
    // Each thread has its own counter, and both are read only after the joins, so no lock is
    // needed.
    int failures[2] = {};
    std::thread first(request, &failures[0]), second(request, &failures[1]);
    first.join();
    second.join();
    EXPECT_EQ(failures[0] + failures[1], 0);
    for (const std::string& address : addresses)
        EXPECT_EQ(Int("SELECT COUNT(*) FROM PersonalData WHERE DataValue='" + address + "'"), 1)
            << address;
    // An address in other letter case must lead to the contact already there, not to a new one.
    EXPECT_EQ(domain::FindOrCreateContact(Conn(), "A@X.COM", "Ann"),
              domain::FindContactByEmail(Conn(), "a@x.com"));
}

// Repeating a link changes nothing. Messages 30 and 31 give two message links, but agent 7 gets a
// single link to the contact however many messages they share.
TEST_P(ContactTest, LinksToMessagesAndAgentsAreAddedOnce) {
    const int bob = domain::CreateContact(Conn(), "bob@x.com", "Bob");
    domain::LinkContactToMessage(Conn(), bob, 30, 7);
    domain::LinkContactToMessage(Conn(), bob, 30, 7);
    domain::LinkContactToMessage(Conn(), bob, 31, 7);
    EXPECT_EQ(
        Int("SELECT COUNT(*) FROM OutboundMessageContacts WHERE ContactID=" + std::to_string(bob)),
        2);
    EXPECT_EQ(Int("SELECT COUNT(*) FROM AgentContacts WHERE AgentID=7"), 1);
}

// The last argument of AddTicketContact decides whether Tickets.Contacts is rebuilt along with the
// link; with false the text stays behind until a later update. Linking a contact twice still
// returns 0.
TEST_P(ContactTest, TicketContactsAndTheirText) {
    const int ticket = NewTicket();
    const int bob = domain::CreateContact(Conn(), "bob@x.com", "Bob");
    // With no name to show, the contact appears in the text by its address.
    const int anon = domain::CreateContact(Conn(), "anon@x.com", "");
    const int gone = domain::CreateContact(Conn(), "gone@x.com", "Gone");

    EXPECT_EQ(domain::AddTicketContact(Conn(), anon, ticket, false), 0);
    EXPECT_EQ(TicketText(ticket), "");
    EXPECT_EQ(domain::AddTicketContact(Conn(), bob, ticket, true), 0);
    EXPECT_EQ(domain::AddTicketContact(Conn(), bob, ticket, true), 0);
    EXPECT_EQ(domain::AddTicketContact(Conn(), gone, ticket, true), 0);
    EXPECT_EQ(TicketLinks(ticket), (std::vector<int>{bob, anon, gone}));
    EXPECT_EQ(TicketText(ticket), "anon@x.com, Bob, Gone");  // link order

    // Deleting a contact does not touch the tickets it is on. The text drops it only when it is
    // rebuilt.
    Exec("UPDATE Contacts SET IsDeleted=1 WHERE ContactID=" + std::to_string(gone));
    domain::UpdateTicketContactsString(Conn(), ticket);
    EXPECT_EQ(TicketText(ticket), "anon@x.com, Bob");

    const int empty = NewTicket();
    domain::UpdateTicketContactsString(Conn(), empty);
    EXPECT_EQ(TicketText(empty), "[No Contacts]");

    // Thirty long names fill the column exactly.
    const int crowded = NewTicket();
    // Each of the first names has 56 characters, 58 with the separator. Four take 232, which
    // leaves 23 characters of the fifth to reach 255.
    for (int i = 0; i < 30; ++i) {
        const std::string name = "Contact number " + std::to_string(i) + std::string(40, 'x');
        domain::AddTicketContact(
            Conn(),
            domain::CreateContact(Conn(), ("c" + std::to_string(i) + "@x.com").c_str(),
                                  name.c_str()),
            crowded, false);
    }
    domain::UpdateTicketContactsString(Conn(), crowded);
    const std::string text = TicketText(crowded);
    EXPECT_EQ(text.size(), 255u);
    // rfind from position 0 is a test for the beginning of the text: the contact linked first
    // stays, and the overflow is cut at the end.
    EXPECT_EQ(text.rfind("Contact number 0", 0), 0u);
}

// Syncing makes the ticket's links match the contacts of its undeleted messages, inbound and
// outbound. Contacts 1 and 4 are added, 5 is removed because no message mentions it, and 3 stays
// out because its message is deleted.
TEST_P(ContactTest, SyncFollowsTheTicketsLiveMessages) {
    const int ticket = NewTicket();
    const std::string t = std::to_string(ticket);
    // One slot more than needed, so that the index equals the number in the contact's name.
    int c[6];
    for (int i = 1; i <= 5; ++i)
        c[i] = domain::CreateContact(Conn(), ("c" + std::to_string(i) + "@x.com").c_str(),
                                     ("C" + std::to_string(i)).c_str());
    // Inbound messages from contacts 1 and 2 (twice), a deleted one from 3; an outbound message
    // to contact 4. Linked before: 2 and 5.
    for (int i : {1, 2, 2})
        Exec("INSERT INTO InboundMessages (TicketID, ContactID) VALUES (" + t + "," +
             std::to_string(c[i]) + ")");
    Exec("INSERT INTO InboundMessages (TicketID, ContactID, IsDeleted) VALUES (" + t + "," +
         std::to_string(c[3]) + ",1)");
    const int out = Insert("INSERT INTO OutboundMessages (TicketID) VALUES (" + t + ")");
    domain::LinkContactToMessage(Conn(), c[4], out, 7);
    domain::AddTicketContact(Conn(), c[2], ticket, false);
    domain::AddTicketContact(Conn(), c[5], ticket, false);

    EXPECT_EQ(domain::SyncTicketContacts(Conn(), ticket), 0);
    EXPECT_EQ(TicketLinks(ticket), (std::vector<int>{c[1], c[2], c[4]}));
    // Contact 2 keeps its earlier link and so stands first in the text; a sync that deleted and
    // rebuilt all links would lose this order.
    EXPECT_EQ(TicketText(ticket), "C2, C1, C4");

    // Nothing to change: the text is left alone.
    Exec("UPDATE Tickets SET Contacts='kept' WHERE TicketID=" + t);
    EXPECT_EQ(domain::SyncTicketContacts(Conn(), ticket), 0);
    EXPECT_EQ(TicketText(ticket), "kept");
}

// Changes to a ticket's contacts happen under a mutex for that ticket. If it cannot be had, the
// functions return -1 and leave the links alone, so a caller must check the result and can try
// again.
TEST_P(ContactTest, ABusyTicketContactMutexChangesNothing) {
    const int ticket = NewTicket();
    const int bob = domain::CreateContact(Conn(), "bob@x.com", "Bob");
    // Gives the sync something to add, so that finding no links below means it held back rather
    // than had no work.
    Exec("INSERT INTO InboundMessages (TicketID, ContactID) VALUES (" + std::to_string(ticket) +
         "," + std::to_string(bob) + ")");
    {
        // Leaving the block destroys this object and releases the mutex, which the successful sync
        // afterwards depends on.
        CTicketContactMutex other(ticket);
        ASSERT_TRUE(other.Lock(0));
        EXPECT_EQ(domain::AddTicketContact(Conn(), bob, ticket, true), -1);
        EXPECT_EQ(domain::SyncTicketContacts(Conn(), ticket), -1);
        EXPECT_TRUE(TicketLinks(ticket).empty());
    }
    EXPECT_EQ(domain::SyncTicketContacts(Conn(), ticket), 0);
    EXPECT_EQ(TicketLinks(ticket), std::vector<int>{bob});
}

SHARED_DB_SUITE(ContactTest);

}  // namespace
