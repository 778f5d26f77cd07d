// The account directory behind "ntagents": which of the machine's accounts can log in (from
// passwd and shadow files), the page over the machine's own accounts and the configured domain,
// and an LDAP directory (the throw-away slapd of scripts/ldap-temp.sh) read in several pages.
#include <cstdlib>
#include <fstream>

#include "foundation/Registry.h"
#include "pages/people/Agents.h"
#include "platform/AccountDirectory.h"
#include "tests/agents/PeopleFixture.h"

namespace {

TEST(AccountDirectory, OnlyPeopleWhoCanLogInAreListedInFileOrder) {
    const std::string folder = ::testing::TempDir();
    const std::string passwd = folder + "/orv-passwd", shadow = folder + "/orv-shadow";
    std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/bash\n"
                             "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                             "ann:x:1000:1000:Ann Archer,Room 4,555-0100,,:/home/ann:/bin/bash\n"
                             "bob:x:1001:1001:Bob:/home/bob:/usr/sbin/nologin\n"
                             "cy:x:1002:1002:Cy:/home/cy:/bin/sh\n"
                             "dee:x:1003:1003:Dee:/home/dee:/bin/zsh\n"
                             "eve:x:1004:1004:Eve:/home/eve:/bin/false\n"
                             "fay:x:1005:1005:Fay:/home/fay:/bin/bash\n"
                             "nobody:x:65534:65534:nobody:/nonexistent:/bin/sh\n";
    // cy is locked, dee expired in 1970; fay has no shadow entry and counts as she stands.
    std::ofstream(shadow) << "ann:$y$hash:19000:0:99999:7:::\n"
                             "cy:!$y$hash:19000:0:99999:7:::\n"
                             "dee:$y$hash:19000:0:99999:7::1:\n";
    std::vector<DirectoryAccount> accounts;
    ASSERT_TRUE(MakeSystemAccountDirectory(passwd, shadow)->ListAccounts(accounts));
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].name, "ann");
    EXPECT_EQ(accounts[0].fullName, "Ann Archer");
    EXPECT_EQ(accounts[0].comment, "Room 4, 555-0100");
    EXPECT_EQ(accounts[1].name, "fay");
    EXPECT_FALSE(MakeSystemAccountDirectory(folder + "/missing")->ListAccounts(accounts));
}

class DirectoryPage : public ::testing::Test {
protected:
    DirectoryPage() { w.As(1, true, "Administrator"); }

    std::string Run(const std::string& query) {
        w.Begin("/ntagents.orv", query);
        PageEntry_t entry;
        return ServePage<CAgents>(w.request, entry);
    }
    static void Set(const char* name, const std::string& value) {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value.c_str());
    }
    size_t Users() const {
        size_t n = 0;
        for (size_t at = w.Xml().find("<NTUser "); at != std::string::npos;
             at = w.Xml().find("<NTUser ", at + 1))
            ++n;
        return n;
    }
    bool Has(const std::string& part) const { return w.Xml().find(part) != std::string::npos; }

    PageWorld w;
};

TEST_F(DirectoryPage, TheMachinesAccountsUnderTheConfiguredDomain) {
    std::vector<DirectoryAccount> expected;
    MakeSystemAccountDirectory()->ListAccounts(expected);
    ASSERT_EQ(Run(""), "");
    EXPECT_TRUE(Has("<PDC Domain=\"\" Name=\"\"/>")) << w.Xml();
    EXPECT_EQ(Users(), expected.size());

    Set("DefaultLogonDomain", "CORP");
    ASSERT_EQ(Run(""), "");
    EXPECT_TRUE(Has("<PDC Domain=\"CORP\" Name=\"\"/>"));
    ASSERT_EQ(Run("Domain=corp"), "");
    EXPECT_TRUE(Has("<PDC Domain=\"corp\""));
    // A domain the directory does not serve: an empty page.
    ASSERT_EQ(Run("Domain=ELSEWHERE"), "");
    EXPECT_FALSE(Has("PDC")) << w.Xml();

    w.As(2, false, "Dana");
    EXPECT_EQ(Run("").substr(0, 8), "ORV 1283");
}

TEST_F(DirectoryPage, AnLdapDirectoryReadInPages) {
    const char* uri = std::getenv("ORV_TEST_LDAP_URI");
    if (!uri) GTEST_SKIP() << "ORV_TEST_LDAP_URI is not set (scripts/ldap-temp.sh)";
    CORVString password(std::getenv("ORV_TEST_LDAP_PASSWORD"));
    password.Encrypt();
    Set("AccountDirectory", "ldap");
    Set("LdapURI", uri);
    Set("LdapBindDN", std::getenv("ORV_TEST_LDAP_BINDDN"));
    Set("LdapBindPassword", password.str());
    Set("LdapBase", std::getenv("ORV_TEST_LDAP_BASE"));

    ASSERT_EQ(Run(""), "");
    EXPECT_TRUE(Has(std::string("<PDC Domain=\"tidewell.test\" Name=\"") + uri + "\"/>"))
        << w.Xml().substr(0, 300);
    // Ann, Eve and the 1001 numbered accounts. Bob's shell refuses logins, Carl's account has
    // expired and Dora is locked out.
    EXPECT_EQ(Users(), 1003u);
    EXPECT_EQ(w.Xml().find("<NTUser "),
              w.Xml().find("<NTUser username=\"ann\" fullname=\"Ann Archer\" comment=\"Front "
                           "desk\"/>"));
    EXPECT_TRUE(Has("username=\"u1001\" fullname=\"User 1001\""));
    for (const char* refused : {"bob", "carl", "dora"})
        EXPECT_FALSE(Has(std::string("username=\"") + refused + "\"")) << refused;
    EXPECT_TRUE(Has("username=\"eve\""));

    Set("LdapFilter", "(uid=u00*)");
    ASSERT_EQ(Run(""), "");
    EXPECT_EQ(Users(), 99u);
    Set("LdapFilter", "(uid=ann)");
    ASSERT_EQ(Run(""), "");
    ExpectGolden(w.Xml(), "agents/ntagents-ldap", {"Name"});

    // A refused bind lists nothing, and the page still answers.
    CORVString wrong("wrong");
    wrong.Encrypt();
    Set("LdapBindPassword", wrong.str());
    ASSERT_EQ(Run(""), "");
    EXPECT_TRUE(Has("<PDC "));
    EXPECT_EQ(Users(), 0u);
}

}  // namespace
