// The accounts an administrator picks a system-account agent from: the machine's own account
// database by default, or an LDAP directory where the configuration names one. Either lists
// only accounts that can log in, in the source's own order.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct DirectoryAccount {
    std::string name;      // the login name
    std::string fullName;  // the person's name
    std::string comment;
};

class IAccountDirectory {
public:
    virtual ~IAccountDirectory() = default;
    // The logon domain the accounts belong to (may be empty) and the server that holds them
    // (empty for the machine's own accounts).
    virtual std::string Domain() const = 0;
    virtual std::string Server() const = 0;
    // Appends the accounts; false when the source failed part-way (what was read stays).
    virtual bool ListAccounts(std::vector<DirectoryAccount>& out) = 0;
};

// Settings of an LDAP directory; the configuration holds the bind password enciphered.
struct LdapDirectorySettings {
    std::string uri;       // "ldap://host:port" or "ldaps://..."
    std::string bindDN;    // empty: anonymous
    std::string password;  // plain, deciphered from the configuration
    std::string base;
    std::string filter;  // empty: every POSIX account
    std::string domain;  // empty: taken from the base's dc= parts
};

// An account whose expiry day (days since 1970-01-01, negative for never) is today or past.
bool AccountExpired(long expireDay);

// The configured logon domain ("DefaultLogonDomain"), empty when none is set.
std::string ConfiguredLogonDomain();

// The directory the configuration selects: "AccountDirectory" = "ldap" with the values
// "LdapURI", "LdapBindDN", "LdapBindPassword" (enciphered), "LdapBase" and "LdapFilter" under the
// product key; anything else the machine's own accounts.
std::unique_ptr<IAccountDirectory> OpenAccountDirectory();

// The machine's accounts (getpwent), or those of the given passwd and shadow files.
std::unique_ptr<IAccountDirectory> MakeSystemAccountDirectory(const std::string& passwdFile = "",
                                                              const std::string& shadowFile = "");
std::unique_ptr<IAccountDirectory> MakeLdapAccountDirectory(const LdapDirectorySettings& settings);
