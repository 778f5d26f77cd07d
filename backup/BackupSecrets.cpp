// The secret columns as a table, and the pass over them after a restore.
#include "backup/BackupSecrets.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backup/BackupSecrets.sql.h"
#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/Utf8.h"

namespace {

// A secret column: its statements (kReadSecrets, kWriteSecrets) and how the result page names a
// row's secret.
struct SecretColumn_t {
    const CStatement<SecretRow()>& read;
    const CStatement<void(std::string, int32_t)>& write;
    const char* what;
};

const SecretColumn_t kSecretColumns[] = {
    {kReadSecrets[0], kWriteSecrets[0], "Password of the incoming mail server"},
    {kReadSecrets[1], kWriteSecrets[1], "Password of the outgoing mail server"},
    {kReadSecrets[2], kWriteSecrets[2], "PIN of the telephone extension"},
};

// The directory integration keeps its password inside a connection string parameter.
constexpr int kIntegrationConnection = 28;
constexpr const char* kPasswordKey = "PWD=";

std::vector<SecretRow> ReadSecrets(CODBCConn& db, const SecretColumn_t& c) {
    std::vector<SecretRow> rows = c.read.All(db);
    std::erase_if(rows, [](const SecretRow& row) { return row.value.empty(); });
    return rows;
}

void WriteParameter(CODBCConn& db, ServerParameterID id, const std::string& description,
                    const std::string& value) {
    kRemoveParameter.Execute(db, id);
    kAddParameter.Execute(db, id, description, value);
}

// What becomes of one stored secret: the source's plain text under the target's key, or nothing.
std::string Reconciled(const std::string& stored, const CipherKey& target,
                       const std::optional<CipherKey>& source) {
    if (!source) return {};
    std::string clear = DecipherFromColumn(stored, *source);
    std::string out = EncipherForColumn(clear, target);
    sodium_memzero(clear.data(), clear.size());
    return out;
}

// Printable UTF-8, as every password and PIN is.
bool LooksLikeText(const std::string& text) {
    std::wstring wide;
    if (text.empty() || !Utf8ToWide(text.c_str(), wide)) return false;
    const bool printable =
        std::none_of(wide.begin(), wide.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
    std::fill(wide.begin(), wide.end(), L'\0');
    return printable;
}

SecretsOutcome_t Finish(CODBCConn& db, const std::string& fingerprint,
                        const SecretsOutcome_t& outcome) {
    WriteParameter(db, SP_KEY_FINGERPRINT, "KeyFingerprint", fingerprint);
    return outcome;
}

}  // namespace

void RecordKeyFingerprint(CODBCConn& db, const CipherKey& key) {
    const std::string fingerprint = CipherKeyFingerprint(key);
    if (kParameter.One(db, SP_KEY_FINGERPRINT) == fingerprint) return;
    WriteParameter(db, SP_KEY_FINGERPRINT, "KeyFingerprint", fingerprint);
}

SecretsOutcome_t ReconcileSecrets(CODBCConn& db, const CipherKey& target,
                                  const std::optional<CipherKey>& source) {
    SecretsOutcome_t outcome;
    const std::string recorded = kParameter.One(db, SP_KEY_FINGERPRINT).value_or("");
    const std::string targetPrint = CipherKeyFingerprint(target);
    if (recorded == targetPrint) return outcome;
    std::vector<std::pair<const SecretColumn_t*, SecretRow>> secrets;
    for (const SecretColumn_t& c : kSecretColumns)
        for (SecretRow& row : ReadSecrets(db, c)) secrets.emplace_back(&c, std::move(row));
    // A backup written before backups named their key: a key is taken for its key only when
    // every secret deciphers with it into text, which another key's garbage does not.
    const auto deciphersAll = [&](const CipherKey& key) {
        return std::all_of(secrets.begin(), secrets.end(), [&](const auto& secret) {
            std::string clear = DecipherFromColumn(secret.second.value, key);
            const bool text = LooksLikeText(clear);
            sodium_memzero(clear.data(), clear.size());
            return text;
        });
    };
    if (recorded.empty() && deciphersAll(target)) return Finish(db, targetPrint, outcome);
    outcome.otherKey = true;
    // A key file that is not the backup's would only turn its secrets into garbage.
    std::optional<CipherKey> usable = source;
    if (usable &&
        (recorded.empty() ? !deciphersAll(*usable) : CipherKeyFingerprint(*usable) != recorded))
        usable.reset();
    outcome.reenciphered = usable.has_value();

    for (auto& [column, row] : secrets) {
        const std::string value = Reconciled(row.value, target, usable);
        if (value.empty()) outcome.reenter.push_back(std::string(column->what) + " " + row.name);
        column->write.Execute(db, value, row.id);
        sodium_memzero(row.value.data(), row.value.size());
    }
    if (std::optional<std::string> connection = kParameter.One(db, kIntegrationConnection)) {
        const size_t at = connection->find(kPasswordKey);
        if (at != std::string::npos) {
            const size_t begin = at + std::strlen(kPasswordKey);
            size_t end = connection->find(';', begin);
            if (end == std::string::npos) end = connection->size();
            const std::string stored = connection->substr(begin, end - begin);
            // A password typed into the setting by hand is no cipher of any key: it stays.
            if (DecipherFromColumn(stored, target).empty()) return Finish(db, targetPrint, outcome);
            const std::string value = Reconciled(stored, target, usable);
            if (value.empty()) outcome.reenter.push_back("Password of the directory integration");
            connection->replace(begin, end - begin, value);
            kSetParameter.Execute(db, *connection, kIntegrationConnection);
        }
    }
    return Finish(db, targetPrint, outcome);
}
