// The worker's thread loop and the fixed order in which each job is prepared.
#include "extension/WorkerThread.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "extension/ISAPIApp.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/Utf8.h"
#include "platform/Isapi.h"
#include "runtime/CatchLadder.h"
#include "runtime/ISAPIData.h"

// Runs one worker: Init opens the connection and builds the request object, Run waits for a stop,
// a queued job or a wake-up, and RunOneJob pops a request and hands it to RunJob, which prepares
// the job and ends in DoJob. The request object holds pointers to the worker's agentSession and
// browserSession, so each job resets these in place. The connection may be gone between jobs, and
// RunJob reopens it when the page needs it. What RunJob throws is caught in RunOneJob and handed
// to a handler.
CWorkerThread::CWorkerThread(CISAPIApp* app) : CISAPIThread(app), query(&conn) {}

CWorkerThread::~CWorkerThread() = default;

void CWorkerThread::Init() {
    try {
        conn.Connect();
    } catch (...) {
        // No database yet: the worker tries again before its first job.
        Disconnect();
    }
    request = new CISAPIData(&conn, &m_app->cache, &m_app->sessions);
    request->m_maintenanceRunning = &m_app->maintenanceRunning;
    request->m_agentSession = &agentSession;
    request->m_browserSession = &browserSession;
    ReadURLSubDir();
    request->m_stopEvent = m_stopEvent;
    request->m_urlSubDir = urlSubDir;
}

void CWorkerThread::Disconnect() {
    if (!conn.IsConnected()) return;
    query.Close();
    conn.Disconnect();
}

unsigned CWorkerThread::Run() {
    Init();
    // WaitAny's result selects the case below, so the order here and the case numbers must change
    // together.
    CEvent* waitSet[] = {m_stopEvent, &m_app->queue.readyEvent, &m_wakeEvent};
    bool stop = false;
    while (!stop) {
        ecb = nullptr;
        // Checked on each pass, so an idle worker gives up its connection within about kWaitMs
        // (1000 ms) of the start of maintenance.
        if (m_app->maintenanceRunning && conn.IsConnected()) Disconnect();
        switch (CEvent::WaitAny(waitSet, 3, kWaitMs)) {
            case 0:
                stop = true;
                break;
            case 1:
                RunOneJob();
                break;
            case 2:
                // Only the connection is dropped; the next job that needs one reconnects in
                // RunJob.
                Disconnect();
                m_wakeEvent.Reset();
                break;
            default:
                break;
        }
    }
    delete request;
    request = nullptr;
    Disconnect();
    return 0;
}

bool CWorkerThread::RunOneJob() {
    EXTENSION_CONTROL_BLOCK* popped = nullptr;
    if (m_app->queue.Pop(&popped) != 0) return false;
    ecb = popped;
    jobNumber = NextJobNumber(jobNumber);
    try {
        RunJob();
    } catch (...) {
        // The failure is answered here, also for a login that went to wait for its check.
        if (m_app->logins.Withdraw(ecb)) requestTakenOver = false;
        DispatchCurrentFailure(Overloaded{
            [&](const CORVException& e) { HandleORVException(e); },
            [&](const ODBCError_t& e) { HandleODBCError(e); },
            [&](const tlm::Exception& e) { HandleTLMException(e.m_text); },
            [&](const std::exception& e) { HandleTLMException(StringToWide(e.what()).c_str()); },
            [&]() { HandleUnhandledException(); },
        });
    }
    // Comes before ecb is cleared, because ecb is what identifies the job to logins.
    m_app->logins.JobEnded(ecb);
    ecb = nullptr;
    return true;
}

void CWorkerThread::RunJob() {
    // Static, because the control block keeps the pointer after this function has returned.
    static char emptyQuery[] = "";
    if (!ecb->lpszQueryString) ecb->lpszQueryString = emptyQuery;
    ResetHeaders();
    agentSession = CAgentSession();
    agentSession.AgentUserName = "Unknown";
    agentSession.JobID = static_cast<int32_t>(jobNumber);
    browserSession = CBrowserSession();
    // Replaces the previous job's rule before Init can throw; the page's own rule is known only
    // once Init has the page name.
    pageRule = WorkerRule();
    request->Init(ecb, m_app->logins.KeptBody(ecb));
    pageRule = m_app->pages.RuleFor(request->PageName());

    char line[128];
    std::snprintf(line, sizeof line,
                  "CWorkerThread::Run - Initialized job id [ %u ] in thread [ %u ]", jobNumber,
                  m_threadId);
    TheDebugLog().Write(line);

    // The maintenance status page must answer while maintenance holds the database.
    const bool connecting = pageRule.maintenance != DuringMaintenance::PageWithoutConnecting;
    if (connecting && !conn.IsConnected() && !Reconnect(true)) return;
    // Both steps use the database, so a page served without a connection skips them. They come
    // before DoJob so that the page runs on the reloaded cache.
    if (conn.IsConnected()) {
        if (m_app->cache.IsDirty()) m_app->cache.ReloadStale(conn);
        if (m_app->sessions.IsResetPending()) m_app->sessions.ProcessResetQueue(&query, request);
    }
    DoJob();
}
