// The ticket search page (criteria, access limits, result rows, actions) and the
// administrator's unlock page, on every available database.
#include <strings.h>

#include <cctype>

#include "db/Statement.h"
#include "db/records/Schema.h"
#include "domain/AccessLevels.h"
#include "foundation/ORVString.h"
#include "pages/tickets/TicketSearch.h"
#include "pages/tickets/UnlockTicket.h"
#include "runtime/XSLTranslator.h"
#include "tests/support/Golden.h"
#include "tests/support/PostedForms.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

class SearchPages : public TicketListPages {
protected:
    std::string Search(const std::string& criteria) {
        return Run<CTicketSearch>("/ticketsearchresults.orv",
                                  "ACTION=search&SORTBY=5&SORTASCENDING=1&" + criteria);
    }

    // Searches the open tickets by each case's criteria and expects the tickets the plain
    // statement found, in its order.
    void ExpectAsPlain(const std::string& term,
                       std::initializer_list<std::pair<std::string, std::vector<int32_t>>> cases) {
        for (const auto& [criteria, plain] : cases) {
            SCOPED_TRACE(criteria + " (" + term + ")");
            ASSERT_EQ(Search(criteria + "&STATEID=2"), "");
            EXPECT_EQ(ItemIds(), std::vector<int>(plain.begin(), plain.end()));
        }
    }

    // The result page as the agent reads it: the page's document through its stylesheet.
    std::string Rendered() {
        CXSLTranslator xsl;
        EXPECT_EQ(xsl.Create(), 0);
        std::string xml = w.Xml(), html;
        xsl.Translate(xml, (std::string(ORV_SOURCE_DIR) + "/web/ticketsearchresults.orv").c_str(),
                      html);
        return html;
    }

