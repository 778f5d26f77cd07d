// CXLRIntegration: the switch and connection settings of the mail-server integration, and the
// list of the mail server's users. The stored connection string keeps the database password
// enciphered; neither it nor the users' passwords ever reach the browser.
#include "pages/people/XLRIntegration.h"

#include <sodium.h>
#include <strings.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr int kSwitch = 26;
constexpr int kConnection = 28;
constexpr int kInvalidField = 1541;
// A server parameter holds this many bytes: a longer connection string would be stored cut.
constexpr size_t kParameterBytes = 255;

struct Setting {
    const char* field;
    const char* missing;
};
// The settings in the order of the connection string and of the checks.
const Setting kSettings[] = {
    {"DRIVER", "You must specify the ODBC driver type. For example SQL Server."},
    {"SERVER", "You must specify the database server name."},
    {"UID", "You must specify a user name."},
    {"PWD", "You must specify a password."},
    {"DATABASE", "You must specify the database name."},
};

// Where the value of key starts: keys begin the text or follow a ';'. npos when absent.
size_t ValueStart(const std::string& text, const std::string& keyWithMark) {
    for (size_t at = text.find(keyWithMark); at != std::string::npos;
         at = text.find(keyWithMark, at + 1))
        if (at == 0 || text[at - 1] == ';') return at + keyWithMark.size();
    return std::string::npos;
}

std::string ColumnText(const char* buffer, SQLLEN length) {
    return length == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

}  // namespace

CXLRIntegration::CXLRIntegration(CISAPIData* request) : CXMLDataClass(request) {}

int CXLRIntegration::Run(PageEntry_t&) {
    RequireAdmin();
    const char* page = m_request->PageName().c_str();
    if (strcasecmp(page, "xlrconfig") == 0) {
        std::string action = "list";
        m_request->GetXMLFormString("Action", action, true);
        if (action == "update") SaveSettings();
        ShowSettings();
    } else if (strcasecmp(page, "xlragents") == 0) {
        ListUsers();
    }
    return 0;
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
    std::string out = stored;
    if (!clear.empty()) out.replace(begin, end - begin, clear);
    return out;
}

void CXLRIntegration::ShowSettings() {
    std::string enabled, stored;
    GetServerParameter(kSwitch, enabled, "");
    GetServerParameter(kConnection, stored, "");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("XLRParameters", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("Enabled", enabled, false, true);
    doc.AddElement("DRIVER", StoredSetting(stored, "DRIVER"), false, true);
    doc.AddElement("SERVER", StoredSetting(stored, "SERVER"), false, true);
    doc.AddElement("UID", StoredSetting(stored, "UID"), false, true);
    doc.AddElement("PWD", StoredSetting(stored, "PWD").empty() ? "" : kPasswordPlaceholder, false,
                   true);
    doc.AddElement("DATABASE", StoredSetting(stored, "DATABASE"), false, true);
    doc.LeaveElement();
}

void CXLRIntegration::SaveSettings() {
    int enabled = 0;
    m_request->GetXMLFormInt("Enabled", enabled, false);
    SetServerParameter(kSwitch, enabled != 0 ? "1" : "0");
    if (enabled != 0) {
        std::string values[std::size(kSettings)];
        for (size_t i = 0; i < std::size(kSettings); ++i)
            m_request->GetXMLFormString(kSettings[i].field, values[i], false);
        for (size_t i = 0; i < std::size(kSettings); ++i) {
            const char* field = kSettings[i].field;
            if (values[i].empty()) ORV_THROW(kInvalidField, kSettings[i].missing, 0, field);
            // The password is stored enciphered, which no mark of the string can appear in;
            // in the other values a ';' or a brace would add settings of the poster's choosing.
            if (std::string(field) != "PWD" &&
                values[i].find_first_of(";{}") != std::string::npos) {
                CORVString text;
                text.Format("The setting %s may not contain ';', '{' or '}'.", field);
                ORV_THROW(kInvalidField, text, 0, field);
            }
        }
        std::string& password = values[3];
        if (password == kPasswordPlaceholder) {
            std::string stored;
            GetServerParameter(kConnection, stored, "");
            password = StoredSetting(stored, "PWD");
        } else {
            password = EncipherPassword(password);
        }
        const std::string connection = "DRIVER={" + values[0] + "};SERVER=" + values[1] +
                                       ";UID=" + values[2] + ";PWD=" + password +
                                       ";DATABASE=" + values[4];
        if (connection.size() > kParameterBytes)
            ORV_THROW(kInvalidField, "The connection settings are too long to be stored.", 0,
                      "DATABASE");
        SetServerParameter(kConnection, connection);
    }
    InvalidateServerParameters(true);
}

void CXLRIntegration::ListUsers() {
    std::string stored;
    GetServerParameter(kConnection, stored, "");
    CXMLDocument& doc = PageDoc();
    auto writeError = [&](int code, const char* description, int native) {
        doc.AddElement("Error", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Code", code);
        doc.SetAttribute(doc.GetChild(), "Description", description);
        doc.SetAttribute(doc.GetChild(), "NativeCode", native);
    };
    try {
        CODBCConn connection;
        connection.Connect(DriverConnectionString(stored).c_str());
        CODBCQuery q(&connection);
        char mailbox[256] = {}, name[256] = {}, password[256] = {}, domain[256] = {};
        SQLLEN mailboxLen = 0, nameLen = 0, passwordLen = 0, domainLen = 0;
        q.Initialize(1, 0);
        q.BindCol(mailbox, sizeof mailbox, &mailboxLen);
        q.BindCol(name, sizeof name, &nameLen);
        q.BindCol(password, sizeof password, &passwordLen);
        q.BindCol(domain, sizeof domain, &domainLen);
        q.Execute("SELECT U_Mailbox,U_Name,U_Password,U_Domain FROM Users");
        while (q.Fetch() == 0) {
            const std::string box = ColumnText(mailbox, mailboxLen);
            std::string realName = ColumnText(name, nameLen);
            if (!realName.empty() && realName.back() == ';') realName.pop_back();
            const bool hasPassword = !ColumnText(password, passwordLen).empty();
            sodium_memzero(password, sizeof password);
            doc.AddElement("XLRUser", nullptr, false, true);
            const int element = doc.GetChild();
            doc.SetAttribute(element, "username", box);
            doc.SetAttribute(element, "realname", realName);
            doc.SetAttribute(element, "password", hasPassword ? kPasswordPlaceholder : "");
            doc.SetAttribute(element, "email", box + "@" + ColumnText(domain, domainLen));
        }
    } catch (const ODBCError_t& e) {
        writeError(e.m_code, e.m_message, e.m_nativeError);
    } catch (...) {
        writeError(-1, "Unhandled Exception", -1);
    }
}
