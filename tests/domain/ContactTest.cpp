// The domain contact with a connection and an acting agent only: what a save stores and reads
// back, who may read and change contacts, and the trash and back.
#include <string>

#include "domain/Contact.h"
#include "tests/domain/DomainWorld.h"

namespace {

using domain::CContact;
using domain::kContactInTrash;
using domain::kContactLive;
using domain::kPersonalDataEmail;

constexpr int kContactsObject = 3;  // the rights of every contact hang on it

// Each test stores and changes contacts through the domain class, then checks them with plain SQL
// or a fresh object, so a value that only lived in memory cannot pass. The helpers that insert
// links by SQL bypass the domain on purpose of the checks: whatever later appears in the ticket's
// contact list was written by a domain call.
class DomainContact : public DomainTest {
protected:
    std::string Text(const std::string& sql) {
        char out[512] = {};
        SQLLEN length = 0;
        CODBCQuery& q = db->Query();
        q.Initialize(1, 0);
        q.BindCol(out, sizeof out, &length);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0) return "<none>";
        return out;
    }
    // Links the contact to ticket 60 (made when missing) and to Dana's contact list.
    void Link(int contactId) {
        // A test may link several contacts, and ticket 60 must be inserted only for the first of
        // them.
        if (Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=60") == 0) AddTicket(60);
        // AddTicket leaves Tickets.Contacts empty and this insert does not fill it.
        Exec("INSERT INTO TicketContacts (TicketID,ContactID) VALUES (60," +
             std::to_string(contactId) + ")");
        Exec("INSERT INTO AgentContacts (AgentID,ContactID) VALUES (2," +
             std::to_string(contactId) + ")");
    }
    // A live contact of the given name and default address, stored by Dana.
    int Create(const std::string& name, const std::string& address) {
        // Dana acts as an administrator here, so a test can create contacts without granting
        // rights that would affect its own cases.
        domain::CActor dana = Actor(2, true);
        CContact contact(dana, 0);
        contact.Row().Name = name;
        contact.SetDefaultAddress(address);
        return contact.Insert();
    }
    // Live contacts plus address rows: a refused call that added a contact, added an address or
    // trashed a contact would change the sum.
    int Rows() {
        return Count("SELECT COUNT(*) FROM Contacts WHERE IsDeleted=0") +
               Count("SELECT COUNT(*) FROM PersonalData");
    }
    // "1283: text" gives "1283". An empty failure has no colon, so substr runs to the end and
    // gives "", which is what a passing case expects.
    static std::string Code(const std::string& failure) {
        return failure.substr(0, failure.find(':'));
    }
};

TEST_P(DomainContact, ASaveIsReadBackExactlyAndRenamesItsTickets) {
    Grant(2, kContactsObject, 3);
    domain::CActor dana = Actor(2);
    const std::string name = "Анна “Ведьма” Кузнецова", company = "Café € ‘Север’";
    CContact created(dana, 0);
    created.Row().Name = name;
    created.Row().CompanyName = company;
    // The owner differs from the saving agent, which shows that the given owner is stored and not
    // replaced by Dana.
    created.Row().OwnerID = 3;
    created.SetDefaultAddress("anna@example.com");
    created.AddRow(1, 2, "„+7 812“ доб. 5");
    created.AddRow(2, kPersonalDataEmail, "anna.home@example.com");
    created.AddRow(3, 2, "");  // an empty value is no row
    const int id = created.Insert();
    ASSERT_GT(id, 0);
    EXPECT_EQ(created.Id(), id);
    // The link must exist before the update below, which is expected to carry the new name into
    // the ticket.
    Link(id);

    CContact stored(dana, id);
    EXPECT_EQ(stored.Query(), 3);
    EXPECT_EQ(stored.Row().Name, name);
    EXPECT_EQ(stored.Row().CompanyName, company);
    EXPECT_EQ(stored.Row().IsDeleted, kContactLive);
    EXPECT_EQ(stored.Row().OwnerID, 3);
    EXPECT_EQ(stored.DefaultEmail().DataValue, "anna@example.com");
    // The phone and the home address. The empty row was dropped, and the default address is read
    // through DefaultEmail instead of being counted here.
    ASSERT_EQ(stored.Data().size(), 2u);
    int phoneId = 0;
    // The ids passed to AddRow before the insert are not relied on; the stored id is found by the
    // row's type.
    for (const auto& [rowId, row] : stored.Data())
        if (row.PersonalDataTypeID == 2) phoneId = rowId;
    ASSERT_NE(phoneId, 0);
    EXPECT_EQ(stored.Data().at(phoneId).DataValue, "„+7 812“ доб. 5");

    // The update keeps the phone row under its id with a new value and drops the address row.
    stored.Row().City = "Санкт-Петербург";
    stored.Row().Name = "Анна «Ведьма»";
    stored.ClearRows();
    stored.AddRow(phoneId, 2, "‚812‘ €");
    stored.Update();

    CContact again(dana, id);
    again.Query();
    EXPECT_EQ(again.Row().City, "Санкт-Петербург");
    // The company was not set again before the update, so this checks that fields loaded by Query
    // survive it.
    EXPECT_EQ(again.Row().CompanyName, company);
    ASSERT_EQ(again.Data().size(), 1u);
    EXPECT_EQ(again.Data().count(phoneId), 1u);
    EXPECT_EQ(again.Data().at(phoneId).DataValue, "‚812‘ €");
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=60"), "Анна «Ведьма»");
    // Rewriting the ticket's contact list must not leave the ticket locked.
    EXPECT_EQ(Count("SELECT LockedBy FROM Tickets WHERE TicketID=60"), 0);
}

TEST_P(DomainContact, RightsAndAddressRulesRefuseBeforeAnythingIsWritten) {
    const int ann = Create("Ann", "ann@example.com");
    struct Case {
        const char* what;
        int level;  // Eli's level on contacts, 0 for none
        // A plain function pointer, so the cases cannot capture anything; Ann's id reaches them as
        // an argument.
        std::string (*run)(domain::CActor&, int ann);
        std::string expected;  // the failure's code, "" when it passes
    };
    // Shared by two cases, so the same save is refused at level 2 and passes at level 3. Cara has
    // no address, which keeps the address rule out of the result.
    const auto insert = [](domain::CActor& eli, int) {
        CContact contact(eli, 0);
        contact.Row().Name = "Cara";
        return Failure([&] { contact.Insert(); });
    };
    const Case cases[] = {
        {"no right reads nothing", 0,
         [](domain::CActor& eli, int id) { return Failure([&] { CContact(eli, id).Query(); }); },
         "1283"},
        {"view reads", 2,
         [](domain::CActor& eli, int id) { return Failure([&] { CContact(eli, id).Query(); }); },
         ""},
        {"view does not create", 2, insert, "1283"},
        {"change creates", 3, insert, ""},
        {"change does not delete", 3,
         [](domain::CActor& eli, int id) { return Failure([&] { CContact(eli, id).Delete(); }); },
         "1283"},
        {"another contact's address is refused", 3,
         [](domain::CActor& eli, int) {
             CContact contact(eli, 0);
             contact.SetDefaultAddress("ann@example.com");
             return Failure([&] { contact.Insert(); });
         },
         "1541"},
        {"an address twice in one contact is refused", 3,
         [](domain::CActor& eli, int id) {
             CContact contact(eli, id);
             contact.Query();
             // The address is already Ann's own default, so the clash lies within one contact and
             // not between two.
             contact.AddRow(900, kPersonalDataEmail, "ann@example.com");
             return Failure([&] { contact.Update(); });
         },
         "1541"},
        {"an unknown contact is invalid", 4,
         [](domain::CActor& eli, int) { return Failure([&] { CContact(eli, 999).Query(); }); },
         "771"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rights of the previous case would otherwise add up with those of this one.
        Exec("DELETE FROM AccessControl");
        if (c.level) Grant(3, kContactsObject, c.level);
        // Grant clears the cached levels itself, but a case with level 0 skips Grant and would
        // still see the levels of the case before.
        domain::CAccessLevels::Instance().Clear();
        // Counted anew for each case, because the passing "change creates" case leaves Cara
        // behind.
        const int before = Rows();
        domain::CActor eli = Actor(3);
        const std::string failure = c.run(eli, ann);
        EXPECT_EQ(Code(failure), c.expected) << failure;
        if (!c.expected.empty()) {
            EXPECT_EQ(Rows(), before);
        }
    }
}

TEST_P(DomainContact, DeleteTrashesAndRestoreBringsBack) {
    const int ann = Create("Ann", "ann@example.com");
    const int bob = Create("Bob", "bob@example.com");
    Link(ann);
    Link(bob);
    const std::string annRow =
        "SELECT IsDeleted FROM Contacts WHERE ContactID=" + std::to_string(ann);
    domain::CActor dana = Actor(2, true);

    // The object is built from the id alone; Delete needs no Query before it.
    CContact(dana, ann).Delete();
    EXPECT_EQ(Count(annRow), kContactInTrash);
    EXPECT_EQ(Count("SELECT DeletedBy FROM Contacts WHERE ContactID=" + std::to_string(ann)), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentContacts WHERE ContactID=" + std::to_string(ann)),
              0);
    // Nothing had put Bob's name on the ticket before, so the delete must rebuild the whole list
    // and not just cut Ann out of it.
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=60"), "Bob");
    // An unknown contact fails with another code here than in Query, which gives 771.
    EXPECT_EQ(Code(Failure([&] { CContact(dana, 999).Delete(); })), "1793");

    // The result tells whether a contact was brought back, so a live one gives false, as does a
    // second restore of Ann.
    EXPECT_FALSE(CContact(dana, bob).Restore());  // live: left as it is
    EXPECT_TRUE(CContact(dana, ann).Restore());
    EXPECT_FALSE(CContact(dana, ann).Restore());
    EXPECT_EQ(Count(annRow), kContactLive);
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=60"), "Ann, Bob");
    // Link made two entries and the delete removed Ann's. Restore returns her to the ticket's list
    // but not to the agent's contact list.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentContacts"), 1);  // Bob's entry only

    // Restoring undoes a delete, so it asks for the delete level.
    CContact(dana, ann).Delete();
    // Level 3 is enough to create a contact but not to restore one.
    Grant(3, kContactsObject, 3);
    domain::CActor eli = Actor(3);
    EXPECT_EQ(Code(Failure([&] { CContact(eli, ann).Restore(); })), "1283");
    EXPECT_EQ(Count(annRow), kContactInTrash);
}

DOMAIN_TEST_DATABASES(DomainContact);

}  // namespace
