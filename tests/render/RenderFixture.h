// In-process web server stand-in for the response tests: a control block whose callbacks record
// the status line, header block, body pieces and the end of the request, plus a worker with its
// request object and the real page registry, run without its thread.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "extension/ISAPIApp.h"
#include "extension/WorkerThread.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"

// Stands for one request: set the input fields, call Prepare(), run the job, then read the
// recorded answer. Prepare() does not clear earlier results, so reusing an object means resetting
// them by hand.
struct FakeRequest {
    std::string method = "GET";
    std::string path = "/about.orv";
    std::string query;
    std::string body;
    std::string webRoot = std::string(ORV_SOURCE_DIR) + "/web";
    // Server variables by name. Erasing an entry makes the lookup fail, which is how a test
    // provokes a missing variable.
    std::map<std::string, std::string> vars = {
        {"SERVER_NAME", "helpdesk.example"},
        {"SERVER_PORT", "8080"},
        {"HTTPS", "off"},
        {"REMOTE_ADDR", "127.0.0.1"},
        {"HTTP_USER_AGENT",
         "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
         "Safari/537.36"}};
    bool failReads = false;

    // What the extension answered.
    int headerCalls = 0;
    std::string status;
    std::string header;
    std::string output;
    // Size of each WriteClient call in order; bytes sent through the file request are not counted
    // here.
    std::vector<DWORD> writes;
    int done = 0;
    std::string transmitHead;

    EXTENSION_CONTROL_BLOCK ecb{};
    // The control block wants writable character pointers, so it gets copies and the input fields
    // keep their values.
    std::string methodBuf, pathBuf, queryBuf;

    // Fills the control block with pointers into this object, so the object must neither move nor
    // be destroyed during the job. Call it again after copying a request or changing its inputs.
    EXTENSION_CONTROL_BLOCK* Prepare() {
        methodBuf = method;
        pathBuf = path;
        queryBuf = query;
        ecb = EXTENSION_CONTROL_BLOCK{};
        ecb.cbSize = sizeof(ecb);
        // The callbacks receive this value back and find their request through it.
        ecb.ConnID = this;
        ecb.lpszMethod = methodBuf.data();
        ecb.lpszPathInfo = pathBuf.data();
        ecb.lpszQueryString = queryBuf.data();
        ecb.cbTotalBytes = static_cast<DWORD>(body.size());
        // The body is normally available at once. With failReads, a 3-byte body gives a total of 3
        // and 0 available, which forces a call to Read.
        ecb.cbAvailable = failReads ? 0 : static_cast<DWORD>(body.size());
        ecb.lpbData = reinterpret_cast<LPBYTE>(body.data());
        ecb.GetServerVariable = &GetVar;
        ecb.WriteClient = &Write;
        ecb.ReadClient = &Read;
        ecb.ServerSupportFunction = &Support;
        return &ecb;
    }

    std::string Response() const { return status + "\n" + header + output; }

private:
    static FakeRequest* Self(HCONN conn) { return static_cast<FakeRequest*>(conn); }

