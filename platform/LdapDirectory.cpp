// The accounts of an LDAP directory (OpenLDAP's client library): a simple bind, then a paged
// search of 1000 entries a page under the configured base and filter. Accounts that cannot log
// in are left out, as on the machine's own list: a shell that refuses logins, a shadow expiry
// day that has come, or a lock set by the password policy.
#include <ldap.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/AccountDirectory.h"

namespace {

// This is a request, not a promise: ListAccounts stops on an empty cookie and never on a short
// page, so a server that returns smaller pages is still read to the end.
constexpr int kPageSize = 1000;
constexpr int kTimeoutSeconds = 10;
constexpr const char* kDefaultFilter = "(&(objectClass=posixAccount)(uid=*))";

// Unbinding also frees the handle, so this runs even for a handle whose bind failed.
struct LdapCloser {
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
struct MessageFreer {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
struct ControlFreer {
    void operator()(LDAPControl* control) const { ldap_control_free(control); }
};
struct ControlsFreer {
    void operator()(LDAPControl** controls) const { ldap_controls_free(controls); }
};
struct ValuesFreer {
    void operator()(berval** values) const { ldap_value_free_len(values); }
};
using LdapHandle = std::unique_ptr<LDAP, LdapCloser>;
using MessageHandle = std::unique_ptr<LDAPMessage, MessageFreer>;
using ControlHandle = std::unique_ptr<LDAPControl, ControlFreer>;
using ControlsHandle = std::unique_ptr<LDAPControl*, ControlsFreer>;
using ValuesHandle = std::unique_ptr<berval*, ValuesFreer>;

// A paging cookie that owns its bytes.
class CCookie {
public:
    ~CCookie() { Clear(); }
    // The library reads the current cookie through this pointer and later writes the next one
    // there without freeing the old bytes, so Clear must come between the two.
    berval* Get() { return &m_value; }
    bool Empty() const { return m_value.bv_len == 0; }
    // Resetting to null lets Clear run again, as the destructor does after the last page, without
    // freeing twice.
    void Clear() {
        ber_memfree(m_value.bv_val);
        m_value = berval{0, nullptr};
    }

private:
    berval m_value{0, nullptr};
};

// An absent attribute and an empty value both give "", and further values are ignored. The bytes
// are copied by length before the handle frees them.
std::string FirstValue(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    ValuesHandle values(ldap_get_values_len(ld, entry, attribute));
    if (!values || !values.get()[0]) return {};
    const berval* first = values.get()[0];
    return std::string(first->bv_val, first->bv_len);
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "ou=people,dc=example,dc=org" -> "example.org".
std::string DomainOfBase(const std::string& base) {
    std::string domain;
    size_t at = 0;
    while (at < base.size()) {
        size_t end = base.find(',', at);
        if (end == std::string::npos) end = base.size();
        std::string part = base.substr(at, end - at);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        // The length test drops a "dc=" without a value. "DC=Example, dc=org" gives "Example.org";
        // a base with no dc part gives "".
        if (part.size() > 3 && (part[0] == 'd' || part[0] == 'D') &&
            (part[1] == 'c' || part[1] == 'C') && part[2] == '=')
            domain += (domain.empty() ? "" : ".") + part.substr(3);
        at = end + 1;
    }
    return domain;
}

class CLdapAccountDirectory : public IAccountDirectory {
public:
    explicit CLdapAccountDirectory(LdapDirectorySettings settings)
        : m_settings(std::move(settings)) {}

    std::string Domain() const override {
        return m_settings.domain.empty() ? DomainOfBase(m_settings.base) : m_settings.domain;
    }
    std::string Server() const override { return m_settings.uri; }

    // Appends to out without clearing it. When a later page fails, the accounts of earlier pages
    // are already in out although the result is false.
    bool ListAccounts(std::vector<DirectoryAccount>& out) override {
        LdapHandle ld = Connect();
        if (!ld) return false;
        const std::string filter =
            m_settings.filter.empty() ? std::string(kDefaultFilter) : m_settings.filter;
        // Each attribute Add reads must be listed here: one left out looks absent, and an absent
        // expiry or lock lets the account through.
        char uid[] = "uid", cn[] = "cn", display[] = "displayName", description[] = "description",
             shell[] = "loginShell", expire[] = "shadowExpire", locked[] = "pwdAccountLockedTime";
        // The lock is an operational attribute: it comes only when asked for by name.
        char* attributes[] = {uid, cn, display, description, shell, expire, locked, nullptr};
        // The limit is passed to each search, so it bounds one page and not the whole listing.
        timeval timeout{kTimeoutSeconds, 0};
        CCookie cookie;
        // With 2500 matches and full pages this runs three times: 1000, 1000 and 500 entries, the
        // last with an empty cookie.
        do {
            LDAPControl* page = nullptr;
            // The empty cookie of the first pass starts the paging. The 0 marks the control as not
            // critical, so a server without paging may ignore it and answer in one go.
            if (ldap_create_page_control(ld.get(), kPageSize, cookie.Get(), 0, &page) !=
                LDAP_SUCCESS)
                return false;
            ControlHandle pageControl(page);
            LDAPControl* controls[] = {page, nullptr};
            LDAPMessage* raw = nullptr;
            const int rc = ldap_search_ext_s(ld.get(), m_settings.base.c_str(), LDAP_SCOPE_SUBTREE,
                                             filter.c_str(), attributes, 0, controls, nullptr,
                                             &timeout, 0, &raw);
            // Owned before rc is tested, since a failed search can still hand back a message to
            // free.
            MessageHandle result(raw);
            if (rc != LDAP_SUCCESS) return false;
            for (LDAPMessage* entry = ldap_first_entry(ld.get(), raw); entry;
                 entry = ldap_next_entry(ld.get(), entry))
                Add(ld.get(), entry, out);

            int code = 0;
            LDAPControl** returned = nullptr;
            // The final 0 leaves raw to its handle; a 1 would free it here and again there.
            if (ldap_parse_result(ld.get(), raw, &code, nullptr, nullptr, nullptr, &returned, 0) !=
                LDAP_SUCCESS)
                return false;
            ControlsHandle returnedControls(returned);
            // Cleared even when no paging control came back: the old cookie would otherwise keep
            // the loop running.
            cookie.Clear();
            LDAPControl* response =
                returned ? ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, returned, nullptr)
                         : nullptr;
            if (response) {
                ber_int_t estimate = 0;
                if (ldap_parse_pageresponse_control(ld.get(), response, &estimate, cookie.Get()) !=
                    LDAP_SUCCESS)
                    return false;
            }
        } while (!cookie.Empty());
        return true;
    }

private:
    // Initializing contacts no server; the bind opens the connection, so the options must be set
    // before it. Null means failure.
    LdapHandle Connect() const {
        LDAP* raw = nullptr;
        if (ldap_initialize(&raw, m_settings.uri.c_str()) != LDAP_SUCCESS) return nullptr;
        LdapHandle ld(raw);
        const int version = LDAP_VERSION3;
        timeval timeout{kTimeoutSeconds, 0};
        // Controls, and with them the paging, exist only in protocol version 3.
        ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
        ldap_set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &timeout);
        ldap_set_option(ld.get(), LDAP_OPT_TIMEOUT, &timeout);
        ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        // Borrows the password bytes from m_settings; the cast is there because berval has no
        // const pointer.
        berval credentials{static_cast<ber_len_t>(m_settings.password.size()),
                           const_cast<char*>(m_settings.password.data())};
        // A null name together with an empty password makes the bind anonymous.
        const char* who = m_settings.bindDN.empty() ? nullptr : m_settings.bindDN.c_str();
        if (ldap_sasl_bind_s(ld.get(), who, LDAP_SASL_SIMPLE, &credentials, nullptr, nullptr,
                             nullptr) != LDAP_SUCCESS)
            return nullptr;
        return ld;
    }

