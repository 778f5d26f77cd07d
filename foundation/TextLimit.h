// The one limit of a text's length, counted in characters: a column of width N holds N
// characters of any script, so a name in Cyrillic may be as long as one in Latin letters although
// its UTF-8 takes twice the bytes, and an emoji counts as one.
//
// Text a user typed that its column cannot hold is refused, with a message that names the field
// as its page shows it and the limit, so that nothing but what was typed is ever stored and the
// page keeps the text for the user to shorten. Where the system itself shortens a text (a tagged
// subject, a preview, a text composed for a log) it cuts whole characters.
//
//   FitText(description, AtMost(125, "Description"), "RuleDescrip");  // throws kErrTooLong when
//   longer FitText(preview, CutTo(50), "");                                   // at most 50
//   characters
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct TextLimit {
    size_t characters = 0;         // 0: no limit
    bool refuse = false;           // longer: refused; otherwise cut
    const char* label = nullptr;   // the field as its page names it, for the refusal
    const char* column = nullptr;  // "Table.Column" of the catalogue that holds the text, if any
};
constexpr TextLimit CutTo(size_t characters) {
    return {characters, false, nullptr, nullptr};
}
constexpr TextLimit AtMost(size_t characters, const char* label, const char* column = nullptr) {
    return {characters, true, label, column};
}

// Throws kErrTooLong when text is longer than the limit, cut or not. The
// refusal's form field is `field`, so that the page marks the control.
void RequireFits(std::string_view text, const TextLimit& limit, const char* field);
// Holds text to limit: cuts it, or refuses a longer text as RequireFits does.
void FitText(std::string& text, const TextLimit& limit, const char* field);

// The refusal's message: "<label>" may hold at most N characters; M were entered.
std::string TooLongText(const TextLimit& limit, size_t entered);

// The texts the statement files declare to be typed into a column of the catalogue, each with its
// limit (the column's width, scripts/gen-statements.py): registered by the declarations
// themselves, so that one test holds every one of them to its column.
struct DeclaredText {
    const char* declaration;  // "<statement file>: <form or limit>"
    const char* field;        // the request value it is read from ("" when named at run time)
    TextLimit limit;
};
const std::vector<DeclaredText>& DeclaredTexts();

class CDeclaredTexts {
public:
    CDeclaredTexts(std::initializer_list<DeclaredText> texts);
};
