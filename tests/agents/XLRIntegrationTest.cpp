// The mail-server integration pages: the settings with their enciphered, masked password, and
// the user list read from a real second database (a SQLite file, and a PostgreSQL database when
// the test cluster runs) through the driver manager.
#include <unistd.h>

#include <cstdlib>

#include "pages/people/XLRIntegration.h"
#include "pages/routing/MailServerForm.h"
#include "tests/agents/PeopleFixture.h"

namespace {

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The mail server's own database with its Users table: a SQLite file in the test's folder, or a
// database of its own in the PostgreSQL test cluster (dropped again at the end).
class MailServerDb {
public:
    MailServerDb(CTestDb::Kind kind, const std::string& folder) : m_kind(kind) {
        std::string connect;
        if (kind == CTestDb::Kind::SQLite) {
            m_database = folder + "/mailserver.sqlite";
            connect = std::string("Driver=") + kSqliteDriver + ";Database=" + m_database + ";";
        } else {
            static int serial = 0;
            m_database = "xlr_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
            Admin("DROP DATABASE IF EXISTS " + m_database);
            Admin("CREATE DATABASE " + m_database);
            connect =
                Replace(std::getenv("ORV_TEST_PG"), "Database=orvtest", "Database=" + m_database);
        }
        m_conn.Connect(connect.c_str());
        Run("CREATE TABLE Users (U_Mailbox varchar(255), U_Name varchar(255), U_Password "
            "varchar(255), U_Domain varchar(255), U_AccountDisabled int)");
    }
    ~MailServerDb() {
        m_conn.Disconnect();
        if (m_kind == CTestDb::Kind::PostgreSQL) {
            try {
                Admin("DROP DATABASE IF EXISTS " + m_database);
            } catch (...) {
            }
        }
    }

    void Run(const std::string& sql) {
        CODBCQuery q(&m_conn);
        q.Initialize(1, 0);
        q.Execute(sql.c_str());
    }
    // The settings as the integration page stores them, with the plain password.
    std::string Settings() const {
        if (m_kind == CTestDb::Kind::SQLite)
            return std::string("DRIVER={") + kSqliteDriver + "};SERVER=local;UID=mail;PWD=none;" +
                   "DATABASE=" + m_database;
        const std::string pg = std::getenv("ORV_TEST_PG");
        return "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};SERVER=127.0.0.1;UID=orv;"
               "PWD=orv;DATABASE=" +
               m_database + ";Port=" + Value(pg, "Port=");
    }

private:
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    static std::string Value(const std::string& text, const std::string& key) {
        const size_t at = text.find(key);
        return at == std::string::npos
                   ? ""
                   : text.substr(at + key.size(), text.find(';', at) - at - key.size());
    }
    static void Admin(const std::string& sql) {
        CODBCConn admin;
        admin.Connect(std::getenv("ORV_TEST_PG"));
        CODBCQuery q(&admin);
        q.Initialize(1, 0);
        q.Execute(sql.c_str());
    }

