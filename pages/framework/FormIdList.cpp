// Reading posted id lists: strictly where an action acts on them, leniently for typed criteria.
#include "pages/framework/FormIdList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/Exceptions.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// On false, out keeps its old value.
bool ParseFormId(std::string_view text, int& out) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // Needed because strtol converts nothing in an empty text yet stops at its end, which would
    // pass the test below as 0.
    if (text.empty()) return false;
    // A view into a list has no terminator of its own; strtol needs one.
    const std::string item(text);
    char* stop = nullptr;
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    const long value = std::strtol(item.c_str(), &stop, 10);
    // The stop test refuses "7x". The INT limits matter where long is wider than int; ERANGE
    // covers values beyond long itself.
    if (*stop != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

std::vector<int> ParseFormIdList(const std::string& text, const char* fieldName) {
    std::vector<int> ids;
    size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    if (begin == text.size()) return ids;
    begin = 0;
    // The "<=" lets "3," reach its empty last item, which is then refused.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        int id = 0;
        if (!ParseFormId(std::string_view(text).substr(begin, end - begin), id)) {
            CORVString message;
            message.Format("The list %s is not valid.", fieldName);
            ORV_THROW(kErrInvalid, message, 0, fieldName);
        }
        ids.push_back(id);
        begin = end + 1;
    }
    return ids;
}

// The whole list is checked, so "5,x" throws although only 5 is wanted.
int FirstFormId(const std::string& text, const char* fieldName) {
    const std::vector<int> ids = ParseFormIdList(text, fieldName);
    return ids.empty() ? 0 : ids.front();
}

std::vector<int> ParseTypedIdList(const std::string& text) {
    std::vector<int> ids;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        int id = 0;
        if (ParseFormId(std::string_view(text).substr(begin, end - begin), id)) ids.push_back(id);
        begin = end + 1;
    }
    return ids;
}
