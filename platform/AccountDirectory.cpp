// The machine's own accounts as a directory, and the choice of directory from the configuration.
// An account can log in when it belongs to a person (a user id from 1000, not "nobody"), has a
// shell that accepts logins and a password that is neither locked nor expired.
#include "platform/AccountDirectory.h"

#include <pwd.h>
#include <shadow.h>
#include <strings.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "foundation/ORVString.h"
#include "foundation/Registry.h"

namespace {

constexpr uid_t kFirstPersonUid = 1000;
constexpr uid_t kNobodyUid = 65534;

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail = end;
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ShellAcceptsLogins(const char* shell) {
    const std::string path = shell ? shell : "";
    return !path.empty() && !EndsWith(path, "/nologin") && !EndsWith(path, "/false");
}

// The shadow entry refuses password logins: locked ("!"), no password ("*") or expired.
bool PasswordRefused(const spwd& entry) {
    const char* hash = entry.sp_pwdp ? entry.sp_pwdp : "";
    if (hash[0] == '!' || hash[0] == '*') return true;
    return AccountExpired(entry.sp_expire);
}

// The GECOS field: the full name, then room, telephones and other text, comma-separated.
void SplitGecos(const char* gecos, std::string& fullName, std::string& comment) {
    const std::string text = gecos ? gecos : "";
    const size_t comma = text.find(',');
    fullName = text.substr(0, comma);
    comment.clear();
    if (comma == std::string::npos) return;
    size_t begin = comma + 1;
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(begin, end - begin);
        if (!part.empty()) comment += (comment.empty() ? "" : ", ") + part;
        begin = end + 1;
    }
}

class CSystemAccountDirectory : public IAccountDirectory {
public:
    CSystemAccountDirectory(std::string passwdFile, std::string shadowFile)
        : m_passwdFile(std::move(passwdFile)), m_shadowFile(std::move(shadowFile)) {}

    std::string Domain() const override { return ConfiguredLogonDomain(); }
    std::string Server() const override { return ""; }

    bool ListAccounts(std::vector<DirectoryAccount>& out) override {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (m_passwdFile.empty()) {
            // The enumeration's position is process-wide state.
            static std::mutex enumeration;
            std::lock_guard<std::mutex> hold(enumeration);
            setpwent();
            while (getpwent_r(&entry, buffer, sizeof buffer, &found) == 0 && found) Add(entry, out);
            endpwent();
            return true;
        }
        FILE* file = std::fopen(m_passwdFile.c_str(), "re");
        if (!file) return false;
        while (fgetpwent_r(file, &entry, buffer, sizeof buffer, &found) == 0 && found)
            Add(entry, out);
        std::fclose(file);
        return true;
    }

private:
    void Add(const passwd& entry, std::vector<DirectoryAccount>& out) const {
        if (entry.pw_uid < kFirstPersonUid || entry.pw_uid == kNobodyUid) return;
        if (!ShellAcceptsLogins(entry.pw_shell) || IsRefused(entry.pw_name)) return;
        DirectoryAccount account;
        account.name = entry.pw_name;
        SplitGecos(entry.pw_gecos, account.fullName, account.comment);
        out.push_back(std::move(account));
    }

    // An account without a readable shadow entry is taken as it stands: only the service's
    // own privileges decide whether the shadow database can be read.
    bool IsRefused(const char* name) const {
        spwd entry{};
        spwd* found = nullptr;
        char buffer[4096];
        if (m_shadowFile.empty())
            return getspnam_r(name, &entry, buffer, sizeof buffer, &found) == 0 && found &&
                   PasswordRefused(entry);
        FILE* file = std::fopen(m_shadowFile.c_str(), "re");
        if (!file) return false;
        bool refused = false;
        while (fgetspent_r(file, &entry, buffer, sizeof buffer, &found) == 0 && found) {
            if (std::string(entry.sp_namp) == name) {
                refused = PasswordRefused(entry);
                break;
            }
        }
        std::fclose(file);
        return refused;
    }

    std::string m_passwdFile;
    std::string m_shadowFile;
};

std::string ReadSetting(const char* name) {
    std::string value;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value) != 0) value.clear();
    return value;
}

}  // namespace

std::string ConfiguredLogonDomain() {
    return ReadSetting("DefaultLogonDomain");
}

std::unique_ptr<IAccountDirectory> OpenAccountDirectory() {
    if (strcasecmp(ReadSetting("AccountDirectory").c_str(), "ldap") != 0)
        return MakeSystemAccountDirectory();
    LdapDirectorySettings settings;
    settings.uri = ReadSetting("LdapURI");
    settings.bindDN = ReadSetting("LdapBindDN");
    CORVString password(ReadSetting("LdapBindPassword"));
    if (!password.empty()) password.Decrypt();
    settings.password = password.str();
    settings.base = ReadSetting("LdapBase");
    settings.filter = ReadSetting("LdapFilter");
    settings.domain = ConfiguredLogonDomain();
    return MakeLdapAccountDirectory(settings);
}

std::unique_ptr<IAccountDirectory> MakeSystemAccountDirectory(const std::string& passwdFile,
                                                              const std::string& shadowFile) {
    return std::make_unique<CSystemAccountDirectory>(passwdFile, shadowFile);
}

bool AccountExpired(long expireDay) {
    const long today = static_cast<long>(std::time(nullptr) / 86400);
    return expireDay >= 0 && expireDay <= today;
}
