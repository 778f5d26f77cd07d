// The contact page: showing, the empty form (also from an address or the session's pending
// address), insert and update with the address rules and the personal-data diff, the answer
// after a failed save, the contact lock, and merging.
#include <map>

#include "foundation/ORVMutex.h"
#include "pages/people/ContactDetails.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/PostedForms.h"

namespace {

// The posted contact form: every field, with rows added by number.
struct ContactForm {
    // Starts as a full copy of the shared field list, so a test states only what it changes. The
    // map keeps one value for a name, which lets Set replace a default.
    std::map<std::string, std::string> fields{ContactFields().begin(), ContactFields().end()};
    // Comma-separated numbers of the added rows, in the order they were added.
    std::string collection;

    // Row(1, ...).Row(2, ...) gives the collection "1,2" and one type and one value field for each
    // number. Using a number twice would list it twice but keep only the last value.
    ContactForm& Row(int n, int type, const std::string& value) {
        collection += (collection.empty() ? "" : ",") + std::to_string(n);
        fields["PERSONALDATATYPE" + std::to_string(n)] = std::to_string(type);
        fields["PERSONALDATA" + std::to_string(n)] = value;
        return *this;
    }
    // The returned reference may point to a temporary form, as in ContactForm().Set(...), so
    // callers copy it or pass it on within the same expression.
    ContactForm& Set(const std::string& name, const std::string& value) {
        fields[name] = value;
        return *this;
    }
    // Values are written as they stand, without escaping, so a test value must not contain < or &.
    std::string Xml(const char* action) const {
        std::string xml = std::string("<Action>") + action + "</Action>";
        for (const auto& [name, value] : fields)
            xml += "<" + name + ">" + value + "</" + name + ">";
        return xml + "<PERSONALDATAIDCOLLECTION>" + collection + "</PERSONALDATAIDCOLLECTION>";
    }
};

class ContactDetails : public ContactPages {
protected:
    // No contact in the query makes this a new one; Update posts the same kind of form but names
    // the contact there.
    std::string Insert(const ContactForm& form) {
        return Run<CContactDetails>("/contact.orv", "", form.Xml("insert"));
    }
    std::string Update(int id, const ContactForm& form) {
        return Run<CContactDetails>("/contact.orv", "contact=" + std::to_string(id),
                                    form.Xml("update"));
    }
    // Includes contacts marked as deleted, so an unchanged count means that no row was added at
    // all.
    int Contacts() { return w.Count("SELECT COUNT(*) FROM Contacts"); }
};

TEST_P(ContactDetails, ShowsAContactWithItsRowsAndPickers) {
    ASSERT_EQ(Run<CContactDetails>("/contact.orv", "contact=10"), "");
    ExpectGolden(w.Xml(), "contacts/contact-show", {"DateCreated"});
    // The page max id is one more than the largest non-default row.
    EXPECT_TRUE(Has("PersonalDataMaxID=\"103\"")) << w.Xml();

    // Unlike the desktop client's details call, the page fails for an unknown contact. The line
    // break at the end is part of the message.
    EXPECT_EQ(Run<CContactDetails>("/contact.orv", "contact=99"),
              "ORV 771: Error - Invalid ContactID 99\n");

    // Without view rights on contacts nothing is shown.
    w.Exec({"DELETE FROM AccessControl WHERE ObjectID=3"});
    w.As(2, false, "Dana");
    EXPECT_NE(Run<CContactDetails>("/contact.orv", "contact=10").find("ORV 1283"),
              std::string::npos);
}

TEST_P(ContactDetails, AnAddressOpensItsOwnerOrPrefillsANewContact) {
    // Any of a contact's addresses finds it, whatever the letter case.
    ASSERT_EQ(RunForm<CContactDetails>("/contact.orv", "", "email=ANN.home%40example.com"), "");
    EXPECT_TRUE(Has("<Contact AccessLevel=\"4\" ID=\"10\"")) << w.Xml();

    // Nobody owns this address, so the page opens the form for a new contact, which has ID 0, with
    // the address already filled in and the type picker present.
    ASSERT_EQ(RunForm<CContactDetails>("/contact.orv", "", "email=new%40example.com"), "");
    EXPECT_EQ(entry.title, "New Contact");
    EXPECT_TRUE(Has("<Contact AccessLevel=\"4\" ID=\"0\">")) << w.Xml();
    EXPECT_TRUE(Has("<DefaultEmailAddress>new@example.com</DefaultEmailAddress>")) << w.Xml();
    EXPECT_TRUE(Has("<PersonalDataTypes")) << w.Xml();
}

TEST_P(ContactDetails, ThePendingSessionAddressIsUsedOnce) {
    // The session holds a flag and an address. The page acts on the address while the flag is set
    // and clears the flag, or each later visit to the empty form would open Bob again.
    w.agent.ContactEmailPending = 1;
    w.agent.ContactEmail = "bob@example.com";
    ASSERT_EQ(Run<CContactDetails>("/contact.orv", ""), "");
    EXPECT_TRUE(Has("ID=\"11\"")) << w.Xml();
    EXPECT_EQ(w.agent.ContactEmailPending, 0);
    // The same request now gives an element with no content: no contact was looked up and no
    // address filled in.
    ASSERT_EQ(Run<CContactDetails>("/contact.orv", ""), "");
    EXPECT_TRUE(Has("<Contact AccessLevel=\"4\" ID=\"0\"/>")) << w.Xml();
}

TEST_P(ContactDetails, InsertStoresALiveContactWithItsRows) {
    ContactForm form;
    form.Row(1, 1, "cara.work@example.com").Row(2, 2, "555-0199");
    ASSERT_EQ(Insert(form), "");
    // The new id is not known beforehand, so it is looked up by the name in the shared fields and
    // then compared with the one the answer reports.
    const std::string id = Text("SELECT ContactID FROM Contacts WHERE Name='Cara Cole'");
    EXPECT_TRUE(Has("<NewContact ID=\"" + id +
                    "\" Name=\"Cara Cole\" DefaultEmailAddress=\"cara@example.com\"/>"))
        << w.Xml();
    EXPECT_EQ(entry.title, "New Contact");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=" + id), "0");
    // The contact stores only the id of its default address; the address itself is a PersonalData
    // row, hence the join.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData INNER JOIN Contacts ON "
                   "DefaultEmailAddressID=PersonalDataID WHERE Contacts.ContactID=" +
                   id),
              "cara@example.com");
    // Three rows: the default address and the two posted ones.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE AgentID=0 AND ContactID=" + id), 3);
    EXPECT_EQ(Text("SELECT OwnerID FROM Contacts WHERE ContactID=" + id), "3");

    // A name alone is enough.
    ASSERT_EQ(Insert(ContactForm().Set("DEFAULTEMAIL", "").Set("FULLNAME", "Nobody Mail")), "");
}