    // Posts a url-encoded form to the unlock page, served as the worker serves it.
    std::string Unlock(const std::string& body) {
        w.Begin("/unlockticket.orv", "");
        w.http->method = "POST";
        w.http->body = body;
        w.http->vars["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
        w.request.Init(w.http->Prepare());
        w.request.m_agentSession = &w.agent;
        ApplyPageTableRow(w.request, entry);
        CUnlockTicket page(&w.request);
        try {
            page.Serve(entry);
        } catch (const CORVException& e) {
            return "ORV " + std::to_string(e.m_code);
        }
        return "";
    }
};

TICKETLIST_TEST_SUITE(SearchPages);

TEST_P(SearchPages, CriteriaSelectTickets) {
    w.As(1, true, "admin");
    struct Case {
        const char* criteria;
        std::vector<int> ids;
    } cases[] = {
        {"STATEID=0", {60, 61, 62, 63, 64, 65}},
        {"STATEID=2", {60, 62, 63, 64}},
        {"STATEID=5", {65}},
        {"STATEID=1", {61}},
        {"SUBJECT=beta&SUBJECT_EXACT=0&STATEID=0", {61, 62}},
        {"SUBJECT=Beta&SUBJECT_EXACT=1", {61, 62}},
        {"SUBJECT=Alpha&SUBJECT2=Filed&ANDOR=1", {60, 64}},
        {"SUBJECT=Alpha&SUBJECT2=Filed&ANDOR=0", {}},
        {"TICKETID=60,63", {60, 63}},
        {"TICKETID=60,x,63", {60, 63}},  // a typed criterion drops what is not a number
        {"TICKETID=abc, ,", {}},
        {"TICKETID=x,62&TICKETIDMATCH=2", {63, 64, 65}},
        {"TICKETID=62&TICKETIDMATCH=1", {60, 61}},
        {"TICKETID=62&TICKETIDMATCH=2&STATEID=9", {}},
        {"TICKETID=62&TICKETIDMATCH=2", {63, 64, 65}},
        {"TICKETLOCKSTATEID=0&PRIORITYID=2", {62}},
        {"TICKETLOCKSTATEID=1&PRIORITYID=2&STATEID=2", {63, 64}},
        {"OWNERID=0&STATEID=2", {60}},
        {"TICKETBOXID=7", {64}},
        {"USE_CREATED_DATE=1&CREATE_START_DATE=1,2,2024&CREATE_END_DATE=1,3,2024", {61, 62}},
        {"TICKET_NOTE=n", {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        ASSERT_EQ(Search(c.criteria), "");
        EXPECT_EQ(ItemIds(), c.ids);
    }
}

// The search box's one text finds a ticket by its number, subject, contact name or address or a
// live message's text, and leaves deleted tickets out unless the state "Deleted" asks for them;
// unsaved tickets stay out of every search.
TEST_P(SearchPages, QuickTextUsesEveryCriterion) {
    w.As(1, true, "admin");
    w.Exec(
        {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(700,'Quincy Reed',0,0)",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue) VALUES (700,700,0,1,'q.reed@shop.example')",
         "INSERT INTO TicketContacts (TicketContactID,TicketID,ContactID) VALUES (700,62,700)",
         "UPDATE InboundMessages SET Body='The printer jams' WHERE InboundMessageID=901",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Body) VALUES "
         "(700,61,1,'a secret remark')",
         "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
         "PriorityID,IsDeleted,LockedBy,TicketCategoryID,UseTickler,FolderID) VALUES "
         "(66,2,8,1,'Beta unsaved','',2,3,1,1,0,0)"});
    struct Case {
        const char* criteria;
        std::vector<int> ids;
    } cases[] = {
        {"QUICK=beta&STATEID=0", {61, 62}},
        {"QUICK=quincy&STATEID=0", {62}},
        {"QUICK=shop.example&STATEID=0", {62}},
        {"QUICK=jams&STATEID=0", {60}},
        {"QUICK=secret&STATEID=0", {}},
        {"QUICK=63&STATEID=0", {63}},
        {"QUICK=%2363&STATEID=0", {63}},
        {"QUICK=gone&STATEID=0", {}},
        {"QUICK=gone&STATEID=5", {65}},
        {"QUICK=%25&STATEID=2", {}},
        // The full search shows an unsaved ticket to its author (66 is the searcher's own).
        {"STATEID=0", {60, 61, 62, 63, 64, 65, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        ASSERT_EQ(Search(c.criteria), "");
        EXPECT_EQ(ItemIds(), c.ids);
    }
}

TEST_P(SearchPages, WildcardsInTermsMatchLiterally) {
    w.As(1, true, "admin");
    w.Exec({"UPDATE Tickets SET Subject='50% off' WHERE TicketID=60",
            "UPDATE Tickets SET Subject='500 off' WHERE TicketID=61",
            "UPDATE Tickets SET Subject='a_b' WHERE TicketID=62",
            "UPDATE Tickets SET Subject='axb' WHERE TicketID=63"});
    for (auto [criteria, ids] : {std::pair{"SUBJECT=50%25", std::vector<int>{60}},
                                 {"SUBJECT=a_b", {62}},
                                 {"SUBJECT=50%25 off&SUBJECT_EXACT=1", {60}},
                                 {"SUBJECT=%27 OR 1=1 --", {}}}) {
        SCOPED_TRACE(criteria);
        ASSERT_EQ(Search(criteria), "");
        EXPECT_EQ(ItemIds(), ids);
    }
}

// Words of subjects and message texts are looked up in each database's trigram index: the
// tickets found, and their order, are those the plain LIKE statement finds, whatever the case,
// script or length of the word, and after rows were added, changed and removed.
const CStatement<int32_t(std::string)> kPlainSubject{
    "SearchTest.PlainSubject",
    "SELECT TicketID FROM Tickets WHERE IsDeleted=0 AND TicketStateID>1 AND Subject LIKE ? "
    "ORDER BY TicketID"};
const CStatement<int32_t(std::string, std::string)> kPlainMessageSubject{
    "SearchTest.PlainMessageSubject",
    "SELECT TicketID FROM Tickets WHERE IsDeleted=0 AND TicketStateID>1 AND (TicketID IN (SELECT "
    "TicketID FROM InboundMessages WHERE Subject LIKE ?) OR TicketID IN (SELECT TicketID FROM "
    "OutboundMessages WHERE Subject LIKE ?)) ORDER BY TicketID"};
const CStatement<int32_t(std::string, std::string)> kPlainBody{
    "SearchTest.PlainBody",
    "SELECT TicketID FROM Tickets WHERE IsDeleted=0 AND TicketStateID>1 AND (TicketID IN (SELECT "
    "TicketID FROM InboundMessages WHERE Body LIKE ?) OR TicketID IN (SELECT TicketID FROM "
    "OutboundMessages WHERE Body LIKE ?)) ORDER BY TicketID"};
const CStatement<int32_t(std::string, std::string, std::string, std::string, std::string)>
    kPlainQuick{
        "SearchTest.PlainQuick",
        "SELECT TicketID FROM Tickets WHERE IsDeleted=0 AND TicketStateID>1 AND (Subject "
        "LIKE ? OR TicketID IN (SELECT TicketID FROM InboundMessages WHERE IsDeleted=0 AND "
        "Body LIKE ?) OR TicketID IN (SELECT TicketID FROM OutboundMessages WHERE "
        "IsDeleted=0 AND Body LIKE ?) OR TicketID IN (SELECT TicketContacts.TicketID FROM "
        "TicketContacts INNER JOIN Contacts ON Contacts.ContactID=TicketContacts.ContactID "
        "WHERE Contacts.Name LIKE ? OR Contacts.ContactID IN (SELECT ContactID FROM "
        "PersonalData WHERE PersonalDataTypeID=1 AND DataValue LIKE ?))) ORDER BY TicketID"};
// Name and address patterns: "%" for either leaves that part out.
const CStatement<int32_t(std::string, std::string, std::string)> kPlainContact{
    "SearchTest.PlainContact",
    "SELECT TicketID FROM Tickets WHERE IsDeleted=0 AND TicketStateID>1 AND TicketID IN (SELECT "
    "TicketContacts.TicketID FROM TicketContacts INNER JOIN Contacts ON "
    "Contacts.ContactID=TicketContacts.ContactID WHERE Contacts.Name LIKE ? AND (? = '%' OR "
    "Contacts.ContactID IN (SELECT ContactID FROM PersonalData WHERE PersonalDataTypeID=1 AND "
    "DataValue LIKE ?))) ORDER BY TicketID"};

// A term as the plain statements and the URL take it: escaped for LIKE, as a pattern that
// finds it anywhere, and encoded.
struct TermPatterns {
    std::string escaped, like, url;
};
TermPatterns Patterns(const char* term) {
    CORVString escaped(term);
    escaped.EscapeLikePattern();
    return {escaped.str(), "%" + escaped.str() + "%", UrlEncoded(term)};
}

TEST_P(SearchPages, WordSearchesFindWhatLikeFinds) {
    w.As(1, true, "admin");
    w.Exec({"UPDATE Tickets SET Subject='Счёт за май: 5€' WHERE TicketID=60",
            "UPDATE Tickets SET Subject='СЧЁТ ЗА ИЮНЬ' WHERE TicketID=62",
            "UPDATE Tickets SET Subject='Refund \"urgent\" 50%_off' WHERE TicketID=63",
            "UPDATE Tickets SET Subject='refund of 5 EUR' WHERE TicketID=64",
            "UPDATE InboundMessages SET Subject='Re: счёт', Body='Оплатил 12€ вчера' WHERE "
            "InboundMessageID=900",
            "UPDATE InboundMessages SET Subject='Printer', Body='The PRINTER jams again' WHERE "
            "InboundMessageID=901",
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,Subject,Body) VALUES "
            "(902,63,0,'old words','the printer was replaced')",
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Subject,Body) "
            "VALUES (700,62,0,'Ваш счёт','Сумма: 7 € к оплате; printer ok')",
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Subject,Body) "
            "VALUES (701,64,0,'Refund','Refunded in full')",
            // The index follows every change in the same transaction.
            "UPDATE Tickets SET Subject='refund of 5 € (EUR)' WHERE TicketID=64",
            "UPDATE OutboundMessages SET Body='Refund sent' WHERE OutboundMessageID=701",
            "DELETE FROM InboundMessages WHERE InboundMessageID=902",
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,"
            "TicketCategoryID,FolderID,DateCreated) VALUES (67,2,8,0,'Refund',0,1,0,"
            "'2024-01-07 09:00:00')"});
    if (w.db.GetKind() == CTestDb::Kind::SQLite)
        // Words in more subjects and messages than the index is asked for are looked for in
        // the newest tickets first: deleted tickets hold them here, so that the found ones stay
        // few.
        w.db.ExecRaw(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
            "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,"
            "TicketCategoryID,FolderID) SELECT 2,8,0,'refund ' || i,1,1,0 FROM n");
    if (w.db.GetKind() == CTestDb::Kind::SQLite)
        // And so many have the whole subject that they are looked for newest first too.
        w.db.ExecRaw(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) "
            "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,"
            "TicketCategoryID,FolderID) SELECT 2,8,0,'REFUND',1,1,0 FROM n");
    if (w.db.GetKind() == CTestDb::Kind::SQLite)
        for (const char* table : {"InboundMessages", "OutboundMessages"})
            w.db.ExecRaw(std::string("INSERT INTO ") + table +
                         " (TicketID,IsDeleted,Subject,Body) SELECT TicketID,0,'Refund',"
                         "'refund sent' FROM Tickets WHERE IsDeleted=1 AND TicketID > 100");
    const char* const terms[] = {"счёт",     "СЧЁТ", "Счёт за",    "5€",      "5 €",
                                 "€",        ": 5€", "€ к",        "refund",  "REFUND",
                                 "fund",     "re",   "\"urgent\"", "50%_",    "printer",
                                 "replaced", "jams", "sent",       "in full", "нет такого"};
    for (const char* term : terms) {
        const auto [escaped, like, url] = Patterns(term);
        ExpectAsPlain(
            term, {
                      {"SUBJECT=" + url, kPlainSubject.All(w.db.Conn(), like)},
                      {"SUBJECT_EXACT=1&SUBJECT=" + url, kPlainSubject.All(w.db.Conn(), escaped)},
                      {"MSGSUBJECT=" + url, kPlainMessageSubject.All(w.db.Conn(), like, like)},
                      {"MESSAGE_BODY=" + url, kPlainBody.All(w.db.Conn(), like, like)},
                      {"QUICK=" + url, kPlainQuick.All(w.db.Conn(), like, like, like, like, like)},
                  });
    }
    // The seeded set finds something in each way, so that the equality above is not empty.
    EXPECT_FALSE(kPlainSubject.All(w.db.Conn(), std::string("%Счёт%")).empty());
    EXPECT_FALSE(kPlainBody.All(w.db.Conn(), std::string("%printer%"), "%printer%").empty());
    EXPECT_TRUE(kPlainBody.All(w.db.Conn(), std::string("%replaced%"), "%replaced%").empty());
    EXPECT_EQ(kPlainSubject.All(w.db.Conn(), std::string("REFUND")), std::vector<int32_t>{67});
}

