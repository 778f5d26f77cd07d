// The registry of page task threads.
#include "runtime/PageTasks.h"

#include <list>
#include <mutex>

#include "runtime/Thread.h"

namespace {

std::mutex g_lock;
std::list<std::unique_ptr<CThread>>& Tasks() {
    // Never destroyed: a task still running at process exit must not find its registry gone.
    static auto* tasks = new std::list<std::unique_ptr<CThread>>();
    return *tasks;
}

size_t ReapLocked() {
    auto& tasks = Tasks();
    for (auto it = tasks.begin(); it != tasks.end();) {
        if ((*it)->Join(0))
            it = tasks.erase(it);
        else
            ++it;
    }
    return tasks.size();
}

}  // namespace

namespace PageTasks {

void Start(std::unique_ptr<CThread> task) {
    std::lock_guard<std::mutex> guard(g_lock);
    ReapLocked();
    task->SetStopEvent(nullptr);
    task->Start();
    Tasks().push_back(std::move(task));
}

int StopAll(int timeoutMs) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto& task : Tasks())
        if (task->StopEvent()) task->StopEvent()->Set();
    int running = 0;
    for (auto& task : Tasks())
        if (!task->Join(timeoutMs)) ++running;
    ReapLocked();
    return running;
}

size_t Reap() {
    std::lock_guard<std::mutex> guard(g_lock);
    return ReapLocked();
}

}  // namespace PageTasks
