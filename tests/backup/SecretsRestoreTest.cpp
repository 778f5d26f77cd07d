// A backup of installation A restored into installation B, which has a key file of its own: the
// secrets never arrive as A's cipher. With A's key file they are enciphered again with B's key,
// without it they are cleared and named for re-entry; either way the mail-server login from B
// works once the administrator took the path offered. Restoring the settings never writes A's
// database login, nor a folder that B does not have.
#include <gtest/gtest.h>

#include "backup/BackupDriver.h"
#include "db/ODBCConn.h"
#include "foundation/Cipher.h"
#include "foundation/Registry.h"
#include "platform/MailLoginTest.h"
#include "tests/backup/BackupWorld.h"
#include "tests/mailservers/MailResponder.h"

namespace backup_test {
namespace {

class SecretsRestore : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
    }
};

std::string Stored(Installation& b, const std::string& sql) {
    char value[256] = {};
    SQLLEN ind = 0;
    b.Q().Initialize(1, 0);
    b.Q().BindCol(value, sizeof value, &ind);
    b.Q().Execute(sql.c_str());
    const bool found = b.Q().Fetch() == 0;
    b.Q().Initialize(1, 0);
    return found && ind != SQL_NULL_DATA ? value : "";
}

constexpr const char* kIncoming = "SELECT AuthPassword FROM MessageSources";
constexpr const char* kOutgoing = "SELECT AuthPass FROM MessageDestinations";

TEST_P(SecretsRestore, AnotherKeyReenciphersWithTheSourceKeyOrClearsAndNamesEachSecret) {
    CMailResponder pop({});
    Scratch scratch;
    const std::string file = scratch / "moved.BAK";
    const std::string sourceKey = scratch / "moved.BAK.key";
    std::string sourceLogin;
    {
        Installation a(GetParam());
        const CipherKey key = ReadCipherKey();
        a.Exec(
            "INSERT INTO MessageDestinations (ServerAddress,UseSMTPAuth,AuthUser,AuthPass,"
            "SMTPPort,IsActive,Description) VALUES ('127.0.0.1',1,'mrose','" +
            EncipherForColumn("smtp-secret", key) + "',25,1,'Outgoing')");
        a.Exec(
            "INSERT INTO MessageSources (RemoteAddress,RemotePort,AuthUserName,AuthPassword,"
            "IsActive,MessageSourceTypeID,Description) VALUES ('127.0.0.1'," +
            std::to_string(pop.Port()) + ",'mrose','" + EncipherForColumn("tanstaaf", key) +
            "',1,1,'Support inbox')");
        ASSERT_EQ(WriteBackup(a.db.Conn(), file, nullptr).outcome, kMaintOk);
        fs::copy_file(a.db.Folder() + "/cipher.key", sourceKey);
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", sourceLogin);
    }

    Installation b(GetParam());
    const CipherKey key = ReadCipherKey();
    const auto loginFromB = [&] {
        const std::string password = DecipherFromColumn(Stored(b, kIncoming), key);
        return TestMailLogin(
            {MailProtocol::POP3, "127.0.0.1", pop.Port(), false, "mrose", password, 5, 0});
    };
    const std::vector<std::string> named = {"Password of the incoming mail server Support inbox",
                                            "Password of the outgoing mail server Outgoing"};

    // Without A's key, or with a key file that is not A's: cleared and named, never garbage.
    const std::string otherKey = scratch / "other.key";
    ASSERT_EQ(CreateCipherKeyFile(otherKey), 0);
    for (const std::optional<CipherKey>& offered :
         {std::optional<CipherKey>(), std::optional<CipherKey>(ReadCipherKeyFile(otherKey))}) {
        const MaintReport_t r = RestoreBackupFile(b.Q(), file, false, nullptr, offered);
        ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
        EXPECT_TRUE(r.secrets.otherKey);
        EXPECT_FALSE(r.secrets.reenciphered);
        EXPECT_EQ(r.secrets.reenter, named);
        EXPECT_EQ(Stored(b, kIncoming), "");
        EXPECT_EQ(Stored(b, kOutgoing), "");
        EXPECT_EQ(Stored(b, "SELECT DataValue FROM ServerParameters WHERE ServerParameterID=110"),
                  CipherKeyFingerprint(key));
    }
    // The administrator enters the password again: B's login works.
    b.Exec("UPDATE MessageSources SET AuthPassword='" + EncipherForColumn("tanstaaf", key) + "'");
    EXPECT_EQ(loginFromB(), kMailLoginOk);

    // With A's key file every secret is enciphered again with B's key.
    const MaintReport_t r =
        RestoreBackupFile(b.Q(), file, false, nullptr, ReadCipherKeyFile(sourceKey));
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    EXPECT_TRUE(r.secrets.reenciphered);
    EXPECT_TRUE(r.secrets.reenter.empty());
    EXPECT_EQ(loginFromB(), kMailLoginOk);
    EXPECT_EQ(DecipherFromColumn(Stored(b, kOutgoing), key), "smtp-secret");

    // B's own backup restored into B keeps its secrets as they are.
    const std::string own = scratch / "own.BAK";
    ASSERT_EQ(WriteBackup(b.db.Conn(), own, nullptr).outcome, kMaintOk);
    const std::string before = Stored(b, kIncoming);
    const MaintReport_t again = RestoreBackupFile(b.Q(), own, true, nullptr);
    ASSERT_EQ(again.outcome, kMaintOk) << again.detail;
    EXPECT_FALSE(again.secrets.otherKey);
    EXPECT_EQ(Stored(b, kIncoming), before);

    // With the settings restored too, B keeps its own database login and folders.
    const std::string folders = b.db.Folder();
    std::string login;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login);
    ASSERT_NE(login, sourceLogin);
    ASSERT_EQ(RestoreBackupFile(b.Q(), file, true, nullptr).outcome, kMaintOk);
    std::string after, logs;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", after);
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", logs);
    EXPECT_EQ(after, login);
    EXPECT_EQ(logs, folders);
    CODBCConn reconnect;
    EXPECT_NO_THROW(reconnect.Connect());
}