// Contacts are found by words of their names and addresses through the same indexes: what the
// plain LIKE finds, whole addresses and names too, and when so many contacts hold a word that
// each ticket's contacts are tested instead.
TEST_P(SearchPages, ContactSearchesFindWhatLikeFinds) {
    w.As(1, true, "admin");
    w.Exec(
        {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(700,'Quincy Reed',0,0)",
         "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(701,'Фёдор Ёлкин',0,0)",
         "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(702,'Ann_50%',0,0)",
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(700,0,1,'q.reed@shop.example')",
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(700,0,1,'Quincy@Home.example')",
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(701,0,1,'фёдор@почта.example')",
         // A telephone number and an address of no contact find nothing.
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(702,0,2,'shop.example 555')",
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(799,0,1,'ann_50@shop.example')",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (62,700)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (64,700)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (60,701)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (63,702)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (65,700)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (60,799)",
         // The index follows changes.
         "UPDATE Contacts SET Name='Quincy Reede' WHERE ContactID=700",
         "UPDATE PersonalData SET DataValue='q.reede@shop.example' WHERE "
         "DataValue='q.reed@shop.example'"});
    if (w.db.GetKind() == CTestDb::Kind::SQLite)
        // More contacts hold "example" than the index is asked for.
        w.db.ExecRaw(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
            "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) SELECT "
            "10000 + i,0,1,'bulk' || i || '@example.org' FROM n");
    const char* const terms[] = {"quincy",
                                 "QUINCY",
                                 "reede",
                                 "Ёлкин",
                                 "фёдор@",
                                 "ann_50",
                                 "50%",
                                 "shop.example",
                                 "home",
                                 "example",
                                 "qu",
                                 "@",
                                 "q.reede@shop.example",
                                 "нет такого"};
    for (const char* term : terms) {
        const auto [escaped, like, url] = Patterns(term);
        ExpectAsPlain(
            term, {
                      {"CONTACT_NAME=" + url, kPlainContact.All(w.db.Conn(), like, "%", "%")},
                      {"CONTACT_EMAIL=" + url, kPlainContact.All(w.db.Conn(), "%", like, like)},
                      {"CONTACT_NAME=qu&CONTACT_EMAIL=" + url,
                       kPlainContact.All(w.db.Conn(), "%qu%", like, like)},
                      {"CONTACT_EMAIL_EXACT=1&CONTACT_EMAIL=" + url,
                       kPlainContact.All(w.db.Conn(), "%", escaped, escaped)},
                      {"CONTACT_NAME_EXACT=1&CONTACT_NAME=" + url,
                       kPlainContact.All(w.db.Conn(), escaped, "%", "%")},
                      {"QUICK=" + url, kPlainQuick.All(w.db.Conn(), like, like, like, like, like)},
                  });
    }
    EXPECT_EQ(kPlainContact.All(w.db.Conn(), "%", "%shop.example%", "%shop.example%"),
              (std::vector<int32_t>{62, 64}));
}

