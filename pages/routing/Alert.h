// CAlert: the page "viewalert": one alert message with its body; opening it marks it read for
// its owner, and it can delete it.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "pages/framework/XMLDataClass.h"

class CAlert : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void View();
    void Delete();
    void WriteXML();

    struct Message {
        int32_t eventId = 0;
        int32_t ticketId = 0;
        int32_t agentId = 0;
        unsigned char viewed = 0;
        std::optional<TIMESTAMP_STRUCT> created;
        std::string body;
        auto Columns() { return std::tie(eventId, ticketId, agentId, viewed, created, body); }
    };

private:
    // Reads the row of m_id; an id that names no alert throws 771.
    void Load();
    [[noreturn]] void ThrowInvalid(int line) const;

    Message m_row;
    int m_id = 0;
    bool m_required = false;
};
