// orvsetup: makes a new installation usable, or checks and completes an existing one: the run
// folder with its configuration, key file and folders, the database with every table and
// built-in row, the administrator's password, and optionally demo content.
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "OrvVersion.h"
#include "backup/BackupSecrets.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/records/Schema.h"
#include "foundation/Cipher.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "pages/framework/AgentCategories.h"
#include "setup/DemoData.h"
#include "setup/Setup.sql.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: orvsetup [--run DIR] [--sqlite FILE | --pgsql CONNECTION] [--admin-password TEXT]\n"
    "                [--demo-tickets N] [--ldap-bind-password TEXT]\n"
    "  --run DIR          run folder (default <source>/run); its tidewell.conf is the "
    "configuration\n"
    "  --sqlite FILE      use this SQLite database (default <run>/tidewell.db on a new "
    "installation)\n"
    "  --pgsql CONNECTION use PostgreSQL through this ODBC connection string\n"
    "  --admin-password   the administrator's password (else ORV_ADMIN_PASSWORD, else generated)\n"
    "  --demo-tickets N   add N demo tickets with their messages and contacts\n"
    "  --ldap-bind-password TEXT  store the LDAP directory's bind password (enciphered)\n"
    "Running it again keeps what exists and adds only what is missing.\n";

const char* const kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

struct Options {
    fs::path run = fs::path(ORV_SOURCE_DIR) / "run";
    std::string sqlite, pgsql, adminPassword, ldapBindPassword;
    long demoTickets = 0;
};

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--help") {
            error.clear();
            return false;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + opt;
            return false;
        }
        std::string value = argv[++i];
        if (opt == "--run")
            o.run = fs::absolute(value);
        else if (opt == "--sqlite")
            o.sqlite = fs::absolute(value).string();
        else if (opt == "--pgsql")
            o.pgsql = value;
        else if (opt == "--admin-password")
            o.adminPassword = value;
        else if (opt == "--ldap-bind-password")
            o.ldapBindPassword = value;
        else if (opt == "--demo-tickets") {
            char* end = nullptr;
            o.demoTickets = std::strtol(value.c_str(), &end, 10);
            if (*end || o.demoTickets < 0 || o.demoTickets > 100000000) {
                error = "--demo-tickets takes a number from 0 to 100000000";
                return false;
            }
        } else {
            error = "unknown option " + opt;
            return false;
        }
    }
    if (!o.sqlite.empty() && !o.pgsql.empty()) {
        error = "--sqlite and --pgsql exclude each other";
        return false;
    }
    return true;
}

std::string KeyPath(const char* sub) {
    return sub ? std::string(ORV_PRODUCT_KEY) + "\\" + sub : std::string(ORV_PRODUCT_KEY);
}

// Writes a text value unless one is there already; returns the value in force.
std::string EnsureString(const char* sub, const char* name, const std::string& value) {
    std::string current;
    if (RegReadString(HKEY_LOCAL_MACHINE, KeyPath(sub).c_str(), name, current) == 0 &&
        !current.empty())
        return current;
    if (RegWriteString(HKEY_LOCAL_MACHINE, KeyPath(sub).c_str(), name, value.c_str()) != 0)
        throw std::runtime_error(std::string("cannot write the configuration value ") + name);
    return value;
}

void EnsureDWORD(const char* name, DWORD value) {
    DWORD current = 0;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, current) == 0) return;
    if (RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value) != 0)
        throw std::runtime_error(std::string("cannot write the configuration value ") + name);
}

std::string Folder(const fs::path& path) {
    fs::create_directories(path);
    return path.string();
}

// The configuration, the key file and the folders; existing values are kept.
void PrepareRunFolder(const Options& o) {
    fs::create_directories(o.run);
    // The service group shares the run folder (locks, events); others get nothing.
    chmod(o.run.c_str(), 0770);
    const std::string key = EnsureString(nullptr, "KeyFile", (o.run / "tidewell.key").string());
    if (int rc = CreateCipherKeyFile(key))
        throw std::runtime_error("cannot create the key file " + key + ": " + std::strerror(rc));
    EnsureString(nullptr, "LogPath", Folder(o.run / "logs"));
    EnsureString(nullptr, "ResourceDLL",
                 (fs::path(ORV_SOURCE_DIR) / "platform" / "texts.txt").string());
    EnsureString(nullptr, "NoteAttachFolder", Folder(o.run / "attachments" / "notes"));
    EnsureString("MsgComponent", "InboundAttachFolder", Folder(o.run / "attachments" / "inbound"));
    EnsureString("MsgComponent", "OutboundAttachFolder",
                 Folder(o.run / "attachments" / "outbound"));
    EnsureString("VirusScanner", "QuarantineFolder", Folder(o.run / "quarantine"));
    EnsureString(nullptr, "ArchivePath", Folder(o.run / "archive"));
    EnsureString(nullptr, "BackupPath", Folder(o.run / "backup"));
    // Scheduled reports write their result files here, and deleting a schedule removes them.
    EnsureString(nullptr, "ReportPath", Folder(o.run / "reports"));
    EnsureString(nullptr, "URLSubDir", "/");
    // The installation's own folder: spell check finds its extra word list under it.
    EnsureString(nullptr, "InstallPath", o.run.string());
    EnsureDWORD("DbUseWIA", 0);
    fs::path ext = fs::path(ORV_BINARY_DIR) / "sqlext" / "orvsqlext.so";
    if (fs::exists(ext)) EnsureString(nullptr, "SqliteExtension", ext.string());
}

