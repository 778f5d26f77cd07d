// A page world with a few contacts, their personal data and tickets, run on every available
// database; helpers run a contact page and answer "" or the failure's code and text.
#pragma once

#include <string>

#include "pages/framework/AgentCategories.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

// Contacts 10 "Ann Archer" (default 100 ann@example.com, 101 ann.home@example.com, 102 a
// telephone number; owner Dana), 11 "Bob_Smith" (110 bob@example.com, Acme, address in the
// second line), 12 without a name (120 nameless@example.com), 13 deleted (130 dan@example.com),
// 14 "BobXSmith" (140 bobx@example.com). Tickets 50 (Sales, open), 51 (Billing, closed with a
// tickler), 52 (deleted); 50-52 are Ann's, 50 also Bob's.
// Agents 2 and 3 are members of group 1 (all agents).
inline void SeedContacts(PageWorld& w) {
    // Goes first because the rows below refer to agents and ticket boxes that are not inserted
    // here.
    SeedPeople(w);
    // Ids are given explicitly so that tests can name rows by number. A contact's addresses are
    // PersonalData rows of type 1, and DefaultEmailAddressID picks one of them: contact 10 has
    // addresses 100 and 101, and 100 is the default. Type 2 is a telephone number. Tests compare
    // exact ids, counts and golden output, so a row added here can change the expected results of
    // several of them.
    w.Exec({
        // Group 1 holds every agent.
        "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)",
        "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,1)",
        "INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,OwnerID,"
        "DefaultEmailAddressID,DateCreated) VALUES (10,'Ann Archer','','',0,2,100,"
        "'2024-01-02 10:00:00')",
        "INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,OwnerID,"
        "DefaultEmailAddressID,DateCreated) VALUES (11,'Bob_Smith','Acme','1 Main St',0,0,110,"
        "'2024-01-02 10:00:00')",
        "INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,OwnerID,"
        "DefaultEmailAddressID,DateCreated) VALUES (12,'','','',0,0,120,'2024-01-02 10:00:00')",
        "INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,OwnerID,"
        "DefaultEmailAddressID,DateCreated) VALUES (13,'Deleted Dan','','',1,0,130,"
        "'2024-01-02 10:00:00')",
        "INSERT INTO Contacts (ContactID,Name,CompanyName,StreetAddress2,IsDeleted,OwnerID,"
        "DefaultEmailAddressID,DateCreated) VALUES (14,'BobXSmith','','',0,0,140,"
        "'2024-01-02 10:00:00')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (100,10,0,1,'ann@example.com','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (101,10,0,1,'ann.home@example.com','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (102,10,0,2,'555-0100','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (110,11,0,1,'bob@example.com','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (120,12,0,1,'nameless@example.com','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (130,13,0,1,'dan@example.com','')",
        "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,"
        "Note) VALUES (140,14,0,1,'bobx@example.com','')",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler) "
        "VALUES (50,2,7,2,'Order','Ann Archer, Bob_Smith',3,'2024-01-02 10:00:00',"
        "'2024-01-03 10:00:00',0,0,1,0)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler) "
        "VALUES (51,1,8,0,'','',1,'2024-01-02 10:00:00','2024-01-04 10:00:00',0,3,1,1)",
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler) "
        "VALUES (52,2,7,0,'Gone','Ann Archer',3,'2024-01-02 10:00:00','2024-01-05 10:00:00',1,0,"
        "1,0)",
        "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (1,50,10)",
        "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (2,51,10)",
        "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (3,52,10)",
        "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (4,50,11)",
    });
    // Rows with explicit ids can leave a database's own counter behind, and a page's next insert
    // could then be given an id already in use. A table seeded here with explicit ids needs an
    // entry in this list. Only the first entry spells out std::pair, which fixes the element type
    // for the others.
    for (auto [table, key] : {std::pair{"Contacts", "ContactID"},
                              {"PersonalData", "PersonalDataID"},
                              {"Tickets", "TicketID"},
                              {"TicketContacts", "TicketContactID"}})
        SyncIdentity(w.db.Query(), table, key);
    // The categories each agent may read follow the category rights.
    RefreshAgentTicketCategories(w.db.Conn());
}

// Base of the contact page tests. GoogleTest builds a new object for each test and database, so
// every test starts from freshly seeded rows and signed in as an administrator. A test may call
// Run several times: rows and the signed-in agent carry over between calls, while the XML and the
// page entry belong to the latest one.
class ContactPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    ContactPages() : w(GetParam()) {}

    // Seeding happens here and not in the constructor because FAIL returns from the function it is
    // in, which a constructor does not allow. A fatal failure here also makes GoogleTest skip the
    // test body, so a broken seed is reported once with its cause.
    void SetUp() override {
        try {
            SeedContacts(w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        w.As(1, true, "Administrator");
    }

    // Runs Page for path; xmlForm, when given, is posted as an XML form.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        // With a form, POSTXML=1 is appended: "ContactID=10" becomes "ContactID=10&POSTXML=1", and
        // an empty query becomes just "POSTXML=1" without a leading ampersand. Without a form the
        // query goes out unchanged.
        w.Begin(path, xmlForm.empty() ? query : (query.empty() ? "" : query + "&") + "POSTXML=1",
                xmlForm);
        return Call<Page>();
    }

    // Runs Page for path with an url-encoded form body.
    template <class Page>
    std::string RunForm(const std::string& path, const std::string& query,
                        const std::string& body) {
        // The body is not XML here, so no POSTXML flag is added.
        w.BeginForm(path, query, body);
        return Call<Page>();
    }

    // Serves the request that Run or RunForm has just prepared, so one of them must come first.
    // The lambda turns a failure into text, and a page that succeeds gives an empty string.
    template <class Page>
    std::string Call() {
        // A new entry keeps the title and other values of an earlier page from passing for this
        // one's.
        entry = PageEntry_t();
        return ServePage<Page>(w.request, entry, [this] {
            try {
                // Rethrows the exception being handled to find out its type, which works only
                // while one is active. Only a CORVException has extra text to keep; after another
                // kind of exception, extra still holds the earlier value.
                throw;
            } catch (const CORVException& e) {
                extra = e.m_extra.str();
            } catch (...) {
            }
            // The inner handlers have finished by now, so the current exception is again the one
            // the page threw.
            return DescribeCurrentException();
        });
    }

    // Reads the first column of the first row as text. The buffer holds 511 characters and the
    // terminator, so this suits short values only.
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

    // A plain text search, so attribute order and escaping count. Include the closing quote after
    // an id: without it, ID="5 would also match ID="50.
    bool Has(const std::string& part) const { return w.Xml().find(part) != std::string::npos; }

    PageWorld w;
    PageEntry_t entry;
    std::string extra;  // extra text of the last failure
};

// Use once per suite, at namespace scope. The database kind becomes the last part of each test
// name, so a failure shows which database it came from.
#define CONTACT_TEST_SUITE(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(CTestDb::AvailableKinds()), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
