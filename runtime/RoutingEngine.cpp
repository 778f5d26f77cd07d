// The engine-service client: every call obtains the engine object, calls it, and on failure
// drops the object and tries once more on a fresh one.
#include "runtime/RoutingEngine.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "platform/EngineService.h"

namespace {

void DebugOutput(const std::string& text) {
    TheDebugLog().Write(text.c_str());
}

// The limit counts characters, not bytes, so UTF-8 text may come out longer than maxChars bytes.
// Null is taken as empty.
std::string CutToCharacters(const char* text, size_t maxChars) {
    return Utf8FirstCharacters(text ? text : "", maxChars);
}

// A std::string must not be built from a null pointer, so null becomes the empty string.
std::string Text(const char* text) {
    return text ? text : "";
}

}  // namespace

CRoutingEngine::CRoutingEngine() = default;
CRoutingEngine::~CRoutingEngine() = default;

// True means that an object is held, not that the engine still answers: an existing object is not
// probed. Invoke finds a dead one when its call fails.
bool CRoutingEngine::InterfacePointerGood() {
    if (m_engine) return true;
    try {
        std::shared_ptr<IEngineService> created;
        EngineResult hr = TheEngineProvider()->Create(created);
        // A success code without an object counts as failure too, so m_engine is only ever set to
        // a usable pointer.
        if (hr < 0 || !created) {
            char text[160];
            // The mask keeps the code to 32 bits where unsigned long is wider: -2147467259 prints
            // as 0x80004005, without leading Fs from the sign.
            std::snprintf(text, sizeof(text),
                          "CRoutingEngine::InterfacePointerGood - (0x%08lX) The engine service is "
                          "not available.\nCould not create CLSID_RoutingEngineComm\n",
                          static_cast<unsigned long>(hr) & 0xFFFFFFFFUL);
            DebugOutput(text);
            return false;
        }
        m_engine = std::move(created);
        return true;
    } catch (...) {
        DebugOutput(
            "CRoutingEngine::InterfacePointerGood - an unkown or undefined execption occurred\n");
        return false;
    }
}

// Runs the call at most twice, so it must be repeatable: it may not use up what it captured, and
// an operation that took effect but reported failure is asked for again. Results from 0 up count
// as accepted, and their exact value is not passed on. Trace lines are written only when a name is
// given.
template <class Call>
int CRoutingEngine::Invoke(Call&& call, const char* traceName) {
    auto trace = [traceName](const char* what) {
        if (traceName) DebugOutput(std::string("CRoutingEngine::") + traceName + " - " + what);
    };
    trace("is interface good\n");
    if (!InterfacePointerGood()) {
        trace("yes interface bad\n");
        return 0;
    }
    trace("yes interface good\n");
    if (call(*m_engine) >= 0) return 1;
    trace("failed lets try again\n");
    // Without this, InterfacePointerGood would find the old object and the second try would run on
    // it again.
    m_engine.reset();
    if (!InterfacePointerGood()) {
        trace("yes interface bad when trying second time\n");
        return 0;
    }
    if (call(*m_engine) >= 0) return 1;
    // The object that failed the second try is dropped as well, so the next operation starts with
    // a new one.
    m_engine.reset();
    return 0;
}

int CRoutingEngine::NotifyConfigChange(int kind) {
    return Invoke([&](IEngineService& e) { return e.NotifyConfigChange(kind); });
}

int CRoutingEngine::CheckMail() {
    return Invoke([](IEngineService& e) { return e.CheckMail(); });
}

int CRoutingEngine::SendMail() {
    return Invoke([](IEngineService& e) { return e.SendMail(); });
}

int CRoutingEngine::Log(unsigned int code, const char* text) {
    // Clears bits 26 and 27, sets bits 24 and 25 and leaves the others alone: 0x4C000012 becomes
    // 0x43000012.
    code = (code & ~0x0C000000u) | 0x03000000u;
    std::string cut = CutToCharacters(text, 511);
    return Invoke([&](IEngineService& e) { return e.Log(static_cast<int>(code), cut); });
}

int CRoutingEngine::RaiseAlert(int eventId, int objectId, const std::string& text) {
    return Invoke([&](IEngineService& e) { return e.RaiseAlert(eventId, objectId, text); });
}

