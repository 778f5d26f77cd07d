// A small extension for exercising the host: it queues requests like the real one, parses
// them with the real request object on its worker threads and answers with what it parsed.
// "?sleep=ms" holds the worker; "?busy" is never taken, as if the queue were always full;
// "?hello" answers a fixed keep-alive text (for load tests);
// "?transmit=url&offset=&length=" sends a file with the host's transmit-file call and
// "?lasttransfer" tells how the last one ended. ORV_ECHO_WORKERS sets the number of workers.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/HtmlSanitizer.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/RequestQueue.h"
#include "runtime/Thread.h"

// C linkage keeps the three entry points under their plain names, so a host can look them up by
// name. The visibility attribute exports them even if the library is built with hidden symbols.
#define ECHO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// State shared by the host's calls and the workers. HttpExtensionProc pushes requests into the
// queue, each thread in workers runs Work and pops them, and stop ends those loops.
struct Echo {
    CRequestQueue queue;
    CEvent stop;
    std::vector<std::thread> workers;
};
// Exists from GetExtensionVersion to TerminateExtension. HttpExtensionProc uses it without a null
// check, so requests may only arrive between those two calls.
Echo* g_echo = nullptr;

// What the host reported to the completion routine of the last file transfer.
std::mutex g_transferLock;
// Written by TransferDone and read by a worker for "lasttransfer", possibly on different threads,
// so both hold g_transferLock. It is empty until a first transfer has ended.
std::string g_lastTransfer;

// Control bytes become '?' so that the echoed document stays well-formed XML.
void Escape(std::string& out, std::string text) {
    // Tab and line breaks count as control bytes too: "a\tb" becomes "a?b". The cast matters where
    // char is signed, because bytes from 0x80 up would compare as negative and UTF-8 text would
    // turn into question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    out += HtmlEscaped(text);
}

// 32-bit FNV-1a, wrapping modulo 2^32, so a test can compare large or binary form values without
// having them echoed. The value "a" gives 3826002220 and an empty value gives the starting number.
// Reading the bytes as unsigned keeps those from 0x80 up from being sign-extended into the upper
// bits.
uint32_t Fingerprint(const std::string& data) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
    return hash;
}

// Sends a whole response and then ends the session, so the caller must not use the control block
// for another answer. The exact Content-length lets the client find the end of the body when keep
// leaves the connection open.
void Answer(EXTENSION_CONTROL_BLOCK* ecb, const char* status, const std::string& type,
            const std::string& body, bool keep) {
    const std::string header =
        "Content-type: " + type + "\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n";
    // The structure only points at the status and header text, so header has to stay alive until
    // the call below has returned.
    HSE_SEND_HEADER_EX_INFO info{status, header.c_str(), static_cast<DWORD>(std::strlen(status)),
                                 static_cast<DWORD>(header.size()), keep ? TRUE : FALSE};
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr,
                               nullptr);
    // WriteClient reports the count through piece, and the loop advances by that. A body of 5000
    // bytes is offered as 2920 and then 2080, and an empty body writes nothing. A failed write
    // stops the loop, but the session is still ended below.
    for (size_t done = 0; done < body.size();) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(body.size() - done, 2920));
        if (!ecb->WriteClient(ecb->ConnID, body.data() + done, &piece, HSE_IO_SYNC)) break;
        done += piece;
    }
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr, nullptr);
}

// What an asynchronous transfer needs until it ends: the open file and the header bytes the host
// is pointed at. It lives on the heap because Transmit returns before the transfer is over.
struct Transfer {
    int fd = -1;
    std::string head;
};

// Takes back the record that Transmit released, closes its file and records the outcome. Ending
// the session comes last, so a client that sees the end of this request can already ask for the
// result.
void TransferDone(EXTENSION_CONTROL_BLOCK* ecb, void* context, DWORD bytes, DWORD error) {
    std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(context));
    close(transfer->fd);
    {
        std::lock_guard guard(g_transferLock);
        g_lastTransfer = "bytes=" + std::to_string(bytes) + " error=" + std::to_string(error);
    }
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr, nullptr);
}

void Transmit(EXTENSION_CONTROL_BLOCK* ecb, CISAPIData& request, const std::string& url) {
    char path[ORV_MAX_PATH] = {};
    // The buffer carries the URL in and the mapped path out. Copying at most one byte less than
    // its size leaves the final zero in place, so a longer URL is cut but still terminated.
    url.copy(path, sizeof path - 1);
    DWORD size = sizeof path;
    int fd = -1;
    if (ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_MAP_URL_TO_PATH, path, &size, nullptr))
        fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Answer(ecb, "404 Not Found", "text/plain", url, false);
    // Both stay 0 when the URL does not give them.
    int offset = 0, length = 0;
    request.GetURLInt("offset", offset, true);
    request.GetURLInt("length", length, true);
    auto transfer = std::make_unique<Transfer>();
    transfer->fd = fd;
    transfer->head = "HTTP/1.1 200 OK\r\nContent-type: application/octet-stream\r\n\r\n";
    HSE_TF_INFO info{};
    info.pfnHseIO = TransferDone;
    info.pContext = transfer.get();
    info.hFile = fd;
    info.BytesToWrite = static_cast<DWORD>(length);
    info.Offset = static_cast<DWORD>(offset);
    // Points into the heap record and not at a local string, since the host may still read it
    // after this function has returned.
    info.pHead = transfer->head.data();
    info.HeadLength = static_cast<DWORD>(transfer->head.size());
    // The header above states no length, so closing the connection after the send is what marks
    // the end of the body.
    info.dwFlags = HSE_IO_ASYNC | HSE_IO_DISCONNECT_AFTER_SEND;
    if (ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_TRANSMIT_FILE, &info, nullptr, nullptr)) {
        // This only gives up the pointer and does not touch the record, which the completion
        // routine may already have deleted.
        transfer.release();  // the completion routine owns it now
        return;
    }
    // A refused call leaves the file with this function, and the record is freed by its
    // unique_ptr.
    close(fd);
    Answer(ecb, "500 Error", "text/plain", "transmit refused", false);
}

