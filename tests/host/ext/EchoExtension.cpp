// A small extension for exercising the host: it queues requests like the real one, parses
// them with the real request object on its worker threads and answers with what it parsed.
// "?sleep=ms" holds the worker; "?hello" answers a fixed keep-alive text (for load tests).
// ORV_ECHO_WORKERS sets the number of workers (default 1).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exceptions.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/RequestQueue.h"
#include "runtime/Thread.h"

#define ECHO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Echo {
    CRequestQueue queue;
    CEvent stop;
    std::vector<std::thread> workers;
};
Echo* g_echo = nullptr;

void Escape(std::string& out, const std::string& text) {
    for (unsigned char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += (c < 0x20) ? '?' : static_cast<char>(c);
        }
    }
}

uint32_t Fingerprint(const std::string& data) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
    return hash;
}

void Answer(EXTENSION_CONTROL_BLOCK* ecb, const char* status, const std::string& type,
            const std::string& body, bool keep) {
    const std::string header =
        "Content-type: " + type + "\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n";
    HSE_SEND_HEADER_EX_INFO info{status, header.c_str(), static_cast<DWORD>(std::strlen(status)),
                                 static_cast<DWORD>(header.size()), keep ? TRUE : FALSE};
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr,
                               nullptr);
    for (size_t done = 0; done < body.size();) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(body.size() - done, 2920));
        if (!ecb->WriteClient(ecb->ConnID, body.data() + done, &piece, HSE_IO_SYNC)) break;
        done += piece;
    }
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr, nullptr);
}

std::string Dump(CISAPIData& request) {
    std::string xml = "<request page=\"";
    Escape(xml, request.PageName());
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
    CISAPIData request(nullptr, nullptr, nullptr);
    CEvent* waitSet[] = {&echo.stop, &echo.queue.readyEvent};
    while (CEvent::WaitAny(waitSet, 2, 1000) != 0) {
        EXTENSION_CONTROL_BLOCK* ecb = nullptr;
        if (echo.queue.Pop(&ecb) != 0) continue;
        if (std::strstr(ecb->lpszQueryString, "hello") == ecb->lpszQueryString) {
            Answer(ecb, "200 OK", "text/plain", "hello", true);
            continue;
        }
        try {
            request.Init(ecb);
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
    const int workers = count ? std::max(1, std::atoi(count)) : 1;
    for (int i = 0; i < workers; ++i) g_echo->workers.emplace_back(Work, std::ref(*g_echo));
    return TRUE;
}

ECHO_EXPORT DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    return g_echo->queue.Push(ecb) == 0 ? HSE_STATUS_PENDING : HSE_STATUS_ERROR;
}

ECHO_EXPORT BOOL TerminateExtension(DWORD) {
    g_echo->stop.Set();
    for (auto& worker : g_echo->workers) worker.join();
    g_echo->queue.RejectAll();
    delete g_echo;
    g_echo = nullptr;
    return TRUE;
}
