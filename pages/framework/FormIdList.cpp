// Reading posted id lists strictly: every item must be a decimal integer.
#include "pages/framework/FormIdList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<int> ParseFormIdList(const std::string& text, const char* fieldName) {
    std::vector<int> ids;
    size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    if (begin == text.size()) return ids;
    begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        size_t first = begin, last = end;
        while (first < last && IsBlank(text[first])) ++first;
        while (last > first && IsBlank(text[last - 1])) --last;
        const std::string item = text.substr(first, last - first);
        char* stop = nullptr;
        errno = 0;
        const long value = item.empty() ? 0 : std::strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || errno == ERANGE || value < INT_MIN ||
            value > INT_MAX) {
            CORVString message;
            message.Format("The list %s is not valid.", fieldName);
            ORV_THROW(771, message, 0, fieldName);
        }
        ids.push_back(static_cast<int>(value));
        begin = end + 1;
    }
    return ids;
}

void ExecuteInIdBatches(CODBCQuery& query, const std::string& head, const std::vector<int32_t>& ids,
                        const std::function<void()>& bindLeading) {
    for (size_t first = 0; first < ids.size(); first += kIdBatchSize) {
        const size_t count = std::min(ids.size() - first, kIdBatchSize);
        std::string sql = head + "(";
        for (size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
        sql += ")";
        query.Initialize(1, 0);
        bindLeading();
        for (size_t i = 0; i < count; ++i) query.BindParam(ids[first + i]);
        query.Execute(sql.c_str());
    }
}