// The database settings: a database named on the command line replaces the stored one; a new
// installation gets its SQLite file in the run folder. Returns the connection string.
std::string ConfigureDatabase(const Options& o) {
    std::string type, login;
    bool have = RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", type) == 0 &&
                RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login) == 0 &&
                !login.empty();
    if (have && o.sqlite.empty() && o.pgsql.empty()) {
        CORVString plain(login.c_str());
        plain.Decrypt();
        if (plain.empty())
            throw std::runtime_error("the stored database login cannot be read with this key file");
        return std::string(plain.c_str());
    }
    std::string conn;
    if (!o.pgsql.empty()) {
        type = "PGSQL";
        conn = o.pgsql;
    } else {
        type = "SQLITE";
        conn = std::string("Driver=") + kSqliteDriver +
               ";Database=" + (o.sqlite.empty() ? (o.run / "tidewell.db").string() : o.sqlite) +
               ";";
    }
    CORVString secret(conn.c_str());
    secret.Encrypt();
    if (RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", type.c_str()) != 0 ||
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", secret.c_str()) != 0)
        throw std::runtime_error("cannot write the database settings");
    return conn;
}

// Agent 1 gets a password when it has none; an existing one is never replaced.
void EnsureAdminPassword(CODBCConn& db, const Options& o) {
    const std::optional<std::optional<std::string>> stored = kAdminPassword.One(db);
    if (!stored) throw std::runtime_error("agent 1 is missing");
    if (*stored && !(*stored)->empty()) return;

    std::string password = o.adminPassword;
    if (password.empty() && std::getenv("ORV_ADMIN_PASSWORD"))
        password = std::getenv("ORV_ADMIN_PASSWORD");
    bool generated = password.empty();
    if (generated) {
        static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        for (int i = 0; i < 16; ++i) password += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    }
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing the password");
    kSetAdminPassword.Execute(db, hash);
    if (generated)
        std::printf(
            "Administrator login: admin\nAdministrator password (shown once, keep it): %s\n",
            password.c_str());
    else
        std::printf("Administrator login: admin (password as given)\n");
    sodium_memzero(password.data(), password.size());
}

// The SQL functions the system's statements use, on PostgreSQL: run as one script, unchanged
// (the translator serves single statements of SQL Server's dialect, not function bodies).
void InstallPgFunctions(CODBCConn& db) {
    const fs::path file = fs::path(ORV_SOURCE_DIR) / "sqlext" / "pg_functions.sql";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    COdbcStmt stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(db.GetHandle())))
        throw std::runtime_error("cannot run " + file.string());
    SQLRETURN rc = SQLExecDirect(stmt.Get(), (SQLCHAR*)script.c_str(), SQL_NTS);
    while (SQL_SUCCEEDED(rc)) rc = SQLMoreResults(stmt.Get());
    if (rc != SQL_NO_DATA) {
        ODBCError_t error;
        FillODBCError(error, kErrDbStatement, SQL_HANDLE_STMT, stmt.Get());
        throw error;
    }
}

// A Servers row of its own for a front end on a database that others already use, named after
// the machine (descriptions must differ from each other).
int32_t AddServerRow(CODBCConn& db) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "?");
    const std::string base = "Front end " + std::string(host).substr(0, 30);
    std::string name = base;
    for (int n = 2; kServersNamed.One(db, name).value_or(0) > 0; ++n)
        name = base + " " + std::to_string(n);
    kAddServer.Execute(db, name);
    return LastInsertId(db);
}

