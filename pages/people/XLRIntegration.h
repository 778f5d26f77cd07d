// CXLRIntegration: the mail-server integration pages. "xlrconfig" keeps the switch
// (SP_XLR_ENABLED) and the connection settings of the mail server's database
// (SP_MAIL_SERVER_DATABASE); "xlragents" lists that database's users, from which an administrator
// makes agents who log in with their mailbox. The mail server's database is read through a second
// connection and never written.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"

class CXLRIntegration : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    // "xlrconfig": saves the posted settings (Action "update"), then shows them.
    void Configure();
    void ShowSettings();
    void SaveSettings();
    void ListUsers();

    // The stored settings hold the password enciphered: the connection string for the driver.
    static std::string DriverConnectionString(const std::string& stored);
    // The text of one setting of the stored string: "DRIVER" between its braces, the others up
    // to the next ';' ("DATABASE" also to the end); "" when the key or its end is missing.
    static std::string StoredSetting(const std::string& stored, const char* key);
};
