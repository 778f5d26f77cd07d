// Bounded request queue; see RequestQueue.h.
#include "runtime/RequestQueue.h"

#include <cstring>

#include "platform/Isapi.h"

int CRequestQueue::Push(EXTENSION_CONTROL_BLOCK* ecb) {
    CCritSecLock guard(m_lock);
    int result = -1;
    if (m_items.size() < kCapacity) {
        m_items.push_back(ecb);
        result = 0;
    }
    // A refused push still wakes the workers so that they drain the queue.
    readyEvent.Set();
    return result;
}

int CRequestQueue::Pop(EXTENSION_CONTROL_BLOCK** out) {
    CCritSecLock guard(m_lock);
    int result = -1;
    if (!m_items.empty()) {
        *out = m_items.front();
        m_items.pop_front();
        result = 0;
    }
    if (m_items.empty()) readyEvent.Reset();
    return result;
}

void CRequestQueue::RejectAll() {
    CCritSecLock guard(m_lock);
    while (!m_items.empty()) {
        EXTENSION_CONTROL_BLOCK* ecb = m_items.front();
        m_items.pop_front();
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
    CCritSecLock guard(m_lock);
    return m_items.size();
}