// One table of searches with the same answers on every database: case is ignored in every script
// (Cyrillic, Greek, Latin with accents), in ticket subjects, contact names, message texts and the
// quick search, by the plain comparison as by the text indexes; accents still count. Case is
// folded, not just lowered: a Greek word typed in capitals ends in a sigma that is final in the
// word found, and the capital sharp s is the small one.
TEST_P(SearchPages, CaseIsIgnoredInEveryScriptOnEveryDatabase) {
    w.As(1, true, "admin");
    w.Exec({"UPDATE Tickets SET Subject='Тема: оплата' WHERE TicketID=60",
            "UPDATE Tickets SET Subject='ΘΈΜΑ ΠΛΗΡΩΜΉΣ' WHERE TicketID=61",
            "UPDATE Tickets SET Subject='Crème brûlée' WHERE TicketID=62",
            "UPDATE Tickets SET Subject='тема' WHERE TicketID=63",
            "UPDATE Tickets SET Subject='CRÈME' WHERE TicketID=64",
            "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
            "(700,'Ольга Ёлкина',0,0)",
            "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
            "(701,'ΣΟΦΊΑ Παππά',0,0)",
            "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
            "(702,'Renée Müller',0,0)",
            "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
            "(703,'Νίκος Παπαδόπουλος',0,0)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (60,700)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (61,701)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (62,702)",
            "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (62,703)",
            "UPDATE Tickets SET Subject='Maße der Straße, Order 7' WHERE TicketID=65",
            "UPDATE InboundMessages SET Body='Ваш СЧЁТ оплачен' WHERE InboundMessageID=900",
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Subject,Body) "
            "VALUES (700,61,0,'Λογαριασμός','ΤΙΜΟΛΌΓΙΟ')",
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Subject,Body) "
            "VALUES (701,62,0,'Re','Über die Rechnung')"});
    const struct {
        const char* field;  // with the criteria before it
        const char* term;
        std::vector<int> ids;
    } cases[] = {
        {"SUBJECT", "тема", {60, 63}},
        {"SUBJECT", "ТЕМА", {60, 63}},
        {"SUBJECT_EXACT=1&SUBJECT", "ТЕМА", {63}},
        {"SUBJECT", "θέμα", {61}},
        {"SUBJECT", "πληρωμή", {61}},
        {"SUBJECT", "crème", {62, 64}},
        {"SUBJECT", "BRÛLÉE", {62}},
        {"SUBJECT", "creme", {}},  // the accent counts
        {"CONTACT_NAME", "ольга", {60}},
        {"CONTACT_NAME", "ЁЛКИНА", {60}},
        {"CONTACT_NAME", "σοφία", {61}},
        {"CONTACT_NAME", "RENÉE MÜLLER", {62}},
        {"CONTACT_NAME_EXACT=1&CONTACT_NAME", "ольга ёлкина", {60}},
        {"MESSAGE_BODY", "счёт", {60}},
        {"MESSAGE_BODY", "τιμολόγιο", {61}},
        {"MESSAGE_BODY", "über", {62}},
        {"MSGSUBJECT", "ΛΟΓΑΡΙΑΣΜΌΣ", {61}},
        {"MSGSUBJECT", "ΛΟΓΑΡΙΑΣΜ", {61}},
        {"CONTACT_NAME", "νίκος", {62}},
        {"CONTACT_NAME", "ΝΊΚΟΣ", {62}},
        {"CONTACT_NAME", "ΠΑΠΑΔΌΠΟΥΛΟΣ", {62}},
        {"CONTACT_NAME", "ΝΊΚΟΣ ΠΑΠΑΔΌΠΟΥΛΟΣ", {62}},
        {"CONTACT_NAME", "ΝΙΚΟΣ", {}},  // the accent counts
        {"QUICK", "ΠΑΠΑΔΌΠΟΥΛΟΣ", {62}},
        {"SUBJECT", "STRAẞE", {65}},
        {"SUBJECT", "straße", {65}},
        {"SUBJECT", "STRASSE", {}},  // one letter is not two
        {"SUBJECT", "ORDER 7", {65}},
        {"QUICK", "ОПЛАТ", {60}},
        {"QUICK", "ёлкина", {60}},
        {"QUICK", "Σοφία", {61}},
        {"QUICK", "ÜBER", {62}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.term);
        ASSERT_EQ(Search(std::string(c.field) + "=" + UrlEncoded(c.term) + "&STATEID=0"), "");
        EXPECT_EQ(ItemIds(), c.ids);
    }
}

// The text indexes of the schema on PostgreSQL, by their last word ("fold", or "text" before
// searches folded case).
const CStatement<int32_t(std::string)> kTextIndexes{
    "SearchTest.TextIndexes",
    "SELECT COUNT(*) FROM pg_indexes WHERE schemaname=current_schema() AND indexname LIKE ?"};

