// CXLRIntegration: the switch and connection settings of the mail-server integration, and the
// list of the mail server's users. The stored connection string keeps the database password
// enciphered; neither it nor the users' passwords ever reach the browser.
#include "pages/people/XLRIntegration.h"

#include <sodium.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/XLRIntegration.sql.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

struct SettingsForm {
    std::string driver, server, uid, pwd, database;
};

struct Setting {
    const char* field;
    std::string SettingsForm::*value;
    const char* missing;
};
// The settings in the order of the form, of the connection string and of the checks; the form's
// are read only when the integration is switched on, and each must be there (1537).
const Setting kSettings[] = {
    {"DRIVER", &SettingsForm::driver,
     "You must specify the ODBC driver type. For example SQL Server."},
    {"SERVER", &SettingsForm::server, "You must specify the database server name."},
    {"UID", &SettingsForm::uid, "You must specify a user name."},
    {"PWD", &SettingsForm::pwd, "You must specify a password."},
    {"DATABASE", &SettingsForm::database, "You must specify the database name."},
};

// Where the value of key starts: keys begin the text or follow a ';'. npos when absent.
size_t ValueStart(const std::string& text, const std::string& keyWithMark) {
    for (size_t at = text.find(keyWithMark); at != std::string::npos;
         at = text.find(keyWithMark, at + 1))
        if (at == 0 || text[at - 1] == ';') return at + keyWithMark.size();
    return std::string::npos;
}

// The marks that end or open a setting in a driver's connection string.
constexpr const char* kConnectionMarks = ";{}";

}  // namespace

int CXLRIntegration::Run(PageEntry_t& entry) {
    switch (entry.variant.As<variants::XLRIntegration>()) {
        case variants::XLRIntegration::Configure:
            Configure();
            break;
        case variants::XLRIntegration::Users:
            ListUsers();
            break;
    }
    return 0;
}

void CXLRIntegration::Configure() {
    static const CActionMap<CXLRIntegration> kActions{{"update", &CXLRIntegration::SaveSettings}};
    kActions.Dispatch(*this, kActionField.Read(*m_request).action);
    ShowSettings();
}

std::string CXLRIntegration::StoredSetting(const std::string& stored, const char* key) {
    const bool braced = std::string(key) == "DRIVER";
    const size_t begin = ValueStart(stored, std::string(key) + (braced ? "={" : "="));
    if (begin == std::string::npos) return {};
    const size_t end = stored.find(braced ? '}' : ';', begin);
    if (end == std::string::npos)
        return std::string(key) == "DATABASE" ? stored.substr(begin) : std::string();
    return stored.substr(begin, end - begin);
}

std::string CXLRIntegration::DriverConnectionString(const std::string& stored) {
    const size_t begin = ValueStart(stored, "PWD=");
    if (begin == std::string::npos) return stored;
    size_t end = stored.find(';', begin);
    if (end == std::string::npos) end = stored.size();
    const std::string kept = stored.substr(begin, end - begin);
    // A password written into the setting by hand, not by this page, is used as it stands.
    const std::string clear = DecipherPassword(kept.c_str());
    // Stored before passwords were checked for them: refused rather than let it add settings.
    if (clear.find_first_of(kConnectionMarks) != std::string::npos)
        ORV_THROW(kErrRequiredValue, "The stored password may not contain ';', '{' or '}'.", 0,
                  "PWD");
    std::string out = stored;
    if (!clear.empty()) out.replace(begin, end - begin, clear);
    return out;
}

void CXLRIntegration::ShowSettings() {
    std::string enabled, stored;
    GetServerParameter(SP_XLR_ENABLED, enabled, "");
    GetServerParameter(SP_MAIL_SERVER_DATABASE, stored, "");
    CXMLDocument& doc = PageDoc();
    CXMLScope parameters(doc, "XLRParameters");
    doc.AddElement("Enabled", enabled, false, true);
    for (const Setting& setting : kSettings) {
        std::string value = StoredSetting(stored, setting.field);
        // The password only says whether there is one.
        if (std::string(setting.field) == "PWD" && !value.empty()) value = kPasswordPlaceholder;
        doc.AddElement(setting.field, value, false, true);
    }
}

void CXLRIntegration::SaveSettings() {
    const int enabled = kSwitchForm.Read(*m_request).enabled;
    SetServerParameter(SP_XLR_ENABLED, enabled != 0 ? "1" : "0");
    if (enabled != 0) {
        SettingsForm values;
        for (const Setting& setting : kSettings)
            form::ReadField(*m_request, FormSource::Xml, setting.field, kRequired, {},
                            &(values.*setting.value));
        for (const Setting& setting : kSettings) {
            const char* field = setting.field;
            const std::string& value = values.*setting.value;
            if (value.empty()) ORV_THROW(kErrRequiredValue, setting.missing, 0, field);
            // A ';' or a brace would add settings of the poster's choosing, the password's
            // too: it goes into the driver's string in the clear once deciphered.
            if (value.find_first_of(kConnectionMarks) != std::string::npos) {
                CORVString text;
                text.Format("The setting %s may not contain ';', '{' or '}'.", field);
                ORV_THROW(kErrRequiredValue, text, 0, field);
            }
        }
        std::string password = values.pwd;
        if (password == kPasswordPlaceholder) {
            std::string stored;
            GetServerParameter(SP_MAIL_SERVER_DATABASE, stored, "");
            password = StoredSetting(stored, "PWD");
        } else {
            password = EncipherPassword(password);
        }
        const std::string connection = "DRIVER={" + values.driver + "};SERVER=" + values.server +
                                       ";UID=" + values.uid + ";PWD=" + password +
                                       ";DATABASE=" + values.database;
        // Put together from several fields, so no one field is named.
        if (Utf8Length(connection) > ServerParameterLimit("").characters)
            ORV_THROW(kErrRequiredValue, "The connection settings are too long to be stored.", 0,
                      "DATABASE");
        SetServerParameter(SP_MAIL_SERVER_DATABASE, connection);
    }
    InvalidateServerParameters(true);
}

void CXLRIntegration::ListUsers() {
    std::string stored;
    GetServerParameter(SP_MAIL_SERVER_DATABASE, stored, "");
    CXMLDocument& doc = PageDoc();
    auto writeError = [&](int code, const char* description, int native) {
        CXMLChild(doc, "Error")
            .Attr("Code", code)
            .Attr("Description", description)
            .Attr("NativeCode", native);
    };
    try {
        CODBCConn connection;
        connection.Connect(DriverConnectionString(stored).c_str());
        // Each user is written as it is read, so a failure part-way keeps the ones before it.
        kUsers.Each(connection, [&](UserRow& user) {
            std::string realName = user.name;
            if (!realName.empty() && realName.back() == ';') realName.pop_back();
            const bool hasPassword = !user.password.empty();
            sodium_memzero(user.password.data(), user.password.size());
            CXMLChild(doc, "XLRUser")
                .Attr("username", user.mailbox)
                .Attr("realname", realName)
                .Attr("password", hasPassword ? kPasswordPlaceholder : "")
                .Attr("email", user.mailbox + "@" + user.domain);
        });
    } catch (const ODBCError_t& e) {
        writeError(e.m_code, e.m_message, e.m_nativeError);
    } catch (...) {
        writeError(-1, "Unhandled Exception", -1);
    }
}