    static BOOL GetVar(HCONN conn, const char* name, void* buffer, DWORD* size) {
        FakeRequest* self = Self(conn);
        std::string key = name;
        // A missing content type is answered as an empty value with success, as for a request
        // without a body; other missing names fail below.
        if (key == "CONTENT_TYPE" && !self->vars.count(key)) key = "";
        auto it = self->vars.find(key);
        std::string value = it == self->vars.end() ? "" : it->second;
        if (it == self->vars.end() && key != "") return FALSE;
        // Sizes include the closing zero: "8080" needs 5 bytes. If the buffer is too small, the
        // needed size is reported and the buffer stays untouched.
        if (value.size() + 1 > *size) {
            *size = static_cast<DWORD>(value.size() + 1);
            return FALSE;
        }
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        *size = static_cast<DWORD>(value.size() + 1);
        return TRUE;
    }
    static BOOL Write(HCONN conn, const void* data, DWORD* bytes, DWORD) {
        FakeRequest* self = Self(conn);
        self->writes.push_back(*bytes);
        // Appended by length, so zero bytes in a body survive.
        self->output.append(static_cast<const char*>(data), *bytes);
        return TRUE;
    }
    // Never delivers data: Prepare() has already offered the whole body, so a successful read
    // reports zero bytes.
    static BOOL Read(HCONN conn, void*, DWORD* size) {
        *size = 0;
        return Self(conn)->failReads ? FALSE : TRUE;
    }
    static BOOL Support(HCONN conn, DWORD request, void* buffer, DWORD* size, DWORD*) {
        FakeRequest* self = Self(conn);
        switch (request) {
            case HSE_REQ_SEND_RESPONSE_HEADER_EX: {
                auto* info = static_cast<HSE_SEND_HEADER_EX_INFO*>(buffer);
                ++self->headerCalls;
                // Copied by the given lengths, so the texts need no closing zero.
                self->status.assign(info->pszStatus, info->cchStatus);
                self->header.assign(info->pszHeader, info->cchHeader);
                return TRUE;
            }
            case HSE_REQ_DONE_WITH_SESSION:
                ++self->done;
                return TRUE;
            case HSE_REQ_MAP_URL_TO_PATH: {
                // The buffer is both input and output: "/about.orv" is replaced by the web root
                // followed by "/about.orv". A result that would not fit with its closing zero is
                // refused before anything is written.
                std::string mapped = self->webRoot + static_cast<char*>(buffer);
                if (mapped.size() >= ORV_MAX_PATH) return FALSE;
                std::memcpy(buffer, mapped.c_str(), mapped.size() + 1);
                if (size) *size = static_cast<DWORD>(mapped.size() + 1);
                return TRUE;
            }
            case HSE_REQ_TRANSMIT_FILE: {
                auto* info = static_cast<HSE_TF_INFO*>(buffer);
                self->transmitHead.assign(static_cast<const char*>(info->pHead), info->HeadLength);
                char piece[4096];
                // Signed, so that a read error of -1 ends the loop just as the end of the file
                // does.
                ssize_t got;
                while ((got = ::read(info->hFile, piece, sizeof(piece))) > 0)
                    self->output.append(piece, static_cast<size_t>(got));
                // Completion is reported on the same thread before this call returns, so the
                // caller must be ready for it when it asks for the transfer.
                info->pfnHseIO(&self->ecb, info->pContext, 0, 0);
                return TRUE;
            }
        }
        return FALSE;
    }
};

// A temporary configuration store (and log folder) for one test; restores ORV_CONFIG after.
class TempConfig {
public:
    // mkdtemp writes the unique name into the pattern, which is why that is a local array.
    // ORV_CONFIG holds for the whole process, so objects of this class must not overlap unless
    // they are destroyed in reverse order.
    TempConfig() {
        char pattern[] = "/tmp/orv-render-XXXXXX";
        m_folder = mkdtemp(pattern);
        const char* old = getenv("ORV_CONFIG");
        // Kept apart from the text because a variable set to an empty value is not the same as an
        // unset one.
        m_hadOld = old != nullptr;
        if (old) m_old = old;
        setenv("ORV_CONFIG", (m_folder + "/tidewell.conf").c_str(), 1);
        std::filesystem::create_directories(m_folder + "/logs");
    }
    ~TempConfig() {
        if (m_hadOld)
            setenv("ORV_CONFIG", m_old.c_str(), 1);
        else
            unsetenv("ORV_CONFIG");
        // With an error code the removal reports failure instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Folder() const { return m_folder; }
    std::string LogFolder() const { return m_folder + "/logs"; }

    // Everything the engine stand-in wrote to its log files.
    std::string EngineLog() const {
        std::string all;
        // The order of the files is unspecified, so look for pieces of text and not for a sequence
        // across files. An empty folder gives an empty string.
        for (const auto& entry : std::filesystem::directory_iterator(LogFolder())) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    // Replaces existing content. The temporary stream closes at the end of the statement, so the
    // bytes are written out before the function returns.
    std::ofstream(path, std::ios::binary) << text;
}
