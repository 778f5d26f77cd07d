// CORVEvent: a named manual-reset event shared with other processes (the engine service
// signals the reload event), and the fixed-name events of the system.
#pragma once

#include <memory>

#include "foundation/ORVString.h"
#include "platform/WinTypes.h"

namespace NamedObjects {
class EventFile;
}

class CORVEvent {
public:
    CORVEvent();
    virtual ~CORVEvent();
    CORVEvent(const CORVEvent&) = delete;
    CORVEvent& operator=(const CORVEvent&) = delete;

    // Creates the event (not signalled) or opens the existing one (names cut to 259 bytes);
    // throws kErrSystem.
    void Create(const CORVString& name);
    bool Set();
    bool Reset();
    bool IsSet() const;
    // Waits up to timeoutMs (0xFFFFFFFF: no limit); true when the event is signalled.
    bool Wait(DWORD timeoutMs) const;

private:
    std::unique_ptr<NamedObjects::EventFile> m_event;
};

// Signalled when the configuration changed and the front end must reload its caches.
class CReloadEvent : public CORVEvent {
public:
    CReloadEvent() { Create("ORV_RELOAD_ISAPI"); }
};
