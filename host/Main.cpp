// orvhost: serves the web folder and runs the help-desk extension until SIGINT or SIGTERM.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/HttpHost.h"
#include "platform/ConfigStore.h"

#ifndef ORV_SOURCE_DIR
// This fallback makes the default web root "./web", which depends on the directory the host is
// started from; a build that defines the macro gets a fixed place instead.
#define ORV_SOURCE_DIR "."
#endif

namespace {

// Parse puts this text behind the message for an unknown option or a missing value, and uses it
// alone for --help. A value that fails its range check is answered without it.
const char kUsage[] =
    "usage: orvhost [--address A] [--port P] [--extension FILE] [--web DIR] [--url-prefix /P/]\n"
    "               [--threads N] [--timeout SECONDS] [--worker-wait SECONDS]\n"
    "               [--max-header BYTES] [--max-body BYTES] [--pre-read BYTES]\n";

// The folder comes from the kernel's link to the running binary, so the default extension path
// does not depend on the current directory or on argv[0]. For /opt/orv/bin/orvhost it gives
// /opt/orv/bin.
std::string BinaryFolder() {
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink reports a length and adds no terminator, so the string is built from the count. A
    // failure returns -1, which becomes an empty text here.
    std::string text(path, n > 0 ? n : 0);
    return text.substr(0, text.rfind('/'));
}

// Accepts a whole decimal number from 0 to max. Since out is written before the checks, callers
// copy it into the configuration only after a true result.
bool ToNumber(const char* text, unsigned long long max, unsigned long long& out) {
    char* end = nullptr;
    // strtoull reports overflow through errno alone and does not clear it on success, so an old
    // value would fail a good number.
    errno = 0;
    out = std::strtoull(text, &end, 10);
    // end == text means no digits were found, and a character left at end means trailing text, as
    // in "80x". The test for a minus sign is needed because strtoull accepts "-1" and wraps it to
    // a huge unsigned value.
    return errno == 0 && end != text && *end == '\0' && out <= max && text[0] != '-';
}

}  // namespace