    static void Add(LDAP* ld, LDAPMessage* entry, std::vector<DirectoryAccount>& out) {
        DirectoryAccount account;
        account.name = FirstValue(ld, entry, "uid");
        if (account.name.empty()) return;
        const std::string shell = FirstValue(ld, entry, "loginShell");
        // Matching the ending covers "/sbin/nologin" and "/usr/sbin/nologin" alike; an account
        // without a shell passes.
        if (EndsWith(shell, "/nologin") || EndsWith(shell, "/false")) return;
        const std::string expire = FirstValue(ld, entry, "shadowExpire");
        // Without the empty test a missing expiry would be read as day 0.
        if (!expire.empty() && AccountExpired(std::strtol(expire.c_str(), nullptr, 10))) return;
        // Any lock time counts: whether a lock has run out depends on a policy this list does
        // not read, and a locked-out account is never offered.
        if (!FirstValue(ld, entry, "pwdAccountLockedTime").empty()) return;
        account.fullName = FirstValue(ld, entry, "displayName");
        if (account.fullName.empty()) account.fullName = FirstValue(ld, entry, "cn");
        account.comment = FirstValue(ld, entry, "description");
        out.push_back(std::move(account));
    }

    LdapDirectorySettings m_settings;
};

}  // namespace

// Copies the settings and connects to nothing; every ListAccounts call opens and closes its own
// connection.
std::unique_ptr<IAccountDirectory> MakeLdapAccountDirectory(const LdapDirectorySettings& settings) {
    return std::make_unique<CLdapAccountDirectory>(settings);
}
