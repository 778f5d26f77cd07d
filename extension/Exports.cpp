// The three entry points the web server calls; everything else happens on the extension's
// own threads.
#include <cstdio>

#include "db/ODBCConn.h"
#include "extension/ISAPIExtension.h"
#include "extension/MonitorThread.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "platform/Isapi.h"

#define ORV_EXPORT extern "C" __attribute__((visibility("default")))

ORV_EXPORT BOOL GetExtensionVersion(HSE_VERSION_INFO* version) {
    CODBCConn::SetNoteWriter([](const char* text) { TheDebugLog().Write(text); });
    CISAPIExtension& extension = TheExtension();
    try {
        extension.Initialize(version);
    } catch (const CError& e) {
        // A page table that disagrees with the page classes, found before any request comes: the
        // web server is told the extension cannot start, with the reason on its error output.
        std::fprintf(stderr, "%s\n", e.what());
        TheDebugLog().Write(e.what());
        return FALSE;
    }
    extension.SetMonitor(new CMonitorThread(extension.App(), &extension));
    extension.StartThreads();
    TheDebugLog().Write("OrvIsapi::GetExtensionVersion initialized");
    return TRUE;
}

ORV_EXPORT DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    return TheExtension().QueueRequest(ecb) == 0 ? HSE_STATUS_PENDING : HSE_STATUS_ERROR;
}

ORV_EXPORT BOOL TerminateExtension(DWORD) {
    TheExtension().Terminate();
    TheDebugLog().Write("OrvIsapi::TerminateExtension returning");
    return TRUE;
}
