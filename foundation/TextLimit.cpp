// Holding a text to its limit in characters: cut whole characters, or refuse with a message.
#include "foundation/TextLimit.h"

#include <utility>

#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"

namespace {

// The characters of text when they are more than the limit allows, else 0. Fewer bytes than the
// limit are surely fewer characters: most texts need no count.
size_t Excess(std::string_view text, const TextLimit& limit) {
    if (limit.characters == 0 || text.size() <= limit.characters) return 0;
    const size_t characters = Utf8Length(text);
    return characters > limit.characters ? characters : 0;
}

[[noreturn]] void Refuse(const TextLimit& limit, size_t characters, const char* field) {
    ORV_THROW(kErrTooLong, TooLongText(limit, characters).c_str(), 0, field ? field : "");
}

}  // namespace

void RequireFits(std::string_view text, const TextLimit& limit, const char* field) {
    if (const size_t characters = Excess(text, limit)) Refuse(limit, characters, field);
}

void FitText(std::string& text, const TextLimit& limit, const char* field) {
    const size_t characters = Excess(text, limit);
    if (characters == 0) return;
    if (limit.refuse) Refuse(limit, characters, field);
    text = Utf8FirstCharacters(std::move(text), limit.characters);
}

std::string TooLongText(const TextLimit& limit, size_t entered) {
    const std::string label = limit.label && *limit.label ? limit.label : "text";
    return "\"" + label + "\" may hold at most " + std::to_string(limit.characters) +
           " characters; " + std::to_string(entered) + " were entered.";
}

namespace {

std::vector<DeclaredText>& Declared() {
    static std::vector<DeclaredText> texts;
    return texts;
}

}  // namespace

const std::vector<DeclaredText>& DeclaredTexts() {
    return Declared();
}

CDeclaredTexts::CDeclaredTexts(std::initializer_list<DeclaredText> texts) {
    Declared().insert(Declared().end(), texts);
}
