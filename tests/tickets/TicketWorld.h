// Fixture of the ticket tests: the page world with people and boxes on SQLite and PostgreSQL,
// tickets written straight into the database, and short readers of what changed.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "domain/AccessLevels.h"
#include "domain/Ticket.h"
#include "foundation/DateFns.h"
#include "pages/framework/XMLDataClass.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

// A page of the request begun, for what the ticket tests take from the page base: the agent as
// pages hand him to the domain ticket, with the page's names, refusals and parameters, and the
// page document.
class CTicketTestPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    using CXMLDataClass::PageDoc;
    int Run(PageEntry_t&) override { return 0; }
};

class TicketTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        try {
            w = std::make_unique<PageWorld>(GetParam());
            SeedPeople(*w);
            // Dana and Eli may read the tickets of category 1, the category of every ticket
            // here; what they may read then follows the rights on boxes.
            w->Exec({"INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (2,1)",
                     "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)"});
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        w->As(2, false, "Dana");
    }

    // A page of its own for each ticket, whose agent follows As.
    CTicketTestPage& NewPage() {
        m_pages.push_back(std::make_unique<CTicketTestPage>(&w->request));
        return *m_pages.back();
    }
    domain::CActor& Agent() { return NewPage().Actor(); }
    // The request's agent from now on, also for the tickets made before: a ticket acts for the
    // agent of the request it serves, as the session has him.
    void As(int agentId, bool admin, const char* name) {
        w->As(agentId, admin, name);
        SessionChanged();
    }
    void SessionChanged() {
        for (const auto& page : m_pages) page->Actor();
    }

    // A ticket row: values are SQL literals for the columns given beside the defaults (open,
    // box 7, no owner, priority 3, category 1, subject "Printer on fire").
    int AddTicket(int id, const std::string& columns = "", const std::string& values = "") {
        std::string sql = "INSERT INTO Tickets (TicketID", vals = "VALUES (" + std::to_string(id);
        if (!columns.empty()) {
            sql += "," + columns;
            vals += "," + values;
        }
        for (const auto& [column, value] : kDefaults)
            if (("," + columns + ",").find("," + std::string(column) + ",") == std::string::npos) {
                sql += std::string(",") + column;
                vals += std::string(",") + value;
            }
        w->db.Exec((sql + ") " + vals + ")").c_str());
        SyncIdentity(w->db.Query(), "Tickets", "TicketID");
        return id;
    }

    // Rights of agent on the object (ObjectID of SeedPeople).
    void Grant(int agent, int objectId, int level) {
        w->Exec({("INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (" +
                  std::to_string(agent) + ",0," + std::to_string(level) + "," +
                  std::to_string(objectId) + ")")
                     .c_str()});
        domain::CAccessLevels::Instance().Clear();
    }
    void SetParameter(int id, const char* value) {
        w->Exec({("UPDATE ServerParameters SET DataValue='" + std::string(value) +
                  "' WHERE ServerParameterID=" + std::to_string(id))
                     .c_str()});
    }

    int Count(const std::string& sql) { return w->Count(sql); }
    int Column(int ticket, const char* column) {
        return w->Count(std::string("SELECT ") + column +
                        " FROM Tickets WHERE TicketID=" + std::to_string(ticket));
    }
    int History(int ticket, const std::string& where = "1=1") {
        return Count("SELECT COUNT(*) FROM TicketHistory WHERE TicketID=" + std::to_string(ticket) +
                     " AND " + where);
    }

    // A local time n seconds ago as an SQL literal.
    static std::string SecondsAgo(int seconds) {
        TIMESTAMP_STRUCT ts;
        TimeToTimeStamp(static_cast<int64_t>(std::time(nullptr)) - seconds, &ts);
        char text[40];
        std::snprintf(text, sizeof(text), "'%04d-%02d-%02d %02d:%02d:%02d'", ts.year, ts.month,
                      ts.day, ts.hour, ts.minute, ts.second);
        return text;
    }

    // Runs a fresh Page on the request begun; "" or the failure as "code: text".
    template <class Page>
    std::string RunPage() {
        PageEntry_t entry;
        return ServePage<Page>(w->request, entry, DescribeCodeAndText);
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

    std::unique_ptr<PageWorld> w;

private:
    // After w, so that they go first.
    std::vector<std::unique_ptr<CTicketTestPage>> m_pages;
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {"TicketStateID", "2"},
        {"TicketBoxID", "7"},
        {"OwnerID", "0"},
        {"Subject", "'Printer on fire'"},
        {"Contacts", "''"},
        {"PriorityID", "3"},
        {"DateCreated", "'2024-03-05 09:30:00'"},
        {"OpenTimestamp", "'2024-03-05 09:30:00'"},
        {"OpenMins", "0"},
        {"IsDeleted", "0"},
        {"LockedBy", "0"},
        {"TicketCategoryID", "1"},
        {"UseTickler", "0"},
        {"FolderID", "0"},
    };
};

#define TICKET_TEST_DATABASES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Db, Suite,                                                           \
                             ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
