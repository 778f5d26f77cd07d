// The worker's thread loop and the fixed order in which each job is prepared.
#include "runtime/WorkerThread.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "foundation/BaseUtils.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIApp.h"
#include "runtime/ISAPIData.h"

// Runs a worker thread: Run calls Init, which creates the request object the jobs need, then waits
// for a stop, a queued request or a wake-up. RunOneJob pops a request and has RunJob reset the
// per-job state, see to the database connection, refresh stale shared data and call DoJob.
// Whatever a job throws is caught in RunOneJob and passed to the handler for its type. The helpers
// further down escape text and send a complete answer for SendPlaceholder and EndFailedJob.
CWorkerThread::CWorkerThread(CISAPIApp* app) : CISAPIThread(app), query(&conn) {}

CWorkerThread::~CWorkerThread() = default;

void CWorkerThread::Init() {
    try {
        conn.Connect();
    } catch (...) {
        // No database yet: the worker tries again before its first job.
        Disconnect();
    }
    // The request works through this worker's own query but shares the application's cache and
    // sessions with the other workers.
    request = new CISAPIData(&query, &m_app->cache, &m_app->sessions);
    request->m_maintenanceRunning = &m_app->maintenanceRunning;
    request->m_agentSession = &agentSession;
    request->m_browserSession = &browserSession;
    ReadURLSubDir();
    request->m_stopEvent = m_stopEvent;
    request->m_urlSubDir = urlSubDir;
}

void CWorkerThread::Disconnect() {
    if (!conn.IsConnected()) return;
    // The query runs on this connection, so it is closed first.
    query.Close();
    conn.Disconnect();
}

unsigned CWorkerThread::Run() {
    Init();
    // The position in this array is the case number in the switch below: 0 stop, 1 request queued,
    // 2 wake-up. Change both together.
    CEvent* waitSet[] = {m_stopEvent, &m_app->queue.readyEvent, &m_wakeEvent};
    bool stop = false;
    while (!stop) {
        ecb = nullptr;
        // Looked at before each wait, so an idle worker lets go of the database within about a
        // second (kWaitMs) of maintenance starting.
        if (m_app->maintenanceRunning && conn.IsConnected()) Disconnect();
        switch (CEvent::WaitAny(waitSet, 3, kWaitMs)) {
            case 0:
                stop = true;
                break;
            case 1:
                RunOneJob();
                break;
            case 2:
                // Only the connection is dropped here; the next job that needs it reconnects in
                // RunJob.
                Disconnect();
                m_wakeEvent.Reset();
                break;
            default:
                break;
        }
    }
    // The request holds a pointer to the query, so it goes before the connection is closed.
    delete request;
    request = nullptr;
    Disconnect();
    return 0;
}

bool CWorkerThread::RunOneJob() {
    EXTENSION_CONTROL_BLOCK* popped = nullptr;
    if (m_app->queue.Pop(&popped) != 0) return false;
    ecb = popped;
    // Counted before the job runs, so a failed job uses up its number too.
    jobNumber = NextJobNumber(jobNumber);
    try {
        RunJob();
    } catch (const CORVException& e) {
        HandleORVException(e);
    } catch (const ODBCError_t& e) {
        HandleODBCError(e);
    } catch (const tlm::Exception& e) {
        HandleTLMException(e.m_text);
    } catch (const std::exception& e) {
        HandleTLMException(StringToWide(e.what()).c_str());
    } catch (...) {
        HandleUnhandledException();
    }
    ecb = nullptr;
    return true;
}

void CWorkerThread::RunJob() {
    static char emptyQuery[] = "";
    // The buffer is static because the control block keeps this pointer after RunJob returns.
    if (!ecb->lpszQueryString) ecb->lpszQueryString = emptyQuery;
    ResetHeaders();
    // Both sessions are overwritten in place: nothing of the previous job's login carries over,
    // and the pointers the request got in Init stay valid.
    agentSession = CAgentSession();
    agentSession.AgentUserName = "Unknown";
    agentSession.JobID = static_cast<int32_t>(jobNumber);
    browserSession = CBrowserSession();
    request->Init(ecb);

    char line[128];
    std::snprintf(line, sizeof line,
                  "CWorkerThread::Run - Initialized job id [ %u ] in thread [ %u ]", jobNumber,
                  m_threadId);
    TheDebugLog().Write(line);

    // The maintenance results page must answer while maintenance holds the database.
    const bool maintenancePage =
        strncasecmp(request->PageName().c_str(), "dbmaintenanceresults", 20) == 0;
    if (!maintenancePage && !conn.IsConnected() && !Reconnect(true)) return;
    // The maintenance page may get here without a connection; it then skips the refresh, which
    // needs the query.
    if (conn.IsConnected()) {
        if (m_app->cache.IsDirty()) m_app->cache.ReloadStale(query);
        if (m_app->sessions.IsResetPending()) m_app->sessions.ProcessResetQueue(&query, request);
    }
    DoJob();
}

