// CWorkerThread: a thread that takes requests from the queue and answers them one at a time,
// with its own database connection and request object.
#pragma once

#include <cstdint>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "runtime/ISAPIThread.h"

class CISAPIData;

class CWorkerThread : public CISAPIThread {
public:
    // A job number past this starts again at 1.
    static constexpr uint32_t kMaxJobNumber = 0x7FFFFFFF;
    // How long an idle worker waits before looking at its state again.
    static constexpr int kWaitMs = 1000;

    explicit CWorkerThread(CISAPIApp* app);
    ~CWorkerThread() override;

    unsigned Run() override;
    void Init();
    void Disconnect();
    // Takes one request from the queue and runs it; false when another worker took it.
    bool RunOneJob();
    void DoJob();

    static uint32_t NextJobNumber(uint32_t previous) {
        return previous >= kMaxJobNumber ? 1 : previous + 1;
    }

    CODBCConn conn;
    CODBCQuery query;
    int loginPageRequest = 0;
    CISAPIData* request = nullptr;

private:
    // The part of a job that runs inside the failure handlers.
    void RunJob();
    // Last resort for a job that failed: answer it and end it so the client is not left waiting.
    void EndFailedJob(const char* what);
    void SendPlaceholder();
};
