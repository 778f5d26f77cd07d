// Construction of the system's exceptions: the source path is cut to its file name.
#include "foundation/Exceptions.h"

#include <cstring>

#include "foundation/Utf8.h"

namespace {
// Keeps what follows the last slash or backslash; a null path, or one with no separator, gives
// "Unknown File".
void SetFileName(char (&out)[260], const char* path) {
    const char* cut = nullptr;
    for (const char* p = path ? path : ""; *p; ++p)
        if (*p == '/' || *p == '\\') cut = p + 1;
    const char* name = cut ? cut : "Unknown File";
    std::strncpy(out, name, sizeof(out) - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set here.
    out[sizeof(out) - 1] = '\0';
}
}  // namespace

CORVException::CORVException(const char* sourcePath, int line, int code, const CORVString& message,
                             int logFlag, const char* extra)
    : CError(code), m_line(line), m_message(message), m_extra(extra ? extra : ""), m_log(logFlag) {
    SetFileName(m_file, sourcePath);
}

CORVException::CORVException(const char* sourcePath, int line, int code, const char* message,
                             int logFlag, const char* extra)
    : CORVException(sourcePath, line, code, CORVString(message), logFlag, extra) {}

const char* tlm::Exception::what() const noexcept {
    // The conversion can throw, which must not leave a noexcept function. The result is kept in a
    // member so that the returned pointer outlives the call.
    try {
        m_narrow = WideToString(m_text);
    } catch (...) {
        m_narrow = "configuration library failure";
    }
    return m_narrow.c_str();
}
