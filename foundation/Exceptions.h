// The system's three exception types: CORVException (own checks), ODBCError_t (database
// layer) and tlm::Exception (configuration-key helpers). Thrown by value, caught by reference.
#pragma once

#include "foundation/ORVString.h"

class CORVException {
public:
    CORVException(const char* sourcePath, int line, int code, const CORVString& message,
                  int logFlag, const char* extra);
    CORVException(const char* sourcePath, int line, int code, const char* message, int logFlag,
                  const char* extra);

    const char* GetMessageText() const { return m_message.c_str(); }

    int m_code = 0;
    int m_line = 0;
    char m_file[260] = {};
    CORVString m_message;
    CORVString m_extra;
    int m_log = 0;
};

// Throws a CORVException from the current source position.
#define ORV_THROW(code, message, logFlag, extra) \
    throw CORVException(__FILE__, __LINE__, (code), (message), (logFlag), (extra))

struct ODBCError_t {
    int m_code = 0;
    int m_nativeError = 0;
    char m_sqlState[6] = {};
    char m_message[512] = {};
};

namespace tlm {
struct Exception {
    wchar_t m_text[2049] = {};
};
}  // namespace tlm
