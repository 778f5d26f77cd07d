// One personal data row (an address, a telephone number, ...) of a contact or an agent as the
// edit pages read, show and save it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "foundation/XMLScope.h"

struct PersonalDataItem {
    int32_t id = 0;
    int32_t typeId = 0;
    std::string value;
    std::string note;
    auto Columns() { return std::tie(id, typeId, value, note); }
    // <PersonalData ID TypeID Value Note/>
    void WriteAttrs(CXMLChild& element) const {
        element.Attr("ID", id).Attr("TypeID", typeId).Attr("Value", value).Attr("Note", note);
    }
};
