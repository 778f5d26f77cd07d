// The contract between the web-server host and the extension: the per-request control block,
// its callbacks, the server-support request codes and the status codes of the three exports.
// Plain C layout so that the host (which loads the extension with dlopen) needs nothing else.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using HCONN = void*;
using LPVOID = void*;
using LPBYTE = unsigned char*;

constexpr DWORD HSE_VERSION_MAJOR = 6;
constexpr DWORD HSE_VERSION_MINOR = 0;
constexpr int HSE_MAX_EXT_DLL_NAME_LEN = 256;

// Results of HttpExtensionProc.
constexpr DWORD HSE_STATUS_SUCCESS = 1;
constexpr DWORD HSE_STATUS_SUCCESS_AND_KEEP_CONN = 2;
constexpr DWORD HSE_STATUS_PENDING = 3;
constexpr DWORD HSE_STATUS_ERROR = 4;

// ServerSupportFunction request codes.
constexpr DWORD HSE_REQ_DONE_WITH_SESSION = 4;
constexpr DWORD HSE_REQ_MAP_URL_TO_PATH = 1001;
constexpr DWORD HSE_REQ_TRANSMIT_FILE = 1006;
constexpr DWORD HSE_REQ_SEND_RESPONSE_HEADER_EX = 1016;

// WriteClient / transmit-file flags.
constexpr DWORD HSE_IO_SYNC = 0x1;
constexpr DWORD HSE_IO_ASYNC = 0x2;
constexpr DWORD HSE_IO_DISCONNECT_AFTER_SEND = 0x4;

// Error numbers a failing callback leaves in errno.
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;

// Size of the in-place buffer of HSE_REQ_MAP_URL_TO_PATH.
constexpr DWORD ORV_MAX_PATH = 260;

struct HSE_VERSION_INFO {
    DWORD dwExtensionVersion;
    char lpszExtensionDesc[HSE_MAX_EXT_DLL_NAME_LEN];
};

// Argument of HSE_REQ_SEND_RESPONSE_HEADER_EX. The status is given without a protocol
// ("200 OK"); the header text is sent as it stands and ends with the blank line.
struct HSE_SEND_HEADER_EX_INFO {
    const char* pszStatus;
    const char* pszHeader;
    DWORD cchStatus;
    DWORD cchHeader;
    BOOL fKeepConn;
};

struct EXTENSION_CONTROL_BLOCK;

using PFN_HSE_IO_COMPLETION = void (*)(EXTENSION_CONTROL_BLOCK* ecb, void* context, DWORD cbIO,
                                       DWORD dwError);

// Argument of HSE_REQ_TRANSMIT_FILE. hFile is a POSIX file descriptor opened for reading; the
// head carries a complete status line and header block. After the file was sent (or the send
// failed) the host calls pfnHseIO once from one of its own threads; that routine ends the
// request with HSE_REQ_DONE_WITH_SESSION and closes the descriptor.
struct HSE_TF_INFO {
    PFN_HSE_IO_COMPLETION pfnHseIO;
    void* pContext;
    int hFile;
    const char* pszStatusCode;
    DWORD BytesToWrite;  // 0: the whole file
    DWORD Offset;
    const void* pHead;
    DWORD HeadLength;
    const void* pTail;
    DWORD TailLength;
    DWORD dwFlags;
};

// One request, handed to HttpExtensionProc and valid until HSE_REQ_DONE_WITH_SESSION.
// The callbacks may be called from any thread of the extension. They are synchronous:
// WriteClient returns once the bytes are written, ReadClient once some bytes arrived
// (TRUE with *lpdwSize 0 means the body ended early), FALSE means the client is gone or
// a time-out passed.
struct EXTENSION_CONTROL_BLOCK {
    DWORD cbSize;
    HCONN ConnID;
    char* lpszMethod;       // "GET", "POST", ...
    char* lpszQueryString;  // raw query string without '?', may be set to "" by the extension
    char* lpszPathInfo;     // decoded URL path, e.g. "/ticketlist.orv"
    DWORD cbTotalBytes;     // exact body length (chunked bodies are de-chunked by the host)
    DWORD cbAvailable;      // bytes of the body already read into lpbData
    LPBYTE lpbData;
    char* lpszContentType;

    BOOL (*GetServerVariable)(HCONN conn, const char* name, void* buffer, DWORD* size);
    BOOL (*WriteClient)(HCONN conn, const void* buffer, DWORD* bytes, DWORD flags);
    BOOL (*ReadClient)(HCONN conn, void* buffer, DWORD* size);
    BOOL(*ServerSupportFunction)
    (HCONN conn, DWORD request, void* buffer, DWORD* size, DWORD* dataType);
};

// The three exports of the extension, as the host looks them up.
extern "C" {
using PFN_GETEXTENSIONVERSION = BOOL (*)(HSE_VERSION_INFO*);
using PFN_HTTPEXTENSIONPROC = DWORD (*)(EXTENSION_CONTROL_BLOCK*);
using PFN_TERMINATEEXTENSION = BOOL (*)(DWORD);
}