// A database made before the text indexes: setup indexes its rows once.
TEST_P(SearchPages, ADatabaseMadeBeforeTheTextIndexesGetsThemFilled) {
    w.As(1, true, "admin");
    if (w.db.GetKind() == CTestDb::Kind::SQLite) {
        for (const char* table : {"Tickets", "InboundMessages", "OutboundMessages"}) {
            for (const char* when : {"Insert", "Update", "Delete"})
                w.db.ExecRaw(std::string("DROP TRIGGER TR_") + table + "_Text_" + when);
            w.db.ExecRaw(std::string("DROP TABLE ") + table + "Text");
        }
    } else {
        w.db.ExecRaw("DROP INDEX IX_Tickets_Subject_Fold");
    }
    w.Exec({"UPDATE Tickets SET Subject='Quarterly invoice' WHERE TicketID=62",
            "UPDATE InboundMessages SET Body='quarterly figures' WHERE InboundMessageID=900"});
    CreateSchema(w.db.Query());
    CreateSchema(w.db.Query());  // every upgrade runs setup again
    for (auto [criteria, ids] : {std::pair{"SUBJECT=quarterly", std::vector<int>{62}},
                                 {"MESSAGE_BODY=quarterly", {60}},
                                 {"QUICK=quarterly", {60, 62}}}) {
        SCOPED_TRACE(criteria);
        ASSERT_EQ(Search(std::string(criteria) + "&STATEID=2"), "");
        EXPECT_EQ(ItemIds(), ids);
    }
    if (w.db.GetKind() == CTestDb::Kind::PostgreSQL)
        EXPECT_EQ(kTextIndexes.One(w.db.Conn(), std::string("ix\\_%\\_fold")), 7);
}

// A database of the version whose searches lowered case without folding it: its text indexes hold
// lower-case text (SQLite: the tokenizer unicase_trigram; PostgreSQL: trigram indexes on the
// columns themselves). Setup makes them again over folded text and drops the old ones.
TEST_P(SearchPages, AnEarlierDatabaseGetsTextIndexesOfFoldedText) {
    w.As(1, true, "admin");
    const bool sqlite = w.db.GetKind() == CTestDb::Kind::SQLite;
    const char* const columns[][2] = {{"Tickets", "Subject"},       {"InboundMessages", "Subject"},
                                      {"InboundMessages", "Body"},  {"OutboundMessages", "Subject"},
                                      {"OutboundMessages", "Body"}, {"Contacts", "Name"},
                                      {"PersonalData", "DataValue"}};
    if (sqlite) {
        const std::string version = w.db.Text("PRAGMA schema_version");
        for (const std::string& sql :
             {std::string("PRAGMA writable_schema=ON"),
              std::string("UPDATE sqlite_master SET sql=replace(sql,'casefold_trigram',"
                          "'unicase_trigram') WHERE type='table'"),
              "PRAGMA schema_version=" + std::to_string(std::stol(version) + 1),
              std::string("PRAGMA writable_schema=OFF")})
            w.db.ExecRaw(sql);
    } else {
        for (const auto& [table, column] : columns) {
            const std::string name = std::string("IX_") + table + "_" + column;
            w.db.ExecRaw("DROP INDEX " + name + "_Fold");
            w.db.ExecRaw("CREATE INDEX " + name + "_Text ON " + table + " USING gin (" + column +
                         " gin_trgm_ops)");
        }
    }
    w.Exec(
        {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(703,'Νίκος Παπαδόπουλος',0,0)",
         "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (62,703)",
         "UPDATE Tickets SET Subject='Ο λογαριασμός σας' WHERE TicketID=60"});

    CreateSchema(w.db.Query());
    if (sqlite) {
        EXPECT_EQ(w.db.Text("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE "
                            "'%tokenize=''unicase_trigram''%'"),
                  "0");
        EXPECT_EQ(w.db.Text("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE "
                            "'%tokenize=''casefold_trigram''%'"),
                  "5");
    } else {
        EXPECT_EQ(kTextIndexes.One(w.db.Conn(), std::string("ix\\_%\\_text")), 0);
        EXPECT_EQ(kTextIndexes.One(w.db.Conn(), std::string("ix\\_%\\_fold")), 7);
    }
    for (auto [criteria, ids] : {std::pair{"CONTACT_NAME=" + UrlEncoded("ΠΑΠΑΔΌΠΟΥΛΟΣ"), 62},
                                 {"SUBJECT=" + UrlEncoded("ΛΟΓΑΡΙΑΣΜΌΣ"), 60}}) {
        SCOPED_TRACE(criteria);
        ASSERT_EQ(Search(criteria + "&STATEID=0"), "");
        EXPECT_EQ(ItemIds(), std::vector<int>{ids});
    }
}

