// A contact as the pages look it up and list it: its id, name and default e-mail address ("" when
// it has none). Statements read it by its columns in this order.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

struct ContactAddressRow {
    int32_t id = 0;
    std::string name;
    std::string email;
    auto Columns() { return std::tie(id, name, email); }
};
