// IP text conversions, record text buffers, ticket tags in subjects and the administrator test.
#include "foundation/StringFns.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"

namespace {

constexpr size_t kSubjectMax = 255;  // characters of a subject column

// Shared by each check in StringToIP; being noreturn, it lets the parsing go on without else
// branches.
[[noreturn]] void ThrowInvalidIP() {
    ORV_THROW(kErrBadDate, "Invalid IP Address", 1, "");
}

// A missing value or one of the wrong type counts as 0, so both tag settings are off unless
// stored. Callers compare with 1, so other numbers are off too.
DWORD ReadSwitch(const char* name) {
    DWORD value = 0;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value) != ERROR_SUCCESS) value = 0;
    return value;
}

// One pass over the subject for tags between `open` and `close`: digits around a ':' (any
// characters when `anyText`), at most 128 characters after the opening bracket.
void RemoveTags(std::string& s, char open, char close, bool anyText) {
    size_t i = 0;
    while ((i = s.find(open, i)) != std::string::npos) {
        bool colon = false;
        bool erased = false;
        size_t j = i + 1;
        for (size_t characters = 0; j < s.size(); ++j) {
            const char c = s[j];
            // Continuation bytes are skipped before the count, so the limit of 128 holds for
            // characters, not bytes.
            if (IsUtf8Continuation(c)) continue;  // the rest of a character let through
            if (++characters > 128) break;
            if (c == ':') {
                colon = true;
            } else if (c == close) {
                // A closing bracket counts only after a colon: "[12:34]" goes, "[12]" stays. After
                // an erase `i` is unchanged, because the following text has moved there.
                if (colon) {
                    s.erase(i, j - i + 1);
                    erased = true;
                }
                break;
            } else if (!anyText && (c < '0' || c > '9')) {
                break;
            }
        }
        if (!erased) i = j + 1;  // go on after the byte that ended the scan
    }
}

// Square tags go whatever the settings. With ticket numbers on, words are let through as well,
// since the tag then reads "[Ticket No. 12:34]"; round brackets must hold digits and colons only.
void RemoveTags(std::string& subject, DWORD useParentheses, DWORD useTicketNo) {
    RemoveTags(subject, '[', ']', useTicketNo == 1);
    if (useParentheses == 1) RemoveTags(subject, '(', ')', false);
}

}  // namespace

// The caller provides 16 bytes: four parts of three digits, three dots and the terminator. The
// highest byte is printed first, matching StringToIP.
void IPToString(DWORD address, char* out) {
    std::snprintf(out, 16, "%u.%u.%u.%u", unsigned(address >> 24) & 0xFF,
                  unsigned(address >> 16) & 0xFF, unsigned(address >> 8) & 0xFF,
                  unsigned(address) & 0xFF);
}

// Parts fill the result from the highest byte down: 1, 2, 3, 4 give 0x01020304. Blanks and tabs
// around the text are ignored, and parts left out at the end stay zero.
DWORD StringToIP(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos) ThrowInvalidIP();
    DWORD result = 0;
    int shift = 24;
    size_t pos = begin;
    for (;;) {
        if (shift < 0) ThrowInvalidIP();  // a fifth part
        unsigned value = 0;
        size_t digits = 0;
        for (; pos <= end && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
            value = value * 10 + unsigned(text[pos] - '0');
        // The digit count also rejects long runs whose value has wrapped around. An empty part, as
        // after a trailing dot, fails here too.
        if (digits == 0 || digits > 3 || value > 255) ThrowInvalidIP();
        result |= DWORD(value) << shift;
        shift -= 8;
        if (pos > end) break;
        if (text[pos] != '.') ThrowInvalidIP();
        ++pos;
    }
    return result;
}

// Makes a grouping key from the leading whole bytes: parts 1, 2, 3, 4 with 24 bits give "/24
// 010203". The blank or colon keeps the two families apart; text that is neither is returned
// unchanged. The bit counts must not exceed 32 and 128.
std::string AddressPrefix(std::string_view address, int v4Bits, int v6Bits) {
    const std::string text(address);
    unsigned char bytes[16];
    int kept = 0;
    std::string key;
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        kept = v4Bits / 8;
        key = "/" + std::to_string(v4Bits) + " ";
    } else if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        kept = v6Bits / 8;
        key = "/" + std::to_string(v6Bits) + ":";
    } else {
        return text;
    }
    for (int i = 0; i < kept; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        key += hex;
    }
    return key;
}

void StringToBuffer(const std::string& text, char** buffer, int* allocated) {
    CopyTextToBuffer(static_cast<int>(text.size()), allocated, text.c_str(), buffer);
}

void CopyTextToBuffer(int length, int* allocated, const char* text, char** buffer) {
    // Nothing is allocated for empty text: an existing buffer is emptied and kept, a null one
    // stays null.
    if (length <= 0) {
        if (*allocated > 0 && *buffer != nullptr) (*buffer)[0] = '\0';
        return;
    }
    const int needed = length + 1;
    // The buffer only grows. The new block is obtained before the old one is freed, so a failed
    // allocation leaves the caller's buffer intact. `text` must not point into the old buffer.
    if (*allocated < needed) {
        char* grown = static_cast<char*>(std::calloc(needed, 1));
        if (grown == nullptr) throw std::bad_alloc();
        if (*allocated > 0) std::free(*buffer);
        *buffer = grown;
        *allocated = needed;
    }
    // The terminator is written, not copied: the text need not end at `length`.
    std::memcpy(*buffer, text, length);
    (*buffer)[length] = '\0';
}

void RemoveTicketTags(std::string& subject) {
    RemoveTags(subject, ReadSwitch("UseParInSubject"), ReadSwitch("UseTicketNoInSubject"));
}

void AddTicketTagToSubject(int ticketID, int outboundMessageID, std::string& subject, int noTag) {
    std::string text = subject;
    const DWORD useParentheses = ReadSwitch("UseParInSubject");
    const DWORD useTicketNo = ReadSwitch("UseTicketNoInSubject");
    // Old tags go first, so a repeated reply doesn't collect them and they don't count towards the
    // length.
    RemoveTags(text, useParentheses, useTicketNo);

    if (noTag == 0) {
        // Room for the tag: a subject that would not leave it is cut and marked "...".
        const size_t keep = useTicketNo == 1 ? 216 : 227;
        // 216 plus "..." is 219; the long tag needs at most 35 characters with two ten-digit
        // numbers, giving 254. The short form gives 230 + 24 = 254.
        const size_t longest = useTicketNo == 1 ? 219 : 230;
        if (Utf8Length(text) > longest) text = Utf8FirstCharacters(std::move(text), keep) + "...";
        const std::string numbers =
            std::to_string(ticketID) + ":" + std::to_string(outboundMessageID);
        // Parentheses win when both settings are on.
        text += useParentheses == 1 ? " (" + numbers + ")"
                : useTicketNo == 1  ? " [Ticket No. " + numbers + "]"
                                    : " [" + numbers + "]";
    }
    // This also limits subjects that got no tag and so weren't shortened above.
    subject = Utf8FirstCharacters(std::move(text), kSubjectMax);
}