// The front end's Servers row: the one the configuration names is kept. Otherwise the first
// front end on a database takes the row the database came with, and each further one gets a new
// row, so that front ends sharing a database check in on rows of their own. A row is claimed by
// its check-in time, which a later setup of another front end sees at once.
void EnsureServerId(CODBCConn& db) {
    DWORD current = 0;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", current) == 0) return;
    int32_t id = 0;
    if (kCheckedIn.One(db).value_or(0) == 0) id = kFirstServer.One(db).value_or(0);
    if (id <= 0) id = AddServerRow(db);
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    kCheckIn.Execute(db, now, id);
    if (RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", DWORD(id)) != 0)
        throw std::runtime_error("cannot write the configuration value ServerID");
    std::printf("This front end checks in as server %d.\n", id);
}

// The secrets in the database are enciphered with one key file: a further front end on it must
// bring that file, or every password it reads would be garbage.
void CheckKeyFile(CODBCQuery& q) {
    const CipherKey key = ReadCipherKey();
    const std::string recorded =
        kParameter.One(*q.GetConnection(), SP_KEY_FINGERPRINT).value_or("");
    const bool found = !recorded.empty();
    if (found && CipherKeyFingerprint(key) != recorded)
        throw std::runtime_error(
            "the secrets in this database were enciphered with another key file; copy the key "
            "file of a front end already on this database to " +
            CipherKeyFilePath() + " and run setup again");
    if (!found) RecordKeyFingerprint(*q.GetConnection(), key);
}

// Folder parameters the engine and pages read from the database follow the configuration.
void FillFolderParameters(CODBCQuery& q) {
    struct {
        int id;
        const char* sub;
        const char* name;
    } folders[] = {{73, nullptr, "ArchivePath"},
                   {74, nullptr, "BackupPath"},
                   {79, "MsgComponent", "InboundAttachFolder"},
                   {80, "MsgComponent", "OutboundAttachFolder"},
                   {89, nullptr, "NoteAttachFolder"}};
    for (const auto& f : folders) {
        std::string value;
        if (RegReadString(HKEY_LOCAL_MACHINE, KeyPath(f.sub).c_str(), f.name, value) != 0) continue;
        kFillParameter.Execute(*q.GetConnection(), value, f.id);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(error.empty() ? stdout : stderr, "%s%s%s", error.c_str(),
                     error.empty() ? "" : "\n", kUsage);
        return error.empty() ? 0 : 2;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "orvsetup: libsodium cannot start\n");
        return 1;
    }
    // The configuration lives in the run folder unless the caller points elsewhere.
    if (!std::getenv("ORV_CONFIG")) setenv("ORV_CONFIG", (o.run / "tidewell.conf").c_str(), 1);
    try {
        PrepareRunFolder(o);
        if (!o.ldapBindPassword.empty()) {
            CORVString secret(o.ldapBindPassword);
            secret.Encrypt();
            RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LdapBindPassword", secret.c_str());
        }
        std::string conn = ConfigureDatabase(o);
        std::string type;
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", type);
        CODBCConn db;
        db.Connect(CODBCConn::CompleteConnectionString(
                       type == "SQLITE" ? DBTYPE_SQLITE : DBTYPE_PGSQL, conn)
                       .c_str());
        CODBCQuery q(db);
        if (type == "PGSQL") InstallPgFunctions(db);
        int added = CreateSchema(q);
        // The configuration report shows which build's schema the database holds, and the
        // login page and the report which build installed or last upgraded this run folder.
        for (const char* name : {"SchemaVersion", "Version"}) {
            if (RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, ORV_VERSION_TEXT) != 0)
                throw std::runtime_error("cannot write the configuration");
        }
        int tables = CountSchemaTables(q);
        CheckKeyFile(q);
        EnsureAdminPassword(db, o);
        EnsureServerId(db);
        FillFolderParameters(q);
        std::printf("Database ready: %d tables, %d built-in rows added. Configuration: %s\n",
                    tables, added, std::getenv("ORV_CONFIG"));
        if (o.demoTickets > 0) {
            DemoDataResult r = AddDemoData(q, static_cast<int>(o.demoTickets));
            std::printf(
                "Demo data: %d tickets, %d messages, %d contacts in %.1f s (%.0f tickets/s)\n",
                r.tickets, r.messages, r.contacts, r.seconds,
                r.seconds > 0 ? r.tickets / r.seconds : 0.0);
        }
        // The categories each agent sees follow the rights now in the database, whatever
        // version of the system wrote them.
        CDbTransaction transaction(q);
        RefreshAgentTicketCategories(*q.GetConnection());
        transaction.Commit();
    } catch (const ODBCError_t& e) {
        std::fprintf(stderr, "orvsetup: database error %d [%s] %s\n", e.m_code, e.m_sqlState,
                     e.m_message);
        return 1;
    } catch (const CORVException& e) {
        std::fprintf(stderr, "orvsetup: %s\n", e.GetMessageText());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvsetup: %s\n", e.what());
        return 1;
    }
    return 0;
}
