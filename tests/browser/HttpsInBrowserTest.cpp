// The host serving HTTPS with a certificate made for the test: the administrator logs in over
// HTTPS with a Secure session cookie; HTTPS-only cannot be switched on from plain HTTP; switched
// on over HTTPS, the plain login page refuses and the HTTPS one still lets him in.
#include <gtest/gtest.h>

#include <string>

#include "BrowserSupport.h"
#include "foundation/Registry.h"

namespace {

using namespace browser_support;
constexpr const char* kPassword = "Https-Test-3";

class HttpsInBrowser : public InstalledSystemInBrowser {
protected:
    HttpsInBrowser() : InstalledSystemInBrowser("https", kPassword) {}

    void Prepare() override {
        const std::string cert = (m_run / "cert.pem").string(), key = (m_run / "key.pem").string();
        Child openssl({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        ASSERT_EQ(openssl.Wait(), 0) << "openssl could not make a test certificate";
        ASSERT_EQ(
            RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HttpsCertificate", cert.c_str()),
            0);
        ASSERT_EQ(
            RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HttpsPrivateKey", key.c_str()), 0);
        ASSERT_EQ(RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "HttpsPort", 0), 0);
    }

    // The HTTPS address the host printed after its plain one.
    std::string SecureSite() {
        const std::string line = m_host->ReadLine();
        EXPECT_EQ(line.rfind("HTTPS on ", 0), 0u) << line;
        return "https://127.0.0.1:" + line.substr(line.rfind(':') + 1) + "/";
    }

    // Saves the security page with HTTPS-only ticked; the text beside the form afterwards.
    std::string TickHttpsOnlyAndSave(const std::string& site) {
        WebDriver& b = *m_driver;
        b.Go(site + "securitysettings.orv");
        EXPECT_TRUE(b.WaitFor("document.querySelector('[name=forcehttps]') !== null"))
            << b.Script("return document.body.innerText;");
        if (b.Script("return String(document.querySelector('[name=forcehttps]').checked);") !=
            "true")
            b.Click("[name=forcehttps]");
        b.Click("form.saves button[type=submit]");
        // A refusal stays beside the form; a save shows the page again with its message line.
        const std::string outcome =
            "(function(){var s=document.querySelector('form.saves [role=status]');"
            "var f=document.getElementById('pageFlash');"
            "if(s&&s.textContent.indexOf('Not saved')===0)return s.textContent;"
            "return f?f.textContent:'';})()";
        EXPECT_TRUE(b.WaitFor(outcome + " !== ''")) << b.Script("return document.body.innerText;");
        return b.Script("return " + outcome + ";");
    }

    bool SessionCookieIsSecure() {
        const std::string cookies = m_driver->Cookies();
        const size_t name = cookies.find("\"name\":\"ORVSessionID\"");
        if (name == std::string::npos) return false;
        const size_t begin = cookies.rfind('{', name), end = cookies.find('}', name);
        return cookies.substr(begin, end - begin).find("\"secure\":true") != std::string::npos;
    }
};

TEST_F(HttpsInBrowser, HttpsOnlyIsSwitchedOnOverHttpsAndThenClosesPlainLogins) {
    WebDriver& b = *m_driver;
    const std::string secure = SecureSite();

    // Plain HTTP: logged in, but the switch is refused with the reason.
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    EXPECT_NE(TickHttpsOnlyAndSave(m_site).find("only over an HTTPS connection"),
              std::string::npos);
    EXPECT_EQ(QueryInt("SELECT CAST(DataValue AS INTEGER) FROM ServerParameters WHERE "
                       "ServerParameterID=25"),
              0);

    // Over HTTPS: the login works, its cookie is Secure, and the switch is saved.
    ASSERT_NO_FATAL_FAILURE(LogIn("admin", kPassword, secure));
    EXPECT_EQ(b.Script("return location.protocol;"), "https:");
    EXPECT_TRUE(SessionCookieIsSecure()) << b.Cookies();
    EXPECT_EQ(TickHttpsOnlyAndSave(secure), "Saved.");

    // Plain HTTP now gets the refusal instead of a login form.
    b.Go(m_site + "login.orv");
    ASSERT_TRUE(b.WaitFor("document.body.innerText.indexOf('Unsecured port') >= 0"))
        << b.Script("return document.body.innerText;");
    EXPECT_EQ(b.Script("return String(document.getElementById('loginForm') === null);"), "true");

    // HTTPS still lets the administrator in.
    ASSERT_NO_FATAL_FAILURE(LogOut(secure));
    ASSERT_NO_FATAL_FAILURE(LogIn("admin", kPassword, secure));
}

}  // namespace
