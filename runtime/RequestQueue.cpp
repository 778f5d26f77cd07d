// Bounded request queue; see RequestQueue.h.
#include "runtime/RequestQueue.h"

#include <cstring>

#include "platform/Isapi.h"

int CRequestQueue::Push(EXTENSION_CONTROL_BLOCK* ecb) {
    int result = -1;
    {
        std::lock_guard guard(m_lock);
        if (m_items.size() < kCapacity) {
            m_items.push_back(ecb);
            result = 0;
        }
    }
    // Set after the lock is let go, so that the woken worker's Pop does not wait for it. The
    // only Reset is Pop's on an empty queue, which can therefore come between the two only once
    // this request is taken: no request is left without a set event. A refused push still wakes
    // the workers so that they drain the queue.
    readyEvent.Set();
    return result;
}

void CRequestQueue::Resume(EXTENSION_CONTROL_BLOCK* ecb) {
    {
        std::lock_guard guard(m_lock);
        m_items.push_front(ecb);
    }
    readyEvent.Set();
}

int CRequestQueue::Pop(EXTENSION_CONTROL_BLOCK** out) {
    int result = -1;
    bool more = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_items.empty()) {
            *out = m_items.front();
            m_items.pop_front();
            result = 0;
        }
        more = !m_items.empty();
        if (!more) readyEvent.Reset();
    }
    // A wake meant for the request still waiting may have reached a worker that was waking
    // anyway (this one): wake one more, or that request waits for some worker's time-out.
    if (result == 0 && more) readyEvent.Set();
    return result;
}

void CRequestQueue::RejectAll() {
    std::deque<EXTENSION_CONTROL_BLOCK*> waiting;
    {
        std::lock_guard guard(m_lock);
        waiting.swap(m_items);
        readyEvent.Reset();
    }
    // Answered outside the lock: the answers go through the web server's callbacks.
    for (EXTENSION_CONTROL_BLOCK* ecb : waiting) {
        static const char status[] = "503 OK";
        static const char header[] = "Content-type: text/html\r\n\r\n";
        HSE_SEND_HEADER_EX_INFO info{status, header, static_cast<DWORD>(std::strlen(status)),
                                     static_cast<DWORD>(std::strlen(header)), FALSE};
        ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_SEND_RESPONSE_HEADER_EX, &info, nullptr,
                                   nullptr);
        ecb->ServerSupportFunction(ecb->ConnID, HSE_REQ_DONE_WITH_SESSION, nullptr, nullptr,
                                   nullptr);
    }
}

size_t CRequestQueue::Count() {
    std::lock_guard guard(m_lock);
    return m_items.size();
}
