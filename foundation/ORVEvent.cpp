// CORVEvent over the event files of the run folder.
#include "foundation/ORVEvent.h"

#include "foundation/Exceptions.h"
#include "platform/NamedObjects.h"

// Puts a named event over an event file. Create must succeed first: until then every other call
// returns false, and Wait does so at once.
CORVEvent::CORVEvent() = default;
CORVEvent::~CORVEvent() = default;

void CORVEvent::Create(const CORVString& name) {
    auto event = std::make_unique<NamedObjects::EventFile>();
    if (!event->Open(name.str().substr(0, 259)))
        ORV_THROW(kErrSystem, "Unable to create event", 1, "");
    // Replaced only after Open succeeded, so a failed Create leaves an earlier event in place.
    m_event = std::move(event);
}

bool CORVEvent::Set() {
    return m_event && m_event->Set();
}
bool CORVEvent::Reset() {
    return m_event && m_event->Reset();
}
bool CORVEvent::IsSet() const {
    return m_event && m_event->IsSet();
}
bool CORVEvent::Wait(DWORD timeoutMs) const {
    return m_event && m_event->Wait(timeoutMs);
}