std::string Dump(CISAPIData& request) {
    std::string xml = "<request page=\"";
    Escape(xml, request.PageName());
    xml += std::string("\" https=\"") + (request.IsSecure() ? "on" : "off") + "\" remote=\"";
    char remote[64] = {};
    DWORD size = sizeof remote;
    EXTENSION_CONTROL_BLOCK* ecb = request.Ecb();
    if (ecb && ecb->GetServerVariable(ecb->ConnID, "REMOTE_ADDR", remote, &size))
        Escape(xml, remote);
    xml += "\">";
    for (const auto& [name, field] : request.URLParams()) {
        std::string value;
        request.GetURLString(name.c_str(), value, true);
        xml += "<url name=\"";
        Escape(xml, name);
        xml += "\" value=\"";
        Escape(xml, value);
        xml += "\"/>";
    }
    for (const auto& [name, field] : request.FormFields()) {
        std::string value;
        request.GetFormString(name.c_str(), value, true);
        // Form values are described by byte count and hash only: the value "a" gives length="1"
        // and hash="3826002220".
        xml += "<form name=\"";
        Escape(xml, name);
        xml += "\" length=\"" + std::to_string(value.size()) + "\" hash=\"" +
               std::to_string(Fingerprint(value)) + "\"";
        if (field.isFile) {
            xml += " filename=\"";
            Escape(xml, field.fileName);
            xml += "\" type=\"";
            Escape(xml, field.contentType);
            xml += "\"";
        }
        xml += "/>";
    }
    for (const auto& [name, value] : request.XMLForm()) {
        xml += "<xmlform name=\"";
        Escape(xml, name);
        xml += "\" value=\"";
        Escape(xml, value);
        xml += "\"/>";
    }
    return xml + "</request>";
}

void Work(Echo& echo) {
    // One request object serves all requests of this worker. Init points it at the next control
    // block, so workers share no parsing state.
    CISAPIData request(nullptr, nullptr, nullptr);
    CEvent* waitSet[] = {&echo.stop, &echo.queue.readyEvent};
    // Index 0 is the stop event and ends the loop. A wake-up or timeout that finds no request
    // makes Pop return nonzero, and the worker waits again.
    while (CEvent::WaitAny(waitSet, 2, 1000) != 0) {
        EXTENSION_CONTROL_BLOCK* ecb = nullptr;
        if (echo.queue.Pop(&ecb) != 0) continue;
        // Matches only at the start of the query: "hello=1" is taken, "a=hello" is not. It comes
        // before Init, so load tests do not pay for parsing.
        if (std::strstr(ecb->lpszQueryString, "hello") == ecb->lpszQueryString) {
            Answer(ecb, "200 OK", "text/plain", "hello", true);
            continue;
        }
        try {
            request.Init(ecb);
            std::string file;
            if (request.GetURLString("transmit", file, true) && !file.empty()) {
                Transmit(ecb, request, file);
                request.CloseBody();
                continue;
            }
            if (std::strstr(ecb->lpszQueryString, "lasttransfer") == ecb->lpszQueryString) {
                std::lock_guard guard(g_transferLock);
                Answer(ecb, "200 OK", "text/plain", g_lastTransfer, false);
                continue;
            }
            int sleep = 0;
            request.GetURLInt("sleep", sleep, true);
            if (sleep > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
            Answer(ecb, "200 OK", "text/xml", Dump(request), false);
        } catch (const CORVException& e) {
            Answer(ecb, "500 Error", "text/plain", std::to_string(e.m_code), false);
        }
        request.CloseBody();
    }
}

}  // namespace

ECHO_EXPORT BOOL GetExtensionVersion(HSE_VERSION_INFO* version) {
    version->dwExtensionVersion = 0x60000;
    std::strcpy(version->lpszExtensionDesc, "Echo");
    g_echo = new Echo();
    const char* count = std::getenv("ORV_ECHO_WORKERS");
    // Text that is no number counts as 0 and is raised to 1, so there is at least one worker.
    const int workers = count ? std::max(1, std::atoi(count)) : 1;
    for (int i = 0; i < workers; ++i) g_echo->workers.emplace_back(Work, std::ref(*g_echo));
    return TRUE;
}

ECHO_EXPORT DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    // "busy" finds the queue full every time it is handed over, however long it waits.
    if (ecb->lpszQueryString && std::strstr(ecb->lpszQueryString, "busy")) return HSE_STATUS_ERROR;
    // A pending request belongs to the worker that pops it, until HSE_REQ_DONE_WITH_SESSION is
    // sent for it.
    return g_echo->queue.Push(ecb) == 0 ? HSE_STATUS_PENDING : HSE_STATUS_ERROR;
}

ECHO_EXPORT BOOL TerminateExtension(DWORD) {
    g_echo->stop.Set();
    // Joining comes before RejectAll and delete: a worker finishes the request it holds, and after
    // that no thread uses the queue or the events any more. Requests still queued are left to
    // RejectAll.
    for (auto& worker : g_echo->workers) worker.join();
    g_echo->queue.RejectAll();
    delete g_echo;
    g_echo = nullptr;
    return TRUE;
}