TEST_P(ContactDetails, AddressRulesRefuseTheSaveAndKeepThePostedContact) {
    // Each case is a complete form with one thing wrong. The field is the form field that the page
    // is expected to report along with the message.
    struct Case {
        const char* name;
        ContactForm form;
        const char* message;
        const char* field;
    };
    // A row's number comes back in the field name, so Row(4, ...) is reported as PersonalData4,
    // and of two equal rows the first is named. The row that repeats the default has type 3, not
    // the e-mail type 1, so that check must go by the value.
    const Case cases[] = {
        {"no address, no name", ContactForm().Set("DEFAULTEMAIL", "").Set("FULLNAME", ""),
         "The default email address or full name must be specified", "DefaultEmail"},
        {"bad default", ContactForm().Set("DEFAULTEMAIL", "abc"),
         "The email address specified [abc] is invalid", "DefaultEmail"},
        {"bad row address", ContactForm().Row(4, 1, "x@"),
         "The email address specified [x@] is invalid", "PersonalData4"},
        {"row repeats the default", ContactForm().Row(2, 3, "cara@example.com"),
         "The email address cara@example.com is already in use", "PersonalData2"},
        {"two equal rows", ContactForm().Row(2, 1, "c2@example.com").Row(3, 1, "c2@example.com"),
         "The email address c2@example.com is already in use", "PersonalData2"},
        {"default of another contact", ContactForm().Set("DEFAULTEMAIL", "bob@example.com"),
         "The email address bob@example.com is already in use by another contact", "DefaultEmail"},
        {"secondary of another contact", ContactForm().Row(6, 1, "ann.home@example.com"),
         "The email address ann.home@example.com is already in use by another contact",
         "PersonalData6"},
    };
    const int before = Contacts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Insert(c.form), std::string("ORV 1541: ") + c.message);
        EXPECT_EQ(extra, c.field);
        // The answer still carries what was posted, as a new contact.
        EXPECT_TRUE(Has("ID=\"0\"")) << w.Xml();
        EXPECT_TRUE(Has("<City>Leeds</City>")) << w.Xml();
    }
    // Taken after all the cases, so that a single refused insert which left a row behind would
    // show here.
    EXPECT_EQ(Contacts(), before);
    // A deleted contact owns no address any more.
    EXPECT_EQ(Insert(ContactForm().Set("DEFAULTEMAIL", "dan@example.com")), "");
}