    CTestDb::Kind m_kind;
    std::string m_database;
    CODBCConn m_conn;
};

class MailServerIntegration : public PeoplePages {
protected:
    std::string Save(const std::string& fields) {
        return Run<CXLRIntegration>("/xlrconfig.orv", "POSTXML=1",
                                    Field("Action", "update") + fields);
    }
    static std::string Settings(const char* enabled, const std::string& driver,
                                const std::string& server, const std::string& password,
                                const std::string& database) {
        return Field("Enabled", enabled) + Field("DRIVER", driver) + Field("SERVER", server) +
               Field("UID", "mail") + Field("PWD", password) + Field("DATABASE", database);
    }
    std::string Stored() {
        return Text("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=28");
    }
    std::string Switch() {
        return Text("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=26");
    }
    bool Has(const std::string& part) const { return w.Xml().find(part) != std::string::npos; }
};

TEST_P(MailServerIntegration, TheStoredPasswordIsEncipheredMaskedAndKept) {
    ASSERT_EQ(Save(Settings("1", "SQLite3", "mailhost", "s3cret", "/srv/mail.db")), "");
    const std::string stored = Stored();
    EXPECT_EQ(stored.rfind("DRIVER={SQLite3};SERVER=mailhost;UID=mail;PWD=", 0), 0u) << stored;
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    const std::string password = CXLRIntegration::StoredSetting(stored, "PWD");
    EXPECT_EQ(DecipherPassword(password.c_str()), "s3cret");
    EXPECT_EQ(CXLRIntegration::DriverConnectionString(stored),
              "DRIVER={SQLite3};SERVER=mailhost;UID=mail;PWD=s3cret;DATABASE=/srv/mail.db");
    EXPECT_EQ(Switch(), "1");
    ExpectGolden(w.Xml(), "agents/xlrconfig-saved");

    // The mask keeps the password; switching off keeps everything else.
    ASSERT_EQ(Save(Settings("1", "SQLite3", "other", "********", "/srv/mail.db")), "");
    EXPECT_EQ(CXLRIntegration::StoredSetting(Stored(), "PWD"), password);
    ASSERT_EQ(Save(Field("Enabled", "0")), "");
    EXPECT_EQ(Switch(), "0");
    EXPECT_EQ(CXLRIntegration::StoredSetting(Stored(), "SERVER"), "other");
    ASSERT_EQ(Run<CXLRIntegration>("/xlrconfig.orv", ""), "");
    for (const char* shown : {"<Enabled>0</Enabled>", "<SERVER>other</SERVER>",
                              "<PWD>********</PWD>", "<DATABASE>/srv/mail.db</DATABASE>"})
        EXPECT_TRUE(Has(shown)) << w.Xml();

    const struct {
        std::string fields, failure;
    } refused[] = {
        {Settings("1", "SQLite3", "", "x", "d"),
         "ORV 1541: You must specify the database server name."},
        {Settings("1", "SQLite3", "h", "x", ""), "ORV 1541: You must specify the database name."},
        {Settings("1", "SQLite3", "h;Trusted_Connection=yes", "x", "d"),
         "ORV 1541: The setting SERVER may not contain ';', '{' or '}'."},
        {Settings("1", "SQLite3}", "h", "x", "d"),
         "ORV 1541: The setting DRIVER may not contain ';', '{' or '}'."},
        {Settings("1", "SQLite3", "h", "x;DATABASE=/etc/other.db", "d"),
         "ORV 1541: The setting PWD may not contain ';', '{' or '}'."},
        {Settings("1", "SQLite3", "h", "x", std::string(240, 'd')),
         "ORV 1541: The connection settings are too long to be stored."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Save(c.fields), c.failure);
        // The switch is already on; the connection string is what it was.
        EXPECT_EQ(Switch(), "1");
        EXPECT_EQ(CXLRIntegration::StoredSetting(Stored(), "SERVER"), "other");
    }

    // A password stored before it was checked never reaches the driver's string.
    const std::string handWritten =
        "DRIVER={SQLite3};SERVER=h;UID=mail;PWD=" + EncipherPassword("x;DATABASE=/etc/other.db") +
        ";DATABASE=d";
    EXPECT_THROW(CXLRIntegration::DriverConnectionString(handWritten), CORVException);

    w.As(2, false, "Dana");
    EXPECT_EQ(Run<CXLRIntegration>("/xlragents.orv", "").substr(0, 8), "ORV 1283");
}

TEST_P(MailServerIntegration, TheUserListComesFromTheMailServersDatabase) {
    MailServerDb mail(GetParam(), w.db.Folder());
    mail.Run("INSERT INTO Users VALUES ('ann','Ann Archer;','pw1','example.com',0)");
    mail.Run("INSERT INTO Users VALUES ('bob','Bob','','example.org',1)");
    w.Exec({("UPDATE ServerParameters SET DataValue='" + mail.Settings() +
             "' WHERE ServerParameterID=28")
                .c_str()});
    ASSERT_EQ(Run<CXLRIntegration>("/xlragents.orv", ""), "");
    EXPECT_TRUE(
        Has("<XLRUser username=\"ann\" realname=\"Ann Archer\" password=\"********\" "
            "email=\"ann@example.com\"/>"))
        << w.Xml();
    EXPECT_TRUE(
        Has("<XLRUser username=\"bob\" realname=\"Bob\" password=\"\" "
            "email=\"bob@example.org\"/>"));
    EXPECT_FALSE(Has("pw1"));
    EXPECT_FALSE(Has("<Error"));
    ExpectGolden(w.Xml(), "agents/xlragents-users");

    // A read that fails part-way keeps the users before the failure, then gives the reason.
    // The SQLite driver reads a whole result when it executes, so only a server that hands rows
    // out as they are fetched can fail after the first ones.
    if (GetParam() == CTestDb::Kind::PostgreSQL) {
        mail.Run("ALTER TABLE Users RENAME TO Boxes");
        mail.Run("INSERT INTO Boxes VALUES ('zed','Zed','','example.net',0)");
        // The division fails when the row is fetched, not when the statement starts.
        mail.Run(
            "CREATE VIEW Users AS (SELECT U_Mailbox,U_Name,U_Password,CASE WHEN U_Mailbox='zed' "
            "THEN (length(U_Mailbox)/0)::varchar ELSE U_Domain END AS U_Domain FROM Boxes)");
        w.Exec({("UPDATE ServerParameters SET DataValue='" + mail.Settings() +
                 ";UseDeclareFetch=1;Fetch=1' WHERE ServerParameterID=28")
                    .c_str()});
        ASSERT_EQ(Run<CXLRIntegration>("/xlragents.orv", ""), "");
        const size_t bob = w.Xml().find("<XLRUser username=\"bob\"");
        EXPECT_NE(bob, std::string::npos) << w.Xml();
        EXPECT_GT(w.Xml().find("<Error Code=\"513\""), bob) << w.Xml();
        EXPECT_FALSE(Has("zed")) << w.Xml();
        mail.Run("DROP VIEW Users");
        mail.Run("ALTER TABLE Boxes RENAME TO Users");
    }

    // A database without the table, and one that cannot be reached: the reason, no failure.
    mail.Run("DROP TABLE Users");
    ASSERT_EQ(Run<CXLRIntegration>("/xlragents.orv", ""), "");
    EXPECT_TRUE(Has("<Error Code=\"513\" Description=\"")) << w.Xml();
    EXPECT_FALSE(Has("<XLRUser"));
    w.Exec(
        {"UPDATE ServerParameters SET DataValue='DRIVER={no such driver};SERVER=x;UID=y;"
         "PWD=z;DATABASE=q' WHERE ServerParameterID=28"});
    ASSERT_EQ(Run<CXLRIntegration>("/xlragents.orv", ""), "");
    EXPECT_TRUE(Has("<Error Code=\"")) << w.Xml();
}

PEOPLE_TEST_SUITE(MailServerIntegration);

}  // namespace
