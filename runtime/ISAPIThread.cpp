// The response writer of a worker. Everything reaches the web server through the current
// request's control block; with no current request the operations that need one do nothing.
#include "runtime/ISAPIThread.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/Registry.h"
#include "platform/Isapi.h"
#include "platform/ProtectiveHeaders.h"
#include "runtime/ISAPIData.h"
#include "runtime/XSLTranslator.h"

namespace {

// Builds a worker's HTTP answers in shared members and hands them to the web server. An answer is
// staged in statusText and headerText, with headersPrepared marking the block as complete;
// SendHeaders sends it and WriteToClient sends the body after it. Cookies must be added before
// SetHeaders or Redirect, because both close the header block. Downloads go either through a read
// and write loop here or to the server's own asynchronous transmission; in the second case
// requestTakenOver makes DoneWithSession leave the request to TransmitFileDone. The rest reads
// server variables and sorts User-Agent texts into classes.
constexpr uint32_t kWritePiece = 2920;
// SendFileSync reads this many bytes at a time into fileBuffer, so it must not exceed that
// buffer's 8192 bytes.
constexpr size_t kFilePiece = 8192;
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
// The leading line breaks end the header block: SendNotFound appends this page to the headers and
// sends both in one call, with no separate body write.
constexpr const char* kNotFoundPage =
    "\r\n\r\n<html><head><title>Object Not Found</title></head><body><h1>HTTP/1.1 404 Object Not "
    "Found</h1></body></html>";

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Header values never carry line breaks: a name or URL taken from a request or a stored row
// must not be able to add header lines.
std::string HeaderValue(const char* text) {
    std::string value = text ? text : "";
    std::string clean;
    clean.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') clean += c;
    return clean;
}

// The offered file name as a quoted token plus its UTF-8 form for current browsers.
std::string QuotedFileName(const std::string& name) {
    std::string quoted = "\"";
    // The byte must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
    // fail the test against 0x20. Quotes and backslashes are dropped, not escaped.
    for (unsigned char c : name)
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) quoted += static_cast<char>(c);
    return quoted + "\"";
}

