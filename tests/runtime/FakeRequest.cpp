// Callbacks of the in-memory control block.
#include "FakeRequest.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays the web server's side of an ISAPI request from memory. The constructor points the control
// block at the object's own strings and at the callbacks, and stores the object as ConnID; the
// callbacks get it back through From, answer from its variables and body, and record what was read
// or sent. The constructor and Read share readPosition, which marks how much of the body is
// already handed out.
FakeRequest& From(HCONN conn) {
    return *static_cast<FakeRequest*>(conn);
}

BOOL GetVariable(HCONN conn, const char* name, void* buffer, DWORD* size) {
    auto& request = From(conn);
    auto it = request.variables.find(name);
    if (it == request.variables.end()) return FALSE;
    // The terminating NUL counts: "text/xml" needs 9 bytes, so a buffer of 8 fails and *size
    // reports 9.
    if (*size < it->second.size() + 1) {
        *size = static_cast<DWORD>(it->second.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, it->second.c_str(), it->second.size() + 1);
    *size = static_cast<DWORD>(it->second.size() + 1);
    return TRUE;
}

BOOL Write(HCONN conn, const void* buffer, DWORD* bytes, DWORD) {
    From(conn).written.append(static_cast<const char*>(buffer), *bytes);
    return TRUE;
}

BOOL Read(HCONN conn, void* buffer, DWORD* size) {
    auto& request = From(conn);
    if (request.failReads) return FALSE;
    // With stopAfterPreRead the read succeeds with 0 bytes, whereas failReads returns FALSE.
    // Otherwise, 200000 bytes with 49152 pre-read leave 150848, which requests of 65536 receive as
    // 65536, 65536 and 19776.
    const size_t left = request.stopAfterPreRead ? 0 : request.body.size() - request.readPosition;
    const DWORD n = static_cast<DWORD>(std::min<size_t>(*size, left));
    std::memcpy(buffer, request.body.data() + request.readPosition, n);
    request.readPosition += n;
    request.reads.push_back(n);
    *size = n;
    return TRUE;
}

BOOL Support(HCONN conn, DWORD code, void* buffer, DWORD*, DWORD*) {
    auto& request = From(conn);
    if (code == HSE_REQ_SEND_RESPONSE_HEADER_EX) {
        auto* info = static_cast<HSE_SEND_HEADER_EX_INFO*>(buffer);
        request.statuses.emplace_back(info->pszStatus, info->cchStatus);
        request.headers.emplace_back(info->pszHeader, info->cchHeader);
        return TRUE;
    }
    if (code == HSE_REQ_DONE_WITH_SESSION) {
        ++request.doneCount;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

FakeRequest::FakeRequest(std::string method_, std::string path_, std::string query_,
                         std::string body_, size_t preRead)
    : method(std::move(method_)),
      path(std::move(path_)),
      query(std::move(query_)),
      body(std::move(body_)) {
    // The default preRead is npos, so the whole body then counts as pre-read.
    const size_t available = std::min(preRead, body.size());
    ecb.cbSize = sizeof ecb;
    ecb.ConnID = this;
    // These pointers lead into the members, so the object must not be copied, moved or have its
    // strings changed while the block is in use.
    ecb.lpszMethod = method.data();
    ecb.lpszPathInfo = path.data();
    ecb.lpszQueryString = query.data();
    ecb.cbTotalBytes = static_cast<DWORD>(body.size());
    ecb.cbAvailable = static_cast<DWORD>(available);
    ecb.lpbData = reinterpret_cast<LPBYTE>(body.data());
    ecb.GetServerVariable = &GetVariable;
    ecb.WriteClient = &Write;
    ecb.ReadClient = &Read;
    ecb.ServerSupportFunction = &Support;
    readPosition = available;
    // An XML form comes as XML, as the pages' scripts send it (SetContentType may change it).
    std::string upper = query;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Upper-casing lets "postxml=" and "POSTXML=1" both match, anywhere in the query.
    if (upper.find("POSTXML") != std::string::npos) variables["CONTENT_TYPE"] = "text/xml";
}