int CRoutingEngine::TestPOP3Auth(const char* host, int port, bool apop, const char* user,
                                 const char* password, int timeout, int secureMode, int* result) {
    // The copies turn null into empty text and outlive both tries, since the call refers to them
    // until Invoke returns.
    std::string h = Text(host), u = Text(user), p = Text(password);
    // The one operation that passes a trace name, so the steps of its tries appear in the debug
    // log.
    return Invoke(
        [&](IEngineService& e) {
            return e.TestPOP3Auth(h, port, apop, u, p, timeout, secureMode, result);
        },
        "TestPOP3Auth");
}

int CRoutingEngine::TestSMTPAuth(const char* host, int port, const char* user, const char* password,
                                 int timeout, int secureMode, int* result) {
    std::string h = Text(host), u = Text(user), p = Text(password);
    return Invoke([&](IEngineService& e) {
        return e.TestSMTPAuth(h, port, u, p, timeout, secureMode, result);
    });
}

int CRoutingEngine::RunDBMaintenance(int* result) {
    return Invoke([&](IEngineService& e) { return e.RunDBMaintenance(result); });
}

int CRoutingEngine::BackupDatabase(int* result) {
    return Invoke([&](IEngineService& e) { return e.BackupDatabase(result); });
}

int CRoutingEngine::ImportArchive(int archiveId, int* result) {
    return Invoke([&](IEngineService& e) { return e.ImportArchive(archiveId, result); });
}

int CRoutingEngine::RestoreBackup(const char* backupFile, int* result) {
    std::string file = Text(backupFile);
    return Invoke([&](IEngineService& e) { return e.RestoreBackup(file, result); });
}

int CRoutingEngine::ScanFile(const char* path, int flag, std::string* virusName,
                             std::string* secondText, int* result) {
    std::string p = Text(path);
    return Invoke([&](IEngineService& e) {
        // New strings for each try, so a failed one leaves nothing in the caller's texts; result,
        // by contrast, is handed straight to the engine.
        std::string name, second;
        EngineResult hr = e.ScanFile(p, flag, &name, &second, result);
        if (hr >= 0) {
            // An empty name leaves the caller's string as it was, so a caller that reuses a string
            // has to clear it first.
            if (virusName && !name.empty()) *virusName = name;
            if (secondText && !second.empty()) *secondText = second;
        }
        return hr;
    });
}

int CRoutingEngine::ScanBody(const char* body, std::string* virusName, std::string* repairedBody,
                             int* result) {
    // Answers 1 even when no engine can be reached, and leaves both output strings untouched.
    if (!body || !*body) {
        if (result) *result = 0;
        return 1;
    }
    std::string b = body;
    return Invoke([&](IEngineService& e) {
        std::string name, repaired;
        // A local code lets the caller pass a null result while the choice below can still be
        // made.
        int code = 0;
        EngineResult hr = e.ScanBody(b, &name, &repaired, &code);
        if (hr >= 0) {
            if (result) *result = code;
            if (virusName && !name.empty()) *virusName = name;
            // The repaired text is handed over only with code 1, and then even when it is empty,
            // unlike the name.
            if (repairedBody && code == 1) *repairedBody = repaired;
        }
        return hr;
    });
}

int CRoutingEngine::GetVirusScannerInfo(std::string* first, std::string* second, std::string* third,
                                        int* number) {
    return Invoke(
        [&](IEngineService& e) { return e.GetVirusScannerInfo(first, second, third, number); });
}

int LogText(CRoutingEngine* engine, unsigned int code, const char* format, ...) {
    if (!engine) return 0;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // pass that writes.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // The measured size leaves out the terminating null: "id 42" measures 5, needs a buffer of 6
    // and is stored as 5 characters. A format error (negative size) or an empty result still logs,
    // with empty text.
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(args);
    return engine->Log(code, text.c_str());
}

int LogResource(CRoutingEngine* engine, unsigned int code, unsigned int textId, ...) {
    if (!engine) return 0;
    CORVString text;
    va_list args;
    va_start(args, textId);
    // FormatResourceV may throw, and va_end has to run before the function is left, so the
    // exception is caught, the list closed and the same exception passed on.
    try {
        text.FormatResourceV(textId, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return engine->Log(code, text.c_str());
}