// Percent-encodes the name's UTF-8 bytes for filename*: C3 A9 becomes %C3%A9 and a space becomes
// %20, while control characters are left out.
std::string EncodedFileName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "UTF-8''";
    for (unsigned char c : name) {
        if (isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c != 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// The types a stored file keeps when it is sent: none of them is run as a script or shown as a
// page by any browser. Every other file, whatever it claims to be, goes as plain bytes.
constexpr const char* kSafeDownloadTypes[] = {
    "image/png", "image/jpeg", "image/gif",       "image/webp",
    "image/bmp", "text/plain", "application/pdf",
};

// Compares the whole text without regard to case and returns the table's spelling. A type with
// parameters, such as text/plain; charset=utf-8, matches no entry and goes out as
// application/octet-stream.
std::string SafeDownloadType(const std::string& type) {
    for (const char* safe : kSafeDownloadTypes)
        if (strcasecmp(type.c_str(), safe) == 0) return safe;
    return "application/octet-stream";
}

std::string DownloadHeaders(const std::string& type, const std::string& name, long long size) {
    std::string quoted = QuotedFileName(name);
    char length[32];
    std::snprintf(length, sizeof(length), "%lld", size);
    return "Content-type: " + SafeDownloadType(type) + "; name=" + quoted +
           "\r\nContent-length: " + length +
           "\r\nContent-disposition: attachment; filename=" + quoted +
           "; filename*=" + EncodedFileName(name) + "\r\n" + DownloadHeaderLines() + "\r\n";
}

// Must outlive SendFileAsync, because the server uses head and fd after that call has returned.
// Destroying it frees only the memory: whoever owns it has to close fd first.
struct TransmitContext {
    int fd = -1;
    std::string head;
};

// Text after `marker` up to the first of `stops` or the end.
std::string VersionAfter(const std::string& ua, const char* marker, char stop) {
    size_t at = ua.find(marker);
    if (at == std::string::npos) return {};
    at += std::strlen(marker);
    size_t end = ua.find(stop, at);
    return ua.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string MobileClass(const std::string& ua, const char* device) {
    if (Contains(ua, "Safari"))
        return std::string(device) + (Contains(ua, "CriOS") ? ".Chrome" : ".Safari");
    return device;
}

}  // namespace

CISAPIThread::CISAPIThread(CISAPIApp* app) : CThread(app) {
    std::strcpy(urlSubDir, "/");
}

CISAPIThread::~CISAPIThread() = default;

std::optional<std::string> CISAPIThread::ServerVariable(const char* name) const {
    return CISAPIData::ServerVariable(ecb, name);
}

bool CISAPIThread::LookupServerParameter(ServerParameterID, std::string&) {
    return false;
}

// SetSessionCookie reads this flag for the Secure attribute, so the check has to run for each
// request before the cookie is written.
void CISAPIThread::CheckHTTPS() {
    secure = CISAPIData::IsSecureRequest(ecb);
}

void CISAPIThread::ReadSessionCookie() {
    hasSessionCookie = 0;
    // Other sites' cookies on the same host may make the header long: it is read whole.
    const std::string cookies = ServerVariable("HTTP_COOKIE").value_or("");
    // Cookies are "name=value" pairs split by ';': only a pair named exactly ORVSessionID is the
    // session, never a longer name that ends with it or a value that holds it.
    std::string_view rest(cookies);
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t'))
            pair.remove_prefix(1);
        constexpr std::string_view kName = "ORVSessionID=";
        if (pair.substr(0, kName.size()) != kName) continue;
        // Ids are 16 letters: a longer value is cut to them before the look-up.
        const std::string_view value = pair.substr(kName.size()).substr(0, sizeof(sessionId) - 1);
        if (value.empty()) continue;
        value.copy(sessionId, value.size());
        sessionId[value.size()] = '\0';
        hasSessionCookie = 1;
        return;
    }
}

void CISAPIThread::GetClientIP(std::string& out) {
    if (const std::optional<std::string> address = ServerVariable("REMOTE_ADDR")) out = *address;
}

std::string CISAPIThread::ReadUserAgent() {
    return ServerVariable("HTTP_USER_AGENT").value_or("");
}

void CISAPIThread::GetClientType(std::string& out) {
    out = ClassifyBrowser(ReadUserAgent());
}

void CISAPIThread::GetClientOS(std::string& out) {
    out = ClassifyOS(ReadUserAgent());
}

std::string CISAPIThread::ClassifyBrowser(const std::string& ua) {
    if (Contains(ua, "MSIE ")) return "Internet.Explorer." + VersionAfter(ua, "MSIE ", ';');
    // Internet Explorer 11 no longer says MSIE but does say "like Gecko", so it must be caught
    // before the Gecko branch. "rv:11.0) like Gecko" gives Internet.Explorer.11.0.
    if (Contains(ua, "rv:11")) return "Internet.Explorer." + VersionAfter(ua, "rv:", ')');
    bool gecko = Contains(ua, "Gecko");
    if (gecko) {
        for (const char* device : {"iPad", "iPhone", "iPod"})
            if (Contains(ua, device)) return MobileClass(ua, device);
        // The order carries the meaning: Chrome's text also contains Safari, and the Android texts
        // contain one or both, so the narrower class is tested first.
        if (Contains(ua, "Android") && Contains(ua, "Chrome")) return "Android.Chrome";
        if (Contains(ua, "Android") && Contains(ua, "Safari")) return "Android.Safari";
        if (Contains(ua, "Firefox")) return "Firefox";
        if (Contains(ua, "Chrome")) return "Chrome";
        if (Contains(ua, "Safari")) return "Safari";
        return "Gecko";
    }
    // The whole text is returned because SetSessionCookie looks for these same two names in the
    // result to choose the version cookie.
    if (Contains(ua, "TidewellClient") || Contains(ua, "3CXPlugIn")) return ua;
    if (Contains(ua, "Opera")) return "Opera";
    return "Unsupported";
}

std::string CISAPIThread::ClassifyOS(const std::string& ua) {
    // iPhone and iPad texts contain "like Mac OS X" and Android texts contain Linux, so both are
    // tested before the desktop systems; OS X precedes Mac for the same reason.
    if (Contains(ua, "iPad") || Contains(ua, "iPhone") || Contains(ua, "iPod")) return "iOS";
    if (Contains(ua, "Android")) return "Android";
    if (Contains(ua, "Windows")) return "Windows";
    if (Contains(ua, "OS X")) return "OS X";
    if (Contains(ua, "Mac")) return "Mac";
    if (Contains(ua, "Linux")) return "Linux";
    return "Unknown";
}

void CISAPIThread::ReadURLSubDir() {
    std::strcpy(urlSubDir, "/");
    std::string value;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "URLSubDir", value) != ERROR_SUCCESS)
        return;
    if (value.empty() || value.back() != '/') value += '/';
    value.resize(std::min<size_t>(value.size(), sizeof(urlSubDir) - 1));
    std::strcpy(urlSubDir, value.c_str());
}

