// The system's one error type, CError (a std::exception with a code from foundation/ErrorCodes.h),
// and its three named forms: CORVException (own checks), ODBCError_t (database layer) and
// tlm::Exception (configuration-key helpers). Thrown by value, caught by reference.
#pragma once

#include <exception>
#include <string>

#include "foundation/ErrorCodes.h"
#include "foundation/ORVString.h"

class CError : public std::exception {
public:
    CError() = default;
    explicit CError(int code) : m_code(code) {}

    int Code() const { return m_code; }

    int m_code = 0;
};

class CORVException : public CError {
public:
    CORVException(const char* sourcePath, int line, int code, const CORVString& message,
                  int logFlag, const char* extra);
    CORVException(const char* sourcePath, int line, int code, const char* message, int logFlag,
                  const char* extra);

    const char* GetMessageText() const { return m_message.c_str(); }
    const char* what() const noexcept override { return m_message.c_str(); }
    CORVException& WithLogDetail(const std::string& detail) {
        m_logDetail = detail.c_str();
        return *this;
    }

    int m_line = 0;
    char m_file[260] = {};
    CORVString m_message;
    CORVString m_extra;
    int m_log = 0;
    // Written to the log beside the message, never answered with it: what only the server's
    // administrator may read, such as a file's path.
    CORVString m_logDetail;
};

// Throws a CORVException from the current source position.
#define ORV_THROW(code, message, logFlag, extra) \
    throw CORVException(__FILE__, __LINE__, (code), (message), (logFlag), (extra))
// The same, logged with a detail that the answer leaves out.
#define ORV_THROW_LOGGED(code, message, logDetail) \
    throw CORVException(__FILE__, __LINE__, (code), (message), 1, "").WithLogDetail(logDetail)

struct ODBCError_t : public CError {
    const char* what() const noexcept override { return m_message; }

    int m_nativeError = 0;
    char m_sqlState[6] = {};
    char m_message[512] = {};
};

namespace tlm {
// Holds a wide text; what() gives it in UTF-8.
struct Exception : public CError {
    Exception() : CError(kErrLibrary) {}
    const char* what() const noexcept override;

    wchar_t m_text[2049] = {};

private:
    mutable std::string m_narrow;
};
}  // namespace tlm
