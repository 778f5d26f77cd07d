// The regular expressions of routing and processing rules' match texts, as the rules and their
// test page match them: Perl syntax, case-insensitive in every script (Unicode case folding), over
// characters rather than bytes, found anywhere in the text.
#pragma once

#include <string>

namespace domain {

// Whether pattern is found anywhere in text, both UTF-8 (a byte that starts no character reads as
// U+FFFD). Throws the library's error (a std::runtime_error) when the pattern does not compile or
// the search is too complex to finish.
bool RegExFound(const std::string& pattern, const std::string& text);

}  // namespace domain