TEST_P(ContactDetails, UpdateDiffsTheRowsAndRevivesADeletedContact) {
    // Ann's rows 101 and 102 are shown with max id 103. Post 101 changed, 102 left out, a new
    // row 103, and a row numbered 101 again but at the max id, which is a new row.
    ContactForm form;
    // The posted max id divides the rows. 101 lies below 103 and updates the stored row, 103 does
    // not and is inserted, and 102, stored below the mark but not posted, is deleted.
    form.Set("FULLNAME", "Ann Baker")
        .Set("DEFAULTEMAIL", "ann@example.com")
        .Set("PERSONALDATAMAXID", "103")
        .Row(101, 1, "ann.new@example.com")
        .Row(103, 3, "555-0300");
    // Marks Ann as deleted first, so the save has to bring her back as well as change her.
    w.Exec({"UPDATE Contacts SET IsDeleted=1,DeletedBy=2 WHERE ContactID=10"});
    ASSERT_EQ(Update(10, form), "");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=10"), "0");
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=101"),
              "ann.new@example.com");
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=102"), "<none>");
    // The default address has its own form field, so row 100 stays although no posted row mentions
    // it.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=100"),
              "ann@example.com");
    // What remains is the default 100, the changed 101 and the new row.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=10"), 3);
    // The summaries of the live tickets name the new name.
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=50"), "Ann Baker, Bob_Smith");
    // Ticket 52 is linked to Ann too, yet its summary keeps the old name.
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=52"), "Ann Archer");
    EXPECT_TRUE(Has("<NewContact ID=\"10\" Name=\"Ann Baker\"")) << w.Xml();
    // The row just inserted has the highest id in the table. The answer's max id must lie one
    // above it, or the next save from this page would take that row for a new one and insert it
    // again.
    const int newId = w.Count("SELECT MAX(PersonalDataID) FROM PersonalData");
    EXPECT_TRUE(Has("PersonalDataMaxID=\"" + std::to_string(newId + 1) + "\"")) << w.Xml();

    // A row at or above the posted max id is inserted even when its number is a stored id.
    ContactForm again;
    again.Set("FULLNAME", "Ann Baker")
        .Set("DEFAULTEMAIL", "ann@example.com")
        .Set("PERSONALDATAMAXID", "101")
        .Row(101, 1, "ann.other@example.com");
    ASSERT_EQ(Update(10, again), "");
    // The stored row 101 is neither overwritten nor deleted, although the posted 101 did not refer
    // to it: a stored row at or above the posted max id is left alone, since the page had not
    // shown it.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=101"),
              "ann.new@example.com");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE DataValue='ann.other@example.com'"),
              1);

    // Another contact's address is refused and the answer keeps the contact's id.
    EXPECT_EQ(Update(10, ContactForm()
                             .Set("DEFAULTEMAIL", "ann@example.com")
                             .Set("PERSONALDATAMAXID", "0")
                             .Row(1, 1, "bob@example.com")),
              "ORV 1541: The email address bob@example.com is already in use by another contact");
    EXPECT_TRUE(Has("ID=\"10\"")) << w.Xml();
    // The form itself would pass as an insert; an update of an unknown id is refused instead of
    // creating a contact.
    EXPECT_EQ(Update(77, ContactForm()), "ORV 771: Error - Invalid ContactID 77\n");
}

