// CISAPIThread: the middle layer of a worker, holding the response state of the request the
// worker is answering and all its traffic with the web server: server variables, status line and
// header block, cookies, redirects, the 404 answer, HTML and XML bodies and file downloads.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "domain/ServerParameterIds.h"
#include "foundation/ORVString.h"
#include "runtime/Thread.h"

struct EXTENSION_CONTROL_BLOCK;

class CISAPIThread : public CThread {
public:
    explicit CISAPIThread(CISAPIApp* app);
    ~CISAPIThread() override;

    // Server variables of the current request.
    void CheckHTTPS();
    void ReadSessionCookie();
    void GetClientIP(std::string& out);
    void GetClientType(std::string& out);
    void GetClientOS(std::string& out);
    // A server variable of the current request, whole; none without a request or variable.
    std::optional<std::string> ServerVariable(const char* name) const;
    void ReadURLSubDir();

    // Response state.
    void ResetHeaders() {
        headersPrepared = 0;
        headerText = "";
        responseStarted = false;
        answerStatus = "200 OK";
    }
    void AddHeader(const char* text) { headerText += text; }
    void SetHeaders(const char* contentType, long long length);
    void SendHeaders(const char* contentType, long long length);
    void SetSessionCookie();
    void Redirect(const char* url);
    void SendNotFound();
    // length in: bytes to write, out: bytes written. False at the first failed write.
    bool WriteToClient(const char* data, uint32_t& length);
    // 0 when everything was written, 1 when there is no request or writing failed.
    int SendHTML(const std::string& text);
    int SendXML(const std::string& text);
    // Always as an attachment, in a sandbox, and under contentType only when that is an image,
    // PDF or plain text (else as plain bytes). -1 when in the synchronous mode the file cannot be
    // opened, else 0.
    int SendFile(const char* path, const char* fileName, const char* contentType);
    // Ends the current request unless something else took it over.
    void DoneWithSession();

    // Completion of an asynchronous file transmission: closes the file, ends the request.
    static void TransmitFileDone(EXTENSION_CONTROL_BLOCK* ecb, void* context, uint32_t bytes,
                                 uint32_t error);

    // The web server's file path of a URL (HSE_REQ_MAP_URL_TO_PATH, 260 bytes in place).
    static bool MapURLToPath(EXTENSION_CONTROL_BLOCK* request, const std::string& url,
                             std::string& path);

    // Browser and operating-system classes of a User-Agent text.
    static std::string ClassifyBrowser(const std::string& userAgent);
    static std::string ClassifyOS(const std::string& userAgent);

    uint32_t jobNumber = 0;
    EXTENSION_CONTROL_BLOCK* ecb = nullptr;
    char urlSubDir[260] = {};
    char statusText[64] = {};
    // The status line of the next HTML or XML answer (a rendered 404 page changes it).
    const char* answerStatus = "200 OK";
    CORVString headerText;
    char sessionId[17] = {};
    char fileBuffer[8192] = {};  // a file being sent, piece by piece
    int hasSessionCookie = 0;
    int headersPrepared = 0;
    bool secure = false;
    // Set when something else took the request over (an asynchronous file transmission, or the
    // login check queue, which hands it back to a worker later); the job must not end it.
    bool requestTakenOver = false;
    // Headers went out for this job: a later failure must not answer a second time.
    bool responseStarted = false;

protected:
    // Server parameters for the version cookies; the worker answers from the reference cache.
    virtual bool LookupServerParameter(ServerParameterID id, std::string& out);

private:
    int SendFileSync(const char* path, const std::string& name, const std::string& type);
    int SendFileAsync(const char* path, const std::string& name, const std::string& type);
    std::string ReadUserAgent();
};
