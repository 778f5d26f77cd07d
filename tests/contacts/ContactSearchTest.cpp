// Contact search: which live contacts each criterion finds (wildcards in the text match
// literally), the row limit, the merge source, the form, and deleting contacts.
#include "pages/people/ContactSearch.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"

namespace {

class ContactSearch : public ContactPages {
protected:
    // The query of a search with every criterion empty but those given.
    static std::string Query(const std::string& given, int maxLines = 10) {
        std::string q = "Action=search&MAXLINES=" + std::to_string(maxLines) +
                        "&CONTACT_OWNER=0&CONTACT_PERSONALDATA_TYPE=0";
        for (const char* name :
             {"CONTACT_NAME", "CONTACT_EMAIL", "CONTACT_COMPANY_NAME", "CONTACT_WEBSITE",
              "CONTACT_ADDRESS", "CONTACT_CITY", "CONTACT_STATE", "CONTACT_COUNTRY", "CONTACT_ZIP",
              "CONTACT_PERSONALDATA_VALUE"}) {
            const std::string key = std::string("&") + name + "=";
            if (given.find(key.substr(1)) == std::string::npos) q += key;
        }
        for (const char* exact :
             {"CONTACT_NAME_EXACT", "CONTACT_EMAIL_EXACT", "CONTACT_COMPANY_NAME_EXACT",
              "CONTACT_WEBSITE_EXACT", "CONTACT_ADDRESS_EXACT", "CONTACT_CITY_EXACT",
              "CONTACT_STATE_EXACT", "CONTACT_COUNTRY_EXACT", "CONTACT_ZIP_EXACT",
              "CONTACT_PERSONALDATA_EXACT"})
            if (given.find(std::string(exact) + "=") == std::string::npos)
                q += std::string("&") + exact + "=0";
        // Given values override the defaults above (a repeated name keeps its last value).
        return q + "&" + given;
    }

