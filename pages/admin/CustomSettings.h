// CCustomSettings: the administrator page "customsettings": system-wide switches and limits
// kept as server parameters, the office hours of the week, and pushing the close-after-send and
// route-to-inbox preferences onto one agent or a group's members.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>

#include "pages/framework/XMLDataClass.h"

class CCustomSettings : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void GenerateXML();
    void SaveSettings();
    void ApplyCloseTicketAfterSend();
    void ApplyRouteToInbox();

    // The office hours of a day as stored: the row's id, then start hour, minute and AM/PM and
    // end hour, minute and AM/PM.
    struct DayHours {
        int32_t id = 0;
        std::array<int32_t, 6> values{};
        auto Columns() {
            return std::tie(id, values[0], values[1], values[2], values[3], values[4], values[5]);
        }
    };

private:
    // The shared form of the two preference pushes: the value field, the form's suffix ("1" or
    // "2") and the Agents column.
    void ApplyAgentSetting(const char* valueField, const char* suffix, const char* column);
};