// Sets the two path defaults first, so an option can replace them, then takes the arguments in
// pairs of name and value. It stops at the first bad pair, which may leave earlier options already
// stored; main gives up on false and does not use the half-filled configuration.
bool HostConfig::Parse(int argc, char** argv, std::string& error) {
    extensionPath = BinaryFolder() + "/../liborvisapi.so";
    webRoot = std::string(ORV_SOURCE_DIR) + "/web";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Help is tested before the value check because it takes no value. It shares the false
        // path of an error, so the usage goes to stderr and the process ends with code 2.
        if (option == "--help") {
            error = kUsage;
            return false;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + option + "\n" + kUsage;
            return false;
        }
        // The extra increment consumes the value, so a value that itself begins with dashes is not
        // read as the next option.
        const char* value = argv[++i];
        unsigned long long number = 0;
        // The numeric branches assign inside the condition with a comma expression that yields
        // true. The field therefore changes only when the range checks before it pass, and a legal
        // 0, as in "--port 0", still counts as success.
        bool ok = true;
        if (option == "--address")
            address = value;
        else if (option == "--extension")
            extensionPath = value;
        else if (option == "--web")
            webRoot = value;
        else if (option == "--url-prefix")
            urlPrefix = value;
        else if (option == "--port")
            ok = ToNumber(value, 65535, number) && ((port = number), true);
        else if (option == "--threads")
            ok = ToNumber(value, 256, number) && number > 0 && ((ioThreads = number), true);
        else if (option == "--timeout")
            ok = ToNumber(value, 86400, number) && number > 0 && ((timeoutSeconds = number), true);
        else if (option == "--worker-wait")
            ok = ToNumber(value, 86400, number) && ((workerWaitSeconds = number), true);
        else if (option == "--max-header")
            ok = ToNumber(value, 1 << 20, number) && number >= 256 &&
                 ((maxHeaderBytes = number), true);
        else if (option == "--max-body")
            ok = ToNumber(value, UINT32_MAX - 1, number) && ((maxBodyBytes = number), true);
        else if (option == "--pre-read")
            ok = ToNumber(value, 1 << 24, number) && ((preReadBytes = number), true);
        else {
            error = "unknown option " + option + "\n" + kUsage;
            return false;
        }
        if (!ok) {
            error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    // The missing front slash is added first because back() on an empty string is undefined; an
    // empty prefix becomes "/" here and the next line leaves it so. "orv" ends up as "/orv/".
    if (urlPrefix.empty() || urlPrefix.front() != '/') urlPrefix.insert(0, "/");
    if (urlPrefix.back() != '/') urlPrefix += '/';
    return true;
}

// Adds the settings that come from the configuration store and not from the command line. A store
// without these values is no error: the fields keep what they had.
bool HostConfig::ReadStore(std::string& error) {
    // A value that is absent or of another type leaves the target untouched, without a message;
    // the port below is stricter and rejects a wrong type.
    auto text = [](const char* name, std::string& out) {
        ConfigStore::Value value;
        if (ConfigStore::ReadValue(ORV_PRODUCT_KEY, name, value) == 0 &&
            value.type == ConfigStore::ValueType::String)
            out = value.text;
    };
    text("HttpsCertificate", certificateFile);
    text("HttpsPrivateKey", privateKeyFile);
    text("TrustedProxy", trustedProxy);
    ConfigStore::Value port;
    if (ConfigStore::ReadValue(ORV_PRODUCT_KEY, "HttpsPort", port) == 0) {
        // The range is checked on the full dword, because the cast to unsigned short would turn
        // 65537 into port 1.
        if (port.type != ConfigStore::ValueType::DWord || port.dword > 65535) {
            error = "HttpsPort must be a dword from 0 to 65535";
            return false;
        }
        httpsPort = static_cast<unsigned short>(port.dword);
    }
    if (Https() && privateKeyFile.empty()) {
        error = "HttpsCertificate is set but HttpsPrivateKey is not";
        return false;
    }
    return true;
}

// Exit codes: 2 for a configuration that cannot be used, 1 when the extension or the listener does
// not start, 0 after a stop by signal.
int main(int argc, char** argv) {
    HostConfig config;
    std::string error;
    if (!config.Parse(argc, argv, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (!config.ReadStore(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    // Signals are taken synchronously below; every thread started from here inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to come before dlopen and GetExtensionVersion, as code run there may start threads
    // too. A thread with these signals unblocked could receive one and end the process by the
    // default action, past the orderly stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error code instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);

    // RTLD_NOW resolves the library's functions at once, so an unresolved symbol is reported here
    // and not in the middle of a request.
    void* library = dlopen(config.extensionPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load the extension: %s\n", dlerror());
        return 1;
    }
    ExtensionApi api;
    api.getVersion =
        reinterpret_cast<PFN_GETEXTENSIONVERSION>(dlsym(library, "GetExtensionVersion"));
    api.proc = reinterpret_cast<PFN_HTTPEXTENSIONPROC>(dlsym(library, "HttpExtensionProc"));
    api.terminate = reinterpret_cast<PFN_TERMINATEEXTENSION>(dlsym(library, "TerminateExtension"));
    if (!api.getVersion || !api.proc || !api.terminate) {
        std::fprintf(stderr, "%s lacks the extension entry points\n", config.extensionPath.c_str());
        return 1;
    }
    HSE_VERSION_INFO version{};
    // The extension's own start-up runs here, before the host accepts connections, so no request
    // can reach it earlier.
    if (!api.getVersion(&version)) {
        std::fprintf(stderr, "the extension refused to start\n");
        return 1;
    }
    // The description is a fixed array filled by the extension and printed with %s below; the
    // forced terminator bounds that read.
    version.lpszExtensionDesc[sizeof version.lpszExtensionDesc - 1] = '\0';

    HttpHost host(config, api);
    if (!host.Start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // The extension has already started, so it is told to end before the process leaves. On
        // the normal path this is part of host.Stop().
        api.terminate(0);
        return 1;
    }
    // The version packs two 16-bit halves: 0x00020005 prints as "2.5". The port is asked of the
    // running host, not taken from the configuration.
    std::printf("%s %lu.%lu listening on %s:%u\n", version.lpszExtensionDesc,
                static_cast<unsigned long>(version.dwExtensionVersion >> 16),
                static_cast<unsigned long>(version.dwExtensionVersion & 0xFFFF),
                config.address.c_str(), host.Port());
    if (config.Https()) std::printf("HTTPS on %s:%u\n", config.address.c_str(), host.HttpsPort());
    // Output to a pipe or file is buffered in blocks, so without the flush a supervisor waiting
    // for this line would not see it while the host runs.
    std::fflush(stdout);

    int received = 0;
    // sigwait takes a pending signal from the blocked set, so the stop below runs as ordinary code
    // on this thread, free of the limits of a signal handler.
    sigwait(&signals, &received);
    host.Stop();
    std::printf("stopped\n");
    std::fflush(stdout);
    return 0;
}
