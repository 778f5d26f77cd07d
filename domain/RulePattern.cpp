// Rule patterns over ICU: Boost.Regex's UTF-32 expressions, so that "." is one character and
// case is folded for every script.
#include "domain/RulePattern.h"

#include <boost/regex/icu.hpp>

#include "foundation/Utf8.h"

namespace domain {

namespace {

// The library reads UTF-8 strictly: ill-formed bytes become U+FFFD first.
std::string WellFormed(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = NextUtf8(text, i);
        if (c.valid)
            out.append(text, i, c.length);
        else
            AppendUtf8(out, c.cp);
        i += c.length;
    }
    return out;
}

}  // namespace

bool RegExFound(const std::string& pattern, const std::string& text) {
    const boost::u32regex expression =
        boost::make_u32regex(WellFormed(pattern), boost::regex::perl | boost::regex::icase);
    return boost::u32regex_search(WellFormed(text), expression);
}

}  // namespace domain
