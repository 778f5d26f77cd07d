// Critical sections: CCritSec is a recursive mutex (the callers re-enter), CCritSecLock holds
// one for a scope.
#pragma once

#include <mutex>

class CCritSec {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

class CCritSecLock {
public:
    explicit CCritSecLock(CCritSec* section) : m_section(section) { m_section->Enter(); }
    explicit CCritSecLock(CCritSec& section) : CCritSecLock(&section) {}
    ~CCritSecLock() { m_section->Leave(); }
    CCritSecLock(const CCritSecLock&) = delete;
    CCritSecLock& operator=(const CCritSecLock&) = delete;

private:
    CCritSec* m_section;
};
