// Reading one form field by the type of the member it goes into, through the request's own
// getters (so missing fields, numbers and decoding behave as everywhere else).
#include "pages/framework/FormReader.h"

#include <utility>

#include "foundation/Exceptions.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"

namespace {

template <class T>
using Getter = bool (CISAPIData::*)(const char* name, T& out, bool optional) const;

// The request's getters of each source, in the order of FormSource.
struct SourceGetters {
    Getter<std::string> text;
    Getter<int> number;
};
// Indexed by the value of FormSource without a range check, so a new source needs its row here at
// the matching place.
const SourceGetters kGetters[] = {
    {&CISAPIData::GetURLString, &CISAPIData::GetURLInt},
    {&CISAPIData::GetXMLFormString, &CISAPIData::GetXMLFormInt},
    {&CISAPIData::GetFormString, &CISAPIData::GetFormInt},
};

bool ReadText(const CISAPIData& r, FormSource source, const char* name, bool optional,
              std::string& out) {
    return (r.*kGetters[static_cast<int>(source)].text)(name, out, optional);
}

bool ReadInt(const CISAPIData& r, FormSource source, const char* name, bool optional, int& out) {
    return (r.*kGetters[static_cast<int>(source)].number)(name, out, optional);
}

}  // namespace

namespace form {

// The type held by target decides how the field is read and converted. The limit applies to texts
// only, including optional ones; numbers and id lists ignore it.
bool ReadField(const CISAPIData& request, FormSource source, const std::string& name, bool required,
               TextLimit limit, Target target) {
    const char* key = name.c_str();
    const bool optional = !required;
    // An optional member is read through a plain local by a second call, so it is set only when
    // the field was found and stays as it was otherwise.
    if (std::optional<std::string>** given = std::get_if<std::optional<std::string>*>(&target)) {
        std::string text;
        if (!ReadField(request, source, name, required, limit, &text)) return false;
        **given = std::move(text);
        return true;
    }
    if (std::optional<int>** given = std::get_if<std::optional<int>*>(&target)) {
        int value = 0;
        if (!ReadField(request, source, name, required, limit, &value)) return false;
        **given = value;
        return true;
    }
    if (std::string** text = std::get_if<std::string*>(&target)) {
        if (!ReadText(request, source, key, optional, **text)) return false;
        FitText(**text, limit, key);
        return true;
    }
    // The list is parsed before it is assigned, so a damaged one throws and leaves the member's
    // old ids in place. A field found but blank gives an empty list.
    if (std::vector<int>** ids = std::get_if<std::vector<int>*>(&target)) {
        std::string list;
        if (!ReadText(request, source, key, optional, list)) return false;
        **ids = ParseFormIdList(list, key);
        return true;
    }
    // What remains are the number types. All are read as int first, so the member is written only
    // after a successful read; for a flag, any value but 0 is true.
    int value = 0;
    if (!ReadInt(request, source, key, optional, value)) return false;
    if (int** number = std::get_if<int*>(&target))
        **number = value;
    else if (unsigned char** byte = std::get_if<unsigned char*>(&target))
        **byte = static_cast<unsigned char>(value);
    else if (bool** flag = std::get_if<bool*>(&target))
        **flag = value != 0;
    return true;
}

// Tries the places in order and stops at the first that yields the field, so earlier places take
// precedence.
bool ReadFirst(const CISAPIData& request, const std::vector<FormPlace>& places,
               const std::string& suffix, bool required, TextLimit limit, Target target) {
    for (size_t i = 0; i < places.size(); ++i) {
        // Only the last place may insist on the field. With three places, the first two are read
        // as optional even for a required field, or a miss in the first could end the search
        // before the others were tried.
        const bool last = i + 1 == places.size();
        if (ReadField(request, places[i].source, places[i].name + suffix, required && last, limit,
                      target))
            return true;
    }
    return false;
}

}  // namespace form
