// The secret columns as a table, and the pass over them after a restore.
#include "backup/BackupSecrets.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/Utf8.h"

namespace {

struct SecretColumn_t {
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* column;
    const char* what;  // how the result page names a row's secret
};

const SecretColumn_t kSecretColumns[] = {
    {"MessageSources", "MessageSourceID", "Description", "AuthPassword",
     "Password of the incoming mail server"},
    {"MessageDestinations", "MessageDestinationID", "Description", "AuthPass",
     "Password of the outgoing mail server"},
    {"VoipExtensions", "VoipExtensionID", "Description", "Pin", "PIN of the telephone extension"},
};

// The directory integration keeps its password inside a connection string parameter.
constexpr int kIntegrationConnection = 28;
constexpr const char* kPasswordKey = "PWD=";

struct SecretRow_t {
    int32_t id = 0;
    std::string name;
    std::string value;
};

std::string TextColumn(const char* buffer, SQLLEN indicator) {
    return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

std::vector<SecretRow_t> ReadSecrets(CODBCQuery& q, const SecretColumn_t& c) {
    std::vector<SecretRow_t> rows;
    SecretRow_t row;
    char name[256] = {}, value[256] = {};
    SQLLEN nameInd = 0, valueInd = 0;
    q.Initialize(1, 0);
    q.BindCol(row.id);
    q.BindCol(name, sizeof name, &nameInd);
    q.BindCol(value, sizeof value, &valueInd);
    const std::string sql = std::string("SELECT ") + c.idColumn + "," + c.nameColumn + "," +
                            c.column + " FROM " + c.table + " ORDER BY " + c.idColumn;
    q.Execute(sql.c_str());
    while (q.Fetch() == 0) {
        row.name = TextColumn(name, nameInd);
        row.value = TextColumn(value, valueInd);
        if (!row.value.empty()) rows.push_back(row);
    }
    q.Initialize(1, 0);
    sodium_memzero(value, sizeof value);
    return rows;
}

void WriteSecret(CODBCQuery& q, const SecretColumn_t& c, int32_t id, const std::string& value) {
    q.Initialize(1, 0);
    q.BindParam(value.c_str());
    q.BindParam(id);
    const std::string sql =
        std::string("UPDATE ") + c.table + " SET " + c.column + "=? WHERE " + c.idColumn + "=?";
    q.Execute(sql.c_str());
    q.Initialize(1, 0);
}

std::optional<std::string> ReadParameter(CODBCQuery& q, int id) {
    int32_t parameter = id;
    char value[256] = {};
    SQLLEN valueInd = 0;
    q.Initialize(1, 0);
    q.BindParam(parameter);
    q.BindCol(value, sizeof value, &valueInd);
    q.Execute("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?");
    const bool found = q.Fetch() == 0;
    q.Initialize(1, 0);
    if (!found) return std::nullopt;
    return TextColumn(value, valueInd);
}

void WriteParameter(CODBCQuery& q, int id, const std::string& description,
                    const std::string& value) {
    int32_t parameter = id;
    q.Initialize(1, 0);
    q.BindParam(parameter);
    q.Execute("DELETE FROM ServerParameters WHERE ServerParameterID=?");
    q.Initialize(1, 0);
    q.BindParam(parameter);
    q.BindParam(description.c_str());
    q.BindParam(value.c_str());
    q.Execute(
        "INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) VALUES (?,?,?)");
    q.Initialize(1, 0);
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

SecretsOutcome_t Finish(CODBCQuery& q, const std::string& fingerprint,
                        const SecretsOutcome_t& outcome) {
    WriteParameter(q, kKeyFingerprintParameter, "KeyFingerprint", fingerprint);
    return outcome;
}

}  // namespace

void RecordKeyFingerprint(CODBCQuery& q, const CipherKey& key) {
    const std::string fingerprint = CipherKeyFingerprint(key);
    if (ReadParameter(q, kKeyFingerprintParameter) == fingerprint) return;
    WriteParameter(q, kKeyFingerprintParameter, "KeyFingerprint", fingerprint);
}

SecretsOutcome_t ReconcileSecrets(CODBCQuery& q, const CipherKey& target,
                                  const std::optional<CipherKey>& source) {
    SecretsOutcome_t outcome;
    const std::string recorded = ReadParameter(q, kKeyFingerprintParameter).value_or("");
    const std::string targetPrint = CipherKeyFingerprint(target);
    if (recorded == targetPrint) return outcome;
    std::vector<std::pair<const SecretColumn_t*, SecretRow_t>> secrets;
    for (const SecretColumn_t& c : kSecretColumns)
        for (SecretRow_t& row : ReadSecrets(q, c)) secrets.emplace_back(&c, std::move(row));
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
    if (recorded.empty() && deciphersAll(target)) return Finish(q, targetPrint, outcome);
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
        WriteSecret(q, *column, row.id, value);
        sodium_memzero(row.value.data(), row.value.size());
    }
    if (std::optional<std::string> connection = ReadParameter(q, kIntegrationConnection)) {
        const size_t at = connection->find(kPasswordKey);
        if (at != std::string::npos) {
            const size_t begin = at + std::strlen(kPasswordKey);
            size_t end = connection->find(';', begin);
            if (end == std::string::npos) end = connection->size();
            const std::string stored = connection->substr(begin, end - begin);
            // A password typed into the setting by hand is no cipher of any key: it stays.
            if (DecipherFromColumn(stored, target).empty()) return Finish(q, targetPrint, outcome);
            const std::string value = Reconciled(stored, target, usable);
            if (value.empty()) outcome.reenter.push_back("Password of the directory integration");
            connection->replace(begin, end - begin, value);
            q.Initialize(1, 0);
            int32_t parameter = kIntegrationConnection;
            q.BindParam(connection->c_str());
            q.BindParam(parameter);
            q.Execute("UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=?");
            q.Initialize(1, 0);
        }
    }
    return Finish(q, targetPrint, outcome);
}