void CISAPIThread::SetHeaders(const char* contentType, long long length) {
    headersPrepared = 1;
    std::snprintf(statusText, sizeof(statusText), "%s", answerStatus);
    char block[512];
    std::snprintf(block, sizeof(block),
                  "Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: %s\r\nContent-length: "
                  "%lld\r\n",
                  HeaderValue(contentType ? contentType : "text/html").c_str(), length);
    // Appends, so cookies and other lines added earlier stay in the block. The last line break
    // closes it; a header added afterwards would be read as part of the body.
    headerText += block + ProtectiveHeaderLines() + "\r\n";
}

void CISAPIThread::SendHeaders(const char* contentType, long long length) {
    // When the block is already prepared both arguments are ignored, which is why Redirect and
    // SendNotFound can pass nullptr and 0.
    if (!headersPrepared) SetHeaders(contentType, length);
    if (!ecb || !ecb->ServerSupportFunction) return;
    responseStarted = true;
    HSE_SEND_HEADER_EX_INFO info{};
    info.pszStatus = statusText;
    info.pszHeader = headerText.c_str();
    info.cchStatus = static_cast<DWORD>(std::strlen(statusText));
    info.cchHeader = static_cast<DWORD>(headerText.size());
    info.fKeepConn = FALSE;
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr,
                               nullptr);
}

void CISAPIThread::SetSessionCookie() {
    // SameSite keeps other sites from riding on the session; Secure once the request is HTTPS.
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Set-Cookie: %s%s;expires=Thu 31-Dec-2099 11:59:59 GMT; path=/; HttpOnly; "
                  "SameSite=Lax%s\r\n",
                  "ORVSessionID=", sessionId, secure ? "; Secure" : "");
    headerText += line;
    std::string type;
    GetClientType(type);
    auto versionCookie = [&](const char* name, ServerParameterID parameter) {
        std::string value;
        // A failed look-up may have left text behind, so it is cleared; the cookie is still sent,
        // with an empty value.
        if (!LookupServerParameter(parameter, value)) value.clear();
        std::snprintf(line, sizeof(line),
                      "Set-Cookie: %s%s;expires=Thu 31-Dec-2099 11:59:59 GMT; path=/;\r\n", name,
                      HeaderValue(value.c_str()).c_str());
        headerText += line;
    };
    if (Contains(type, "3CXPlugIn")) versionCookie("RequiredPlugInVersion=", SP_PLUGIN_VERSION);
    if (Contains(type, "TidewellClient"))
        versionCookie("RequiredClientVersion=", SP_CLIENT_VERSION);
}

void CISAPIThread::Redirect(const char* url) {
    std::strcpy(statusText, "302 Object Moved.");
    headerText += "Location: " + HeaderValue(url) + "\r\n" + ProtectiveHeaderLines() + "\r\n";
    headersPrepared = 1;
    SendHeaders(nullptr, 0);
}

void CISAPIThread::SendNotFound() {
    // Replaces the block, where Redirect adds to it: cookies or download headers staged for the
    // failed answer are dropped.
    headerText = ProtectiveHeaderLines() + kNotFoundPage;
    std::strcpy(statusText, "404 Object not found.");
    headersPrepared = 1;
    SendHeaders(nullptr, 0);
}

bool CISAPIThread::WriteToClient(const char* data, uint32_t& length) {
    uint32_t wanted = length;
    length = 0;
    if (!ecb || !ecb->WriteClient) return false;
    while (length < wanted) {
        DWORD piece = std::min(kWritePiece, wanted - length);
        // piece goes in as the bytes offered and comes back as the bytes taken, and the loop goes
        // on from there, so a short write is resumed. A successful write of 0 bytes counts as
        // failure, or the loop would not end. Taken in full, 7000 bytes go out as 2920, 2920 and
        // 1160.
        if (!ecb->WriteClient(ecb->ConnID, data + length, &piece, HSE_IO_SYNC) || piece == 0)
            return false;
        length += piece;
    }
    return true;
}

int CISAPIThread::SendHTML(const std::string& text) {
    if (!ecb) return 1;
    SendHeaders(nullptr, static_cast<long long>(text.size()));
    uint32_t length = static_cast<uint32_t>(text.size());
    return WriteToClient(text.data(), length) ? 0 : 1;
}

int CISAPIThread::SendXML(const std::string& text) {
    if (!ecb) return 1;
    std::string body = kXmlDeclaration + text;
    // Must run before size() is taken, so that Content-length and the bytes written describe the
    // same text.
    ReplaceXmlControlBytes(body);
    SendHeaders("text/xml", static_cast<long long>(body.size()));
    uint32_t length = static_cast<uint32_t>(body.size());
    return WriteToClient(body.data(), length) ? 0 : 1;
}

int CISAPIThread::SendFile(const char* path, const char* fileName, const char* contentType) {
    std::string name = HeaderValue(fileName);
    std::string type = HeaderValue(contentType);
    std::string mode;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "webType", mode) == ERROR_SUCCESS &&
        strcasecmp(mode.c_str(), "B") == 0)
        return SendFileSync(path, name, type);
    return SendFileAsync(path, name, type);
}