TEST_P(ContactDetails, AHeldContactLockRefusesTheSave) {
    // A second holder in the same process stands for another save in progress.
    CContactMutex other;
    ASSERT_TRUE(other.Lock(0));
    const int before = Contacts();
    EXPECT_EQ(Insert(ContactForm()), "ORV 1792: Unable to aquire contact lock");
    // The posted form carries another name, so Bob's unchanged name below shows that the refusal
    // came before any write.
    EXPECT_EQ(Update(11, ContactForm()), "ORV 1792: Unable to aquire contact lock");
    EXPECT_EQ(Contacts(), before);
    EXPECT_EQ(Text("SELECT Name FROM Contacts WHERE ContactID=11"), "Bob_Smith");
    // The same insert succeeds once the lock is free, so nothing but the lock stood in its way.
    other.Unlock();
    EXPECT_EQ(Insert(ContactForm()), "");
}

TEST_P(ContactDetails, MergeFoldsTheSourceIntoTheDestination) {
    // Message 700 is linked to the source only, 701 to both. After the merge the destination must
    // have each of them once, which makes two links and not three.
    w.Exec({"INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (700,10)",
            "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (701,10)",
            "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (701,11)"});
    // Order matters: the first id is the source that is given up, the second the destination that
    // stays and is shown in the answer.
    ASSERT_EQ(RunForm<CContactDetails>("/contact.orv", "", "Action=merge&SELECTID=10,11"), "");
    EXPECT_TRUE(Has("<MERGE SOURCE=\"10\" DESTINATION=\"11\"/>")) << w.Xml();
    EXPECT_TRUE(Has("<Contact AccessLevel=\"4\" ID=\"11\"")) << w.Xml();
    // Ticket 50 was linked to both: one link stays. 51 and 52 move.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketContacts WHERE ContactID=10"), 0);
    // Tickets 50, 51 and 52, with the shared link on 50 counted once.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketContacts WHERE ContactID=11"), 3);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM OutboundMessageContacts WHERE ContactID=11"), 2);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM OutboundMessageContacts WHERE ContactID=10"), 0);
    // Only e-mail rows move; the destination keeps its default.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=11 AND "
                      "PersonalDataTypeID=1"),
              3);
    // Row 102 is not an e-mail row, so it stays with the source contact.
    EXPECT_EQ(Text("SELECT ContactID FROM PersonalData WHERE PersonalDataID=102"), "10");
    // Ann's former default address arrives as an ordinary row of Bob's and does not replace his
    // default, row 110.
    EXPECT_EQ(Text("SELECT DefaultEmailAddressID FROM Contacts WHERE ContactID=11"), "110");
    // The source is only marked as deleted. Its record stays in the table, and so does the data
    // that was not moved.
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=10"), "1");
    EXPECT_EQ(Text("SELECT DeletedBy FROM Contacts WHERE ContactID=10"), "1");
    // The summary is stored text on the ticket, so it has to be rewritten when the link moves from
    // Ann to Bob.
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=51"), "Bob_Smith");
}

TEST_P(ContactDetails, MergeRefusesWhatWouldLoseLinks) {
    // A single id is taken as the source, so it is the destination that is reported missing. An
    // unknown or trashed contact is refused on either side, and the message names that contact
    // whatever its position.
    const struct {
        const char* ids;
        const char* failure;
    } cases[] = {
        {"", "ORV 771: A Source ContactID must be specified"},
        {"10", "ORV 771: A Destination ContactID must be specified"},
        {"10,10", "ORV 771: A contact cannot be merged into itself"},
        {"10,99", "ORV 771: Error - Invalid ContactID 99\n"},
        {"99,10", "ORV 771: Error - Invalid ContactID 99\n"},
        // Contact 13 is in the trash: neither side of a merge.
        {"10,13", "ORV 771: Contact 13 is in the trash: restore it first."},
        {"13,10", "ORV 771: Contact 13 is in the trash: restore it first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        EXPECT_EQ(RunForm<CContactDetails>("/contact.orv", "",
                                           std::string("Action=merge&SELECTID=") + c.ids),
                  c.failure);
    }
    // Checked once after all the refusals: Ann still has her three ticket links and three data
    // rows and is not deleted, and nothing was linked to contact 13. A merge that failed only
    // after moving something would show here.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketContacts WHERE ContactID=10"), 3);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketContacts WHERE ContactID=13"), 0);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=10"), 3);
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=10"), "0");
}

// Parameterised tests run only for a fixture that is instantiated, which this line does for the
// tests above.
CONTACT_TEST_SUITE(ContactDetails);

}  // namespace