// A SQLite database of the version before compares text with SQLite's ASCII-only NOCASE and keeps
// its text indexes with the plain tokenizer. Setup brings it over: its indexes over text are
// ordered anew (here "Ёж" sorts before "Яблоко" in the old order and after it in the new one)
// and its text indexes are made again, so that "тема" finds "Тема" there too.
TEST_P(SearchPages, AnEarlierSQLiteDatabaseComesToCaseInEveryScript) {
    if (w.db.GetKind() != CTestDb::Kind::SQLite) GTEST_SKIP() << "SQLite's own collation";
    w.As(1, true, "admin");
    w.Exec({"UPDATE Tickets SET Subject='Тема' WHERE TicketID=60",
            "UPDATE Tickets SET Subject='Ёж' WHERE TicketID=62",
            "UPDATE Tickets SET Subject='Яблоко' WHERE TicketID=63"});
    const std::string version = w.db.Text("PRAGMA schema_version");
    for (const std::string& sql :
         {std::string("PRAGMA writable_schema=ON"),
          std::string("UPDATE sqlite_master SET sql=replace(replace(sql,'COLLATE UNOCASE',"
                      "'COLLATE NOCASE'),'casefold_trigram','trigram') WHERE type='table'"),
          "PRAGMA schema_version=" + std::to_string(std::stol(version) + 1),
          std::string("PRAGMA writable_schema=OFF"), std::string("SELECT 1 FROM Tickets"),
          std::string("REINDEX")})
        w.db.ExecRaw(sql);
    ASSERT_NE(w.db.Text("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%'"),
              "0");
    ASSERT_EQ(w.db.Text("PRAGMA integrity_check"), "ok");

    CreateSchema(w.db.Query());
    EXPECT_EQ(w.db.Text("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%' "
                        "OR sql LIKE '%tokenize=''trigram''%'"),
              "0");
    EXPECT_EQ(w.db.Text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(w.db.Text("SELECT TicketID FROM Tickets INDEXED BY IX_Tickets_Subject WHERE "
                        "Subject='ёж'"),
              "62");
    for (auto [criteria, ids] :
         {std::pair{"SUBJECT=%D1%82%D0%B5%D0%BC%D0%B0", std::vector<int>{60}},
          {"QUICK=%D1%91%D0%B6", {62}}}) {
        SCOPED_TRACE(criteria);
        ASSERT_EQ(Search(std::string(criteria) + "&STATEID=0"), "");
        EXPECT_EQ(ItemIds(), ids);
    }
}

TEST_P(SearchPages, MoreOnlyWhenRowsExceedMaxLines) {
    w.As(1, true, "admin");
    ASSERT_EQ(Search("STATEID=0&MAXLINES=5"), "");
    EXPECT_EQ(ItemIds().size(), 5u);
    EXPECT_EQ(Attr("More", "Description"), "Maxium search result count reached (5).");
    // The page says how many it leaves out, and how many one search may list.
    EXPECT_EQ(Attr("More", "Count"), "6");
    EXPECT_EQ(Attr("More", "Limit"), "1000");
    ASSERT_EQ(Search("STATEID=0&MAXLINES=6"), "");
    EXPECT_EQ(ItemIds().size(), 6u);
    EXPECT_FALSE(Has("<More"));
}

// Thirty open "Printer" tickets (100-129) in box 8: subjects "Printer jam" (100-119) and
// "Printer jam again"; each an inbound message "Re: printer" that "jams", 100-104 a second
// one; contacts Paula (100-114) and Peter Printer (110-129), so that 110-114 have two; notes
// on 100 and 101; 28 more printers among the contacts. Many rows hold each word, more than a
// page of one line reads through an index.
void SeedPrinterTickets(PageWorld& w) {
    std::vector<std::string> rows = {
        "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
        "(800,'Paula Printer',0,0)",
        "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
        "(801,'Peter Printer',0,0)",
        "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
        "(800,0,1,'paula@print.example')",
        "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
        "(801,0,1,'peter@print.example')",
        "INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (100,2,'toner low')",
        "INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (101,2,'toner low again')"};
    for (int id = 802; id < 830; ++id) {
        // More printers among the contacts, of no ticket.
        const std::string c = std::to_string(id);
        rows.push_back(
            "INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) "
            "VALUES (" +
            c + ",'Pat Printer " + c + "',0,0)");
        rows.push_back(
            "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) "
            "VALUES (" +
            c + ",0,1,'pat" + c + "@print.example')");
    }
    for (int id = 100; id < 130; ++id) {
        const std::string t = std::to_string(id);
        rows.push_back(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
            "PriorityID,DateCreated,OpenTimestamp,IsDeleted,LockedBy,TicketCategoryID,UseTickler,"
            "FolderID) VALUES (" +
            t + ",2,8,0,'Printer jam" + (id < 120 ? "" : " again") +
            "','Paula',2,'2024-02-01 09:00:00','2024-02-01 09:00:00',0,0,1,0,0)");
        for (int copy = 0; copy < (id < 105 ? 2 : 1); ++copy)
            rows.push_back(
                "INSERT INTO InboundMessages (TicketID,IsDeleted,Subject,Body) VALUES (" + t +
                ",0,'Re: printer','It jams')");
        if (id < 115)
            rows.push_back("INSERT INTO TicketContacts (TicketID,ContactID) VALUES (" + t +
                           ",800)");
        if (id >= 110)
            rows.push_back("INSERT INTO TicketContacts (TicketID,ContactID) VALUES (" + t +
                           ",801)");
    }
    for (const std::string& sql : rows) w.db.Exec(sql.c_str());
    SyncIdentity(w.db.Query(), "Tickets", "TicketID");
}

// A search that finds more than its page lists says how many it found and offers to list them
// all, whatever criterion found them: the count, which walks the search's own index or a text
// index's rows, counts each ticket once (a ticket with two messages or two contacts that match),
// and equals what the same search lists in full.
TEST_P(SearchPages, SaysHowManyEveryCriterionFinds) {
    w.As(1, true, "admin");
    SeedPrinterTickets(w);
    const char* const criteria[] = {
        "SUBJECT=printer",
        "SUBJECT=Printer jam&SUBJECT_EXACT=1",
        "SUBJECT=printer&SUBJECT2=again&ANDOR=0",
        "SUBJECT=again&SUBJECT2=Beta&ANDOR=1",
        "CONTACT_NAME=printer",
        "CONTACT_NAME=Paula Printer&CONTACT_NAME_EXACT=1",
        "CONTACT_EMAIL=print.example",
        "CONTACT_EMAIL=peter@print.example&CONTACT_EMAIL_EXACT=1",
        "CONTACT_NAME=paula&CONTACT_EMAIL=print.example",
        "MESSAGE_BODY=jams",
        "MESSAGE_BODY=jams&MESSAGETYPE=1",
        "MSGSUBJECT=printer",
        "MSGSUBJECT=Re: printer&MSGSUBJECT_EXACT=1",
        "TICKET_NOTE=toner",
        "QUICK=printer",
        "QUICK=print.example",
        "TICKETID=100,101,102,60",
        "TICKETID=110&TICKETIDMATCH=2",
        "TICKETBOXID=8",
        "OWNERID=0",
        "PRIORITYID=2&TICKETCATEGORYID=1",
        "TICKETLOCKSTATEID=1",
        "USE_CREATED_DATE=1&CREATE_START_DATE=2,1,2024&CREATE_END_DATE=2,1,2024",
        "STATEID=0&SUBJECT=printer",
    };
    for (const char* c : criteria) {
        const std::string query = std::string(c).find("STATEID=") == std::string::npos
                                      ? std::string(c) + "&STATEID=2"
                                      : std::string(c);
        SCOPED_TRACE(query);
        ASSERT_EQ(Search(query + "&MAXLINES=1000"), "");
        const std::string found = std::to_string(ItemIds().size());
        ASSERT_GT(ItemIds().size(), 1u);
        ASSERT_EQ(Search(query + "&MAXLINES=1"), "");
        EXPECT_EQ(ItemIds().size(), 1u);
        EXPECT_EQ(Attr("More", "Count"), found);
        const std::string page = Rendered();
        EXPECT_NE(page.find("Tickets found (" + found + ")"), std::string::npos) << page;
        EXPECT_NE(page.find("The first 1 of " + found + " are listed."), std::string::npos);
        EXPECT_NE(page.find("List all " + found + "<"), std::string::npos);
    }
}

// Beyond the most one search may list the count stops: the page says "more than" that many and
// offers the most, whichever way the tickets are found.
TEST_P(SearchPages, BeyondTheMostOneSearchListsSaysMoreThan) {
    w.As(1, true, "admin");
    w.Exec(
        {"INSERT INTO Contacts (ContactID,Name,DefaultEmailAddressID,IsDeleted) VALUES "
         "(900,'Bulk Buyer',0,0)",
         "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
         "(900,0,1,'buyer@bulk.example')"});
    w.db.ExecRaw(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
        "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,"
        "PriorityID,IsDeleted,LockedBy,TicketCategoryID,UseTickler,FolderID) SELECT 1000 + i,2,8,"
        "0,'Bulk order','Bulk Buyer',2,0,0,1,0,0 FROM n");
    w.db.ExecRaw(
        "INSERT INTO InboundMessages (TicketID,IsDeleted,Subject,Body) SELECT TicketID,0,"
        "'Order','the bulk order' FROM Tickets WHERE TicketID > 1000");
    w.db.ExecRaw(
        "INSERT INTO TicketContacts (TicketID,ContactID) SELECT TicketID,900 FROM Tickets WHERE "
        "TicketID > 1000");
    SyncIdentity(w.db.Query(), "Tickets", "TicketID");
    for (const char* c : {"STATEID=2", "STATEID=2&SUBJECT=bulk", "STATEID=2&CONTACT_NAME=buyer",
                          "STATEID=2&CONTACT_EMAIL=bulk.example", "STATEID=2&MESSAGE_BODY=bulk",
                          "STATEID=2&QUICK=bulk", "STATEID=2&SUBJECT=Bulk order&SUBJECT_EXACT=1",
                          "STATEID=0&TICKETBOXID=8"}) {
        SCOPED_TRACE(c);
        ASSERT_EQ(Search(std::string(c) + "&MAXLINES=25"), "");
        EXPECT_EQ(ItemIds().size(), 25u);
        EXPECT_EQ(Attr("More", "MoreThan"), "1000");
        EXPECT_EQ(Attr("More", "Count"), "<none>");
        const std::string page = Rendered();
        EXPECT_NE(page.find("Tickets found (more than 1000)"), std::string::npos) << page;
        EXPECT_NE(page.find("The first 25 of more than 1000 are listed."), std::string::npos);
        EXPECT_NE(page.find("List the first 1000<"), std::string::npos);
    }
}

// MAXLINES and ODBC_TIMEOUT come from the URL: the row count stays between 1 and 1000 (the
// statement asks for one row more), and the configured time-out is the longest a search runs.
TEST_P(SearchPages, UrlLimitsAreClamped) {
    w.As(1, true, "admin");
    ASSERT_EQ(Search("STATEID=0&MAXLINES=2147483647"), "");
    EXPECT_EQ(ItemIds().size(), 6u);
    ASSERT_EQ(Search("STATEID=0&MAXLINES=-5"), "");
    EXPECT_EQ(Attr("More", "Description"), "Maxium search result count reached (1).");

    w.Exec({"DELETE FROM ServerParameters WHERE ServerParameterID=40",
            "INSERT INTO ServerParameters (ServerParameterID,DataValue) VALUES (40,'90')"});
    const struct {
        const char* query;
        int timeout, lines;
    } cases[] = {
        {"", 90, 25},
        {"ODBC_TIMEOUT=30&MAXLINES=7", 30, 7},
        {"ODBC_TIMEOUT=0&MAXLINES=0", 90, 1},  // "no time-out" is not the URL's to ask for
        {"ODBC_TIMEOUT=-1&MAXLINES=1001", 90, 1000},
        {"ODBC_TIMEOUT=2147483647&MAXLINES=2147483647", 90, 1000},
    };
    for (const auto& c : cases) {
        w.Begin("/ticketsearchresults.orv", c.query);
        CTicketSearch page(&w.request);
        page.ReadCriteria();
        EXPECT_EQ(page.Timeout(), c.timeout) << c.query;
        EXPECT_EQ(page.MaxLines(), c.lines) << c.query;
    }
}

TEST_P(SearchPages, BadCriteriaFail) {
    w.As(1, true, "admin");
    EXPECT_EQ(Search("USE_CREATED_DATE=1&CREATE_START_DATE=13,45,2024&CREATE_END_DATE=1,1,2024")
                  .substr(0, 7),
              "ORV 770");
    EXPECT_EQ(Search("USE_OPENED_DATE=1").substr(0, 8), "ORV 1536");
}

TEST_P(SearchPages, AgentSeesOnlyViewableBoxes) {
    // Box 7 has rights of its own: only a row for Eli or his groups lets him see it (the
    // ticket's category is his).
    w.Exec({"INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)"});
    w.As(3, false, "Eli");
    ASSERT_EQ(Search("TICKETBOXID=7"), "");
    EXPECT_TRUE(ItemIds().empty());
    w.Exec({"INSERT INTO AccessControl (ObjectID,AgentID,GroupID,AccessLevel) VALUES (107,3,0,2)"});
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Search("TICKETBOXID=7"), "");
    EXPECT_EQ(ItemIds(), std::vector<int>{64});
}