    // The listed contact ids, in order.
    std::string Found(const std::string& given) {
        const std::string failure = Run<CContactSearch>("/contactsearchresults.orv", Query(given));
        if (!failure.empty()) return failure;
        std::string ids, xml = w.Xml();
        for (size_t at = xml.find("<Item ID=\""); at != std::string::npos;
             at = xml.find("<Item ID=\"", at + 1)) {
            const size_t start = at + 10;
            ids += (ids.empty() ? "" : ",") + xml.substr(start, xml.find('"', start) - start);
        }
        return ids;
    }
};

TEST_P(ContactSearch, CriteriaFindTheirContacts) {
    w.Exec({"UPDATE Contacts SET City='Leeds' WHERE ContactID=14",
            "UPDATE Contacts SET StreetAddress1='9 Main Road' WHERE ContactID=14"});
    const struct {
        const char* given;
        const char* ids;
    } cases[] = {
        // Name order; the deleted contact never shows. The nameless contact sorts first.
        {"CONTACT_NAME=", "12,10,11,14"},
        // An underscore is itself, not any one character.
        {"CONTACT_NAME=b_s", "11"},
        {"CONTACT_NAME=%25", ""},
        {"CONTACT_NAME=bob", "11,14"},
        {"CONTACT_NAME=bob&CONTACT_NAME_EXACT=1", ""},
        {"CONTACT_NAME=bobxsmith&CONTACT_NAME_EXACT=1", "14"},
        // Any e-mail row; exact only the whole address.
        {"CONTACT_EMAIL=home", "10"},
        {"CONTACT_EMAIL=ann&CONTACT_EMAIL_EXACT=1", ""},
        {"CONTACT_EMAIL=ann.home%40example.com&CONTACT_EMAIL_EXACT=1", "10"},
        // Either address line.
        {"CONTACT_ADDRESS=main", "11,14"},
        {"CONTACT_COMPANY_NAME=acm&CONTACT_CITY=", "11"},
        {"CONTACT_CITY=leeds&CONTACT_CITY_EXACT=1", "14"},
        // Personal data of any type, or of the type asked.
        {"CONTACT_PERSONALDATA_VALUE=0100", "10"},
        {"CONTACT_PERSONALDATA_VALUE=0100&CONTACT_PERSONALDATA_TYPE=3", ""},
        {"CONTACT_PERSONALDATA_VALUE=0100&CONTACT_PERSONALDATA_TYPE=2", "10"},
        {"CONTACT_OWNER=2", "10"},
        // The merge source is never its own destination.
        {"CONTACT_NAME=bob&MERGESOURCEID=11", "14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(Found(c.given), c.ids);
    }
}

TEST_P(ContactSearch, RowLimitAndItemShape) {
    ASSERT_EQ(Run<CContactSearch>("/contactsearchresults.orv", Query("MERGE=13", 2)), "");
    ExpectGolden(w.Xml(), "contacts/contactsearchresults-limit");
    ASSERT_EQ(Run<CContactSearch>("/contactsearchresults.orv", Query("", 4)), "");
    EXPECT_FALSE(Has("<More")) << w.Xml();

    EXPECT_EQ(Run<CContactSearch>("/contactsearchresults.orv", Query("MERGE=99")),
              "ORV 771: Invalid Merge Source ContactID (99)");
    // The search needs every criterion.
    EXPECT_EQ(
        Run<CContactSearch>("/contactsearchresults.orv", "Action=search&MAXLINES=5").substr(0, 8),
        "ORV 1536");
}

TEST_P(ContactSearch, FormListsAgentsAndTypes) {
    w.agent.MaxRowsPerPage = 40;
    ASSERT_EQ(Run<CContactSearch>("/contactsearch.orv", ""), "");
    EXPECT_TRUE(Has("<Parameters MaxRecs=\"40\"/>")) << w.Xml();
    EXPECT_TRUE(Has("<AgentNames")) << w.Xml();
    EXPECT_TRUE(Has("<PersonalDataTypes")) << w.Xml();
}

TEST_P(ContactSearch, DeleteSoftDeletesAndUpdatesTicketSummaries) {
    w.Exec({"INSERT INTO AgentContacts (AgentID,ContactID) VALUES (2,11)",
            "INSERT INTO AgentContacts (AgentID,ContactID) VALUES (3,11)"});
    ASSERT_EQ(Run<CContactSearch>("/contactsearchresults.orv", "",
                                  "<Action>delete</Action><SelectID>11,13</SelectID>"),
              "");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=11"), "1");
    EXPECT_EQ(Text("SELECT DeletedBy FROM Contacts WHERE ContactID=11"), "1");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AgentContacts WHERE ContactID=11"), 0);
    EXPECT_EQ(Text("SELECT Contacts FROM Tickets WHERE TicketID=50"), "Ann Archer");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketContacts WHERE ContactID=11"), 1);
    // One refresh signal however many contacts.
    EXPECT_EQ(w.Xml().find("<Refresh"), w.Xml().rfind("<Refresh")) << w.Xml();

    // An id without a row fails; the ones before it stay deleted.
    EXPECT_EQ(Run<CContactSearch>("/contactsearchresults.orv", "",
                                  "<Action>delete</Action><SelectID>14,99</SelectID>"),
              "ORV 1793: Unable to delete contact (99). The contact does not exist.");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=14"), "1");

    // Deleting needs the delete level on contacts.
    w.As(2, false, "Dana");
    EXPECT_NE(Run<CContactSearch>("/contactsearchresults.orv", "",
                                  "<Action>delete</Action><SelectID>10</SelectID>")
                  .find("ORV 1283"),
              std::string::npos);
    EXPECT_EQ(Text("SELECT IsDeleted FROM Contacts WHERE ContactID=10"), "0");
}

CONTACT_TEST_SUITE(ContactSearch);

}  // namespace