int CISAPIThread::SendFileSync(const char* path, const std::string& name, const std::string& type) {
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        SendNotFound();
        return -1;
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so type and size belong to the file that will
    // be read. A directory can be opened for reading but is turned away here.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SendNotFound();
        return 0;
    }
    std::strcpy(statusText, "200 OK");
    headerText = DownloadHeaders(type, name, static_cast<long long>(st.st_size));
    headersPrepared = 1;
    SendHeaders(nullptr, 0);
    for (;;) {
        ssize_t got = read(fd, fileBuffer, kFilePiece);
        // End of file and a read error both stop the loop. The headers are already out by then, so
        // a broken transfer cannot turn into a 404 and the result stays 0.
        if (got <= 0) break;
        uint32_t length = static_cast<uint32_t>(got);
        if (!WriteToClient(fileBuffer, length)) break;
    }
    close(fd);
    return 0;
}

int CISAPIThread::SendFileAsync(const char* path, const std::string& name,
                                const std::string& type) {
    auto context = std::make_unique<TransmitContext>();
    context->fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    struct stat st {};
    if (context->fd < 0 || fstat(context->fd, &st) != 0 || !S_ISREG(st.st_mode) || !ecb ||
        !ecb->ServerSupportFunction) {
        // A file that cannot be sent still gets an answer.
        if (context->fd >= 0) close(context->fd);
        SendNotFound();
        return 0;
    }
    // SendHeaders is bypassed, so the status line has to be part of this text; whatever was staged
    // in headerText is not sent.
    context->head =
        "HTTP/1.0 200 OK\r\n" + DownloadHeaders(type, name, static_cast<long long>(st.st_size));
    HSE_TF_INFO info{};
    info.pfnHseIO = [](EXTENSION_CONTROL_BLOCK* e, void* c, DWORD bytes, DWORD error) {
        TransmitFileDone(e, c, bytes, error);
    };
    info.pContext = context.get();
    info.hFile = context->fd;
    info.pszStatusCode = nullptr;
    info.BytesToWrite = 0;
    info.Offset = 0;
    info.pHead = context->head.data();
    info.HeadLength = static_cast<DWORD>(context->head.size());
    info.pTail = nullptr;
    info.TailLength = 0;
    info.dwFlags = HSE_IO_ASYNC | HSE_IO_DISCONNECT_AFTER_SEND;
    // After success the completion routine may already be running on another thread and may have
    // ended the request, so neither the context nor ecb may be used from then on. After a refusal
    // both still belong to this method, which closes the file and answers.
    if (ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_TRANSMIT_FILE, &info, nullptr, nullptr)) {
        context.release();  // the completion routine owns it now
        requestTakenOver = true;
        responseStarted = true;
        return 0;
    }
    close(context->fd);
    SendNotFound();
    return 0;
}

void CISAPIThread::TransmitFileDone(EXTENSION_CONTROL_BLOCK* request, void* context, uint32_t,
                                    uint32_t) {
    // Works only with its arguments, because by now the worker may be answering another request.
    // The file is closed and the session ended whatever the byte count and error say; without
    // HSE_REQ_DONE_WITH_SESSION the server would keep the request open.
    std::unique_ptr<TransmitContext> owned(static_cast<TransmitContext*>(context));
    if (owned && owned->fd >= 0) close(owned->fd);
    if (request && request->ServerSupportFunction)
        request->ServerSupportFunction(request->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr,
                                       nullptr);
}

bool CISAPIThread::MapURLToPath(EXTENSION_CONTROL_BLOCK* request, const std::string& url,
                                std::string& path) {
    // The URL and the resulting path share one buffer, so the URL must leave room for its
    // terminator. On any refusal path keeps its earlier value.
    if (!request || !request->ServerSupportFunction || url.size() >= ORV_MAX_PATH) return false;
    char buffer[ORV_MAX_PATH] = {};
    std::memcpy(buffer, url.data(), url.size());
    DWORD size = sizeof(buffer);
    if (!request->ServerSupportFunction(request->ConnID, HSE_REQ_MAP_URL_TO_PATH, buffer, &size,
                                        nullptr))
        return false;
    buffer[sizeof(buffer) - 1] = '\0';
    path = buffer;
    return true;
}

void CISAPIThread::DoneWithSession() {
    if (requestTakenOver) {
        // The flag holds for one job: cleared here, it lets the worker's next request be ended
        // normally.
        requestTakenOver = false;
        return;
    }
    if (!ecb || !ecb->ServerSupportFunction) return;
    try {
        ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr,
                                   nullptr);
    } catch (...) {
    }
}