TEST_P(SearchPages, GetOldestAgentFindsOnlyOwnTickets) {
    w.agent.RequireGetOldest = true;
    ASSERT_EQ(Search("OWNERID=3&STATEID=0"), "");
    for (int id : ItemIds()) EXPECT_TRUE(id == 63 || id == 64) << id;
}

TEST_P(SearchPages, MessageBeingMovedHidesItsTicket) {
    w.As(1, true, "admin");
    ASSERT_EQ(Search("MsgID=900&MsgType=inbound&STATEID=2"), "");
    EXPECT_EQ(ItemIds(), (std::vector<int>{62, 63, 64}));
    EXPECT_EQ(Attr("ChangeTicket", "MsgType"), "inbound");
}

TEST_P(SearchPages, ResultRowGolden) {
    w.As(2, false, "Dana");
    ASSERT_EQ(Search("TICKETID=60,61,62&MergeID=77"), "");
    ExpectGolden(w.Xml(), "search/ticketsearch-rows");
}

TEST_P(SearchPages, FormGolden) {
    w.As(1, true, "admin");
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearch.orv", ""), "");
    ExpectGolden(w.Xml(), "search/ticketsearch-form");
}

TEST_P(SearchPages, RestoreBringsTicketAndStoredMessagesBack) {
    w.As(1, true, "admin");
    w.Exec(
        {"UPDATE Tickets SET TicketStateID=5,LockedBy=3 WHERE TicketID=65",
         "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,DateReceived) VALUES "
         "(950,65,1,'2024-01-06 09:00:00')",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted) VALUES (951,65,3)"});
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv", "",
                                 "<ACTION>restore</ACTION>"
                                 "<selectId>65</selectId>"),
              "");
    EXPECT_TRUE(Has("<UpdateAllCounts"));
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=65"), "0");
    EXPECT_EQ(Text("SELECT TicketStateID FROM Tickets WHERE TicketID=65"), "5");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=65"), "0");
    EXPECT_EQ(Text("SELECT IsDeleted FROM InboundMessages WHERE InboundMessageID=950"), "0");
    EXPECT_EQ(Text("SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=951"), "3");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=65 AND TicketActionID=13"),
              1);

    // Restore acts only on the trash: a live ticket keeps another agent's edit lock and an
    // unsaved one stays unsaved.
    w.Exec({"UPDATE Tickets SET IsDeleted=3,LockedBy=3 WHERE TicketID=61"});
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv", "",
                                 "<ACTION>restore</ACTION><selectId>62,61</selectId>"),
              "");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=62"), "3");
    EXPECT_EQ(Text("SELECT IsDeleted FROM Tickets WHERE TicketID=61"), "3");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=61"), "3");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID IN (61,62) AND "
                      "TicketActionID=13"),
              0);
}