namespace {

void AppendEscaped(std::string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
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
                // XML 1.0 does not allow these control characters even when escaped, so 0x01
                // becomes '?'. Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences
                // whole.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += '?';
                else
                    out += static_cast<char>(c);
        }
    }
}

// FNV-1a, so that an answer can name the exact bytes of an uploaded part without echoing them.
uint32_t Fingerprint(const char* data, int length) {
    // Empty input returns this start value. The cast to unsigned char below keeps bytes from 0x80
    // up from being sign-extended into the upper bits of the hash.
    uint32_t hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return hash;
}

bool Write(EXTENSION_CONTROL_BLOCK* ecb, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // piece goes in as the size offered and comes back as the size written, so done advances
        // by what was really sent. 6000 bytes fully accepted go out as 2920, 2920 and 160.
        DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 2920));
        if (!ecb->WriteClient(ecb->ConnID, text.data() + done, &piece, HSE_IO_SYNC)) return false;
        done += piece;
    }
    return true;
}

void SendAnswer(EXTENSION_CONTROL_BLOCK* ecb, const char* status, const char* type,
                const std::string& body) {
    char header[256];
    std::snprintf(header, sizeof header,
                  "Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: %s\r\n"
                  "Content-length: %zu\r\n\r\n",
                  type, body.size());
    HSE_SEND_HEADER_EX_INFO info{status, header, static_cast<DWORD>(std::strlen(status)),
                                 static_cast<DWORD>(std::strlen(header)), FALSE};
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr,
                               nullptr);
    Write(ecb, body);
    // Ends the request even when the body could not be written. The control block must not be used
    // after this.
    ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr, nullptr);
}

}  // namespace

// Until pages are dispatched, every request is answered with what was parsed from it.
void CWorkerThread::SendPlaceholder() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><request page=\"";
    AppendEscaped(xml, request->PageName().data(), request->PageName().size());
    xml += "\" job=\"" + std::to_string(jobNumber) + "\" xml=\"" +
           (request->IsXMLRequest() ? "1" : "0") + "\">";
    for (const auto& [name, field] : request->URLParams()) {
        std::string value;
        // Passed as optional, so a lookup that finds nothing is not reported as a missing
        // parameter.
        request->GetURLString(name.c_str(), value, true);
        xml += "<url name=\"";
        AppendEscaped(xml, name.data(), name.size());
        xml += "\" value=\"";
        AppendEscaped(xml, value.data(), value.size());
        xml += "\"/>";
    }
    for (const auto& [name, field] : request->FormFields()) {
        std::string value;
        request->GetFormString(name.c_str(), value, true);
        xml += "<form name=\"";
        AppendEscaped(xml, name.data(), name.size());
        // Length and hash are taken from the value as GetFormString returns it, not from the raw
        // bytes in the body.
        xml += "\" length=\"" + std::to_string(value.size()) + "\" hash=\"" +
               std::to_string(Fingerprint(value.data(), static_cast<int>(value.size()))) + "\"";
        if (field.isFile) {
            xml += " filename=\"";
            AppendEscaped(xml, field.fileName.data(), field.fileName.size());
            xml += "\" type=\"";
            AppendEscaped(xml, field.contentType.data(), field.contentType.size());
            xml += "\"";
        }
        // A value of 256 bytes is still echoed; one of 257 is described by its length and hash
        // alone.
        if (value.size() <= 256) {
            xml += " value=\"";
            AppendEscaped(xml, value.data(), value.size());
            xml += "\"";
        }
        xml += "/>";
    }
    for (const auto& [name, value] : request->XMLForm()) {
        xml += "<xmlform name=\"";
        AppendEscaped(xml, name.data(), name.size());
        xml += "\" value=\"";
        AppendEscaped(xml, value.data(), value.size());
        xml += "\"/>";
    }
    xml += "</request>";
    SendAnswer(ecb, "200 OK", "text/xml", xml);
}

void CWorkerThread::EndFailedJob(const char* what) {
    std::string line = "CWorkerThread::Run - job failed: ";
    line += what ? what : "";
    TheDebugLog().Write(line.c_str());
    // The request is null if the failure came before Init created it. The reason goes to the log
    // only, and the client gets a fixed page.
    if (request) request->CloseBody();
    SendAnswer(ecb, "500 Internal Server Error", "text/html",
               "<html><head><title>Error</title></head><body><h1>Error</h1></body></html>");
}
