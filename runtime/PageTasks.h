// Threads that pages start and that outlive their request (the mail-server login test). The
// registry owns them: each gets a stop event of its own, ended threads are deleted when the next
// one starts, and the extension's shutdown stops and waits for those still running.
#pragma once

#include <cstddef>
#include <memory>

class CThread;

namespace PageTasks {

// Gives the task its own stop event, starts it and keeps it until it has ended.
void Start(std::unique_ptr<CThread> task);
// Sets every task's stop event and waits up to timeoutMs for each; answers how many still run
// (their objects are kept, so whatever they use must stay alive).
int StopAll(int timeoutMs);
// Deletes the tasks that have ended; answers how many still run.
size_t Reap();

}  // namespace PageTasks
