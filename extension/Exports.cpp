// The three entry points the web server calls; everything else happens on the extension's
// own threads.
#include "db/ODBCConn.h"
#include "extension/ISAPIExtension.h"
#include "extension/MonitorThread.h"
#include "foundation/DebugLog.h"
#include "platform/Isapi.h"

// Sets up the shared extension object and its threads on load, hands each request to its queue,
// and shuts both down on unload.
#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

ORV_EXPORT BOOL GetExtensionVersion(HSE_VERSION_INFO* version) {
    CODBCConn::SetNoteWriter([](const char* text) { TheDebugLog().Write(text); });
    CISAPIExtension& extension = TheExtension();
    extension.Initialize(version);
    // Must sit between its neighbours: Initialize creates the object App() returns, and
    // StartThreads skips a monitor not yet set.
    extension.SetMonitor(new CMonitorThread(extension.App(), &extension));
    extension.StartThreads();
    TheDebugLog().Write("OrvIsapi::GetExtensionVersion initialized");
    return TRUE;
}

ORV_EXPORT DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    // Pending keeps the request open after this call returns; a full queue (-1) becomes an error.
    return TheExtension().QueueRequest(ecb) == 0 ? HSE_STATUS_PENDING : HSE_STATUS_ERROR;
}

ORV_EXPORT BOOL TerminateExtension(DWORD) {
    TheExtension().Terminate();
    TheDebugLog().Write("OrvIsapi::TerminateExtension returning");
    return TRUE;
}