// A ticket still being written in a composer shows in the default search of its author only.
TEST_P(SearchPages, UnsavedTicketsBelongToTheirAuthor) {
    w.Exec({"UPDATE Tickets SET IsDeleted=3 WHERE TicketID IN (62,63)"});  // owners 3 and 2
    for (auto [agent, ids] : {std::pair{1, std::vector<int>{60, 61, 64, 65}},
                              {2, std::vector<int>{60, 61, 63, 64, 65}}}) {
        w.As(agent, true, agent == 1 ? "admin" : "Dana");
        ASSERT_EQ(Search("STATEID=0"), "");
        EXPECT_EQ(ItemIds(), ids) << agent;
    }
}

TEST_P(SearchPages, ActionsNeedTheirRights) {
    // Dana may not undo deletes in Billing (default rights) nor unlock as a non-administrator.
    EXPECT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv", "",
                                 "<ACTION>unlock</ACTION><selectId>62</selectId>")
                  .substr(0, 8),
              "ORV 1283");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=62"), "3");
    w.As(1, true, "admin");
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv", "",
                                 "<ACTION>unlock</ACTION><selectId>62</selectId>"),
              "");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=62"), "0");
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv", "",
                                 "<ACTION>takeownership</ACTION><selectId>60,61</selectId>"),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE OwnerID=1 AND TicketID IN (60,61)"), 2);
}

TEST_P(SearchPages, UnlockPage) {
    w.As(1, true, "admin");
    struct Case {
        const char* body;
        const char* result;  // nullptr: nothing written
    } cases[] = {
        {"action=unlock&txtTicketID=62", "Successfully unlocked ticket."},
        {"action=UNLOCK&txtTicketID=60", "Successfully unlocked ticket."},
        {"action=unlock&txtTicketID=999", "Failed to unlock ticket!"},
        {"action=unlock", "Failed to unlock ticket!"},
        {"action=show&txtTicketID=62", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Unlock(c.body), "");
        if (c.result)
            EXPECT_TRUE(Has(std::string("<result>") + c.result + "</result>")) << w.Xml();
        else
            EXPECT_FALSE(Has("unlockticket")) << w.Xml();
    }
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=62"), "0");
    w.Exec({"UPDATE Tickets SET LockedBy=3 WHERE TicketID=62"});
    w.As(2, false, "Dana");
    EXPECT_EQ(Unlock("action=unlock&txtTicketID=62"), "ORV 1283");
    EXPECT_EQ(Text("SELECT LockedBy FROM Tickets WHERE TicketID=62"), "3");
}

}  // namespace