// Backups written before backups named their key: a key counts as theirs only when every
// secret deciphers with it into text.
TEST_P(SecretsRestore, BackupsThatNameNoKeyAreJudgedByTheirSecrets) {
    Installation b(GetParam());
    const CipherKey key = ReadCipherKey();
    Scratch scratch;
    ASSERT_EQ(CreateCipherKeyFile(scratch / "a.key"), 0);
    const CipherKey aKey = ReadCipherKeyFile(scratch / "a.key");
    const std::string secret = "correct horse battery";
    const auto legacy = [&](const CipherKey& enciphered) {
        b.Exec("DELETE FROM ServerParameters WHERE ServerParameterID=110");
        b.Exec("DELETE FROM MessageSources");
        b.Exec(
            "INSERT INTO MessageSources (RemoteAddress,AuthPassword,Description) VALUES "
            "('127.0.0.1','" +
            EncipherForColumn(secret, enciphered) + "','Support inbox')");
    };
    struct Case {
        const CipherKey* enciphered;
        const CipherKey* offered;
        bool otherKey, reenciphered;
        const char* after;  // the password B reads afterwards
    };
    const std::string kept = secret;
    for (const Case& c :
         {Case{&key, nullptr, false, false, kept.c_str()}, Case{&aKey, nullptr, true, false, ""},
          Case{&aKey, &key, true, false, ""}, Case{&aKey, &aKey, true, true, kept.c_str()}}) {
        legacy(*c.enciphered);
        CDbTransaction transaction(b.Q());
        const SecretsOutcome_t outcome = ReconcileSecrets(
            b.db.Conn(), key, c.offered ? std::optional<CipherKey>(*c.offered) : std::nullopt);
        transaction.Commit();
        EXPECT_EQ(outcome.otherKey, c.otherKey);
        EXPECT_EQ(outcome.reenciphered, c.reenciphered);
        EXPECT_EQ(DecipherFromColumn(Stored(b, kIncoming), key), c.after);
        EXPECT_EQ(Stored(b, "SELECT DataValue FROM ServerParameters WHERE ServerParameterID=110"),
                  CipherKeyFingerprint(key));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, SecretsRestore,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) {
                             return std::string(CTestDb::KindName(info.param));
                         });

}  // namespace
}  // namespace backup_test
