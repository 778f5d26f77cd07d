// The offline provider and the local stand-in of the engine service. The stand-in appends to the
// engine's daily log file with one write per line (O_APPEND), so threads and processes that log
// at the same time never interleave within a line.
#include "platform/EngineService.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include "OrvVersion.h"
#include "foundation/Registry.h"
#include "platform/AlertDelivery.h"
#include "platform/EngineMaintenance.h"
#include "platform/MailLoginTest.h"

namespace {

std::mutex g_providerLock;
std::shared_ptr<IEngineProvider> g_provider;

std::mutex g_noticeLock;
std::deque<EngineNotice> g_notices;

// The severity is the top four bits of a code: 0x3106000D gives 3, "Error". Values outside 1 to 4
// give "Unknown".
const char* SeverityText(int severity) {
    switch (severity) {
        case 1:
            return "Informational";
        case 2:
            return "Warning";
        case 3:
            return "Error";
        case 4:
            return "Critical";
        default:
            return "Unknown";
    }
}

// Entry types as the seed rows of LogEntryTypes name them; the type travels in bits 16-23.
const char* EntryTypeText(int type) {
    // The position in this table is the type number, so the order must not change. 0x13050501
    // carries type 5, "Web Server"; numbers past the end fall back to "General".
    static const char* const names[] = {"General",     "Inbound Mail", "Outbound Mail",
                                        "Routing",     "Alerts",       "Web Server",
                                        "Database",    "Security",     "Sessions",
                                        "Maintenance", "Mail Servers", "Virus Scanning"};
    return type >= 0 && type < static_cast<int>(sizeof(names) / sizeof(names[0])) ? names[type]
                                                                                  : "General";
}

// An empty result means that no folder is configured, and WriteLocalEngineLog then fails. Trailing
// separators are cut because the file name brings its own slash; the size check keeps a lone "/"
// from becoming empty.
std::string LogFolder() {
    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", folder) != 0) return {};
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

// The stand-in's virus scanner: ClamAV's command-line scanner when it is installed. Results as
// the engine reports them: 0 clean, 4 infected (left in place), 6 could not be scanned.
const char* ScannerProgram() {
    // The order is the preference: clamdscan wins when both are installed. The lookup is repeated
    // on each call, so a scanner installed later is found without a restart.
    for (const char* program : {"/usr/bin/clamdscan", "/usr/bin/clamscan"})
        if (access(program, X_OK) == 0) return program;
    return nullptr;
}

int RunScanner(const char* program, const std::string& path, std::string* virusName) {
    int out[2];
    if (pipe(out) != 0) return 6;
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return 6;
    }
    // In the child, the report goes into the pipe by way of standard output, and error output is
    // discarded so that it can't mix with the text parsed below.
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        // No shell: the path is one argument, after "--" so that it is never read as an option.
        execl(program, program, "--no-summary", "--stdout", "--", path.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when the program could not be started; 2 then becomes result 6 in the
        // parent. _exit leaves out the exit handlers and stdio buffers copied from the parent.
        _exit(2);
    }
    // The parent must give up its write end, or the read loop would never see the end of the
    // output. Reading to the end before waitpid also keeps a child with a long report from
    // blocking on a full pipe.
    close(out[1]);
    std::string report;
    char buffer[512];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 0 means clean and 1 infected; any other code, or an end by a signal, counts as not
    // scanned.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    if (code == 0) return 0;
    if (code != 1) return 6;
    // "<path>: <virus> FOUND"
    const size_t found = report.rfind(" FOUND");
    // Searching backwards from " FOUND" copes with a path that itself contains ": ". For "/tmp/a:
    // b.eml: Eicar FOUND", found is 20 and colon 13, so five characters from 15 on give "Eicar".
    // Without a match the name stays untouched, but the result is still 4.
    const size_t colon = found == std::string::npos ? found : report.rfind(": ", found);
    if (virusName && colon != std::string::npos)
        *virusName = report.substr(colon + 2, found - colon - 2);
    return 4;
}

class CLocalEngine : public IEngineService {
public:
    // The outcome of the log write is ignored, so the notice is accepted even when no log folder
    // is set.
    EngineResult NotifyConfigChange(int kind) override {
        RememberLocalEngineNotice({"config", kind, 0, {}, {}, {}});
        char text[96];
        std::snprintf(text, sizeof(text), "Configuration change notice received (kind %d)", kind);
        WriteLocalEngineLog(0x13050501, text);
        return kEngineOk;
    }
    EngineResult CheckMail() override {
        RememberLocalEngineNotice({"checkmail", 0, 0, {}, {}, {}});
        return kEngineOk;
    }
    EngineResult SendMail() override {
        RememberLocalEngineNotice({"sendmail", 0, 0, {}, {}, {}});
        return kEngineOk;
    }
    EngineResult Log(int code, const std::string& text) override {
        return WriteLocalEngineLog(code, text);
    }
    EngineResult RaiseAlert(int eventId, int objectId, const std::string& text) override {
        RememberLocalEngineNotice({"alert", eventId, objectId, text, {}, {}});
        PostLocalAlert({eventId, objectId, text});
        return kEngineOk;
    }
    // Mail sources on the IMAP ports are tested with IMAP, every other source with POP3.
    EngineResult TestPOP3Auth(const std::string& host, int port, bool apop, const std::string& user,
                              const std::string& password, int timeout, int secureMode,
                              int* result) override {
        // The return value says only that the test was made; whether the login worked is in
        // *result, so callers must look at both.
        const MailProtocol protocol =
            port == 143 || port == 993 ? MailProtocol::IMAP : MailProtocol::POP3;
        *result = TestMailLogin({protocol, host, port, apop, user, password, timeout, secureMode});
        return kEngineOk;
    }
    EngineResult TestSMTPAuth(const std::string& host, int port, const std::string& user,
                              const std::string& password, int timeout, int secureMode,
                              int* result) override {
        *result = TestMailLogin(
            {MailProtocol::SMTP, host, port, false, user, password, timeout, secureMode});
        return kEngineOk;
    }
    EngineResult RunDBMaintenance(int* result) override { return RunMaintenanceNow(*this, result); }
    EngineResult ImportArchive(int archiveId, int* result) override {
        return ImportArchiveNow(*this, archiveId, result);
    }
    EngineResult RestoreBackup(const std::string& backupFile, int* result) override {
        return RestoreBackupNow(*this, backupFile, result);
    }
    EngineResult BackupDatabase(int* result) override { return BackupNow(*this, result); }
    // Without a scanner the calls fail, as the engine's do when its scanner is missing.
    EngineResult ScanFile(const std::string& path, int, std::string* virusName, std::string*,
                          int* result) override {
        // With no scanner, *result is left as it was, so it has a meaning only after kEngineOk.
        const char* program = ScannerProgram();
        if (!program) return kEngineNotImplemented;
        *result = RunScanner(program, path, virusName);
        return kEngineOk;
    }
    EngineResult ScanBody(const std::string& body, std::string* virusName, std::string*,
                          int* result) override {
        const char* program = ScannerProgram();
        if (!program) return kEngineNotImplemented;
        // mkstemp replaces the X's in place, so this must be a writable array; afterwards it holds
        // the real path for the scanner and for unlink.
        char name[] = "/tmp/orv-body-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) return kEngineFail;
        const bool written =
            write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
        // The file is complete and closed before the scanner opens it, and is removed only once
        // the scan has ended. A body that was not fully written is reported as 6 rather than
        // scanned in part.
        close(fd);
        *result = written ? RunScanner(program, name, virusName) : 6;
        unlink(name);
        return kEngineOk;
    }
    // An empty first text says that no scanner is installed.
    EngineResult GetVirusScannerInfo(std::string* first, std::string* second, std::string* third,
                                     int* number) override {
        if (const char* program = ScannerProgram()) {
            if (first) *first = "ClamAV";
            if (second) *second = program;
            if (third) third->clear();
            if (number) *number = 1;
            return kEngineOk;
        }
        if (first) first->clear();
        if (second) second->clear();
        if (third) third->clear();
        if (number) *number = 0;
        return kEngineOk;
    }
};

}  // namespace

std::string FormatEngineLogLine(int code, const std::string& text, const struct tm& local) {
    // Unsigned, so that the shift by 28 brings in zeros even for a negative code.
    unsigned int bits = static_cast<unsigned int>(code);
    std::string message = text;
    // Line breaks become spaces to keep one entry on one line; a CR LF pair leaves two.
    for (char& c : message)
        if (c == '\r' || c == '\n') c = ' ';
    char head[160];
    std::snprintf(head, sizeof(head), "\"%02d:%02d:%02d %d/%d/%d\",\"%d\",\"%s\",\"%s\",\"",
                  local.tm_hour, local.tm_min, local.tm_sec, local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, code, SeverityText(static_cast<int>(bits >> 28)),
                  EntryTypeText(static_cast<int>((bits >> 16) & 0xFF)));
    // The message is joined outside the fixed buffer, so its length is not limited by it.
    return head + message + "\"\r\n";
}

EngineResult COfflineEngineProvider::Create(std::shared_ptr<IEngineService>& out) {
    // Clears any object the caller still held, so that a failure never leaves an old one behind.
    out.reset();
    return kEngineServerUnavailable;
}

EngineResult CLocalEngineProvider::Create(std::shared_ptr<IEngineService>& out) {
    out = std::make_shared<CLocalEngine>();
    return kEngineOk;
}

std::string CLocalEngineProvider::Version() const {
    return ORV_VERSION_TEXT;
}

std::shared_ptr<IEngineProvider> TheEngineProvider() {
    std::lock_guard<std::mutex> lock(g_providerLock);
    // The setting is read once and the choice kept; a later change to it has no effect unless
    // SetEngineProvider stores a null provider, which brings the next call back here. Only the
    // exact text "offline" selects the offline provider.
    if (!g_provider) {
        std::string mode;
        RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "EngineService", mode);
        if (mode == "offline")
            g_provider = std::make_shared<COfflineEngineProvider>();
        else
            g_provider = std::make_shared<CLocalEngineProvider>();
    }
    // Returned as a shared pointer, so a caller's provider outlives a replacement by
    // SetEngineProvider.
    return g_provider;
}

void SetEngineProvider(std::shared_ptr<IEngineProvider> provider) {
    std::lock_guard<std::mutex> lock(g_providerLock);
    g_provider = std::move(provider);
}

EngineResult WriteLocalEngineLog(int code, const std::string& text) {
    std::string folder = LogFolder();
    if (folder.empty()) return kEngineFail;
    time_t now = time(nullptr);
    // One time serves both the file name and the line, so an entry written around midnight lands
    // in the file of its own date.
    struct tm local {};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof(name), "/LOG%Y%m%d.txt", &local);
    // The file is created when missing, but the folder must exist. O_CLOEXEC keeps the descriptor
    // out of scanner processes started meanwhile by other threads.
    int fd = open((folder + name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0) return kEngineFail;
    std::string line = FormatEngineLogLine(code, text, local);
    ssize_t written = write(fd, line.data(), line.size());
    close(fd);
    return written == static_cast<ssize_t>(line.size()) ? kEngineOk : kEngineFail;
}

void RememberLocalEngineNotice(EngineNotice notice) {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    // Dropping the oldest before adding keeps the queue at no more than 64 entries.
    if (g_notices.size() >= kMaxLocalEngineNotices) g_notices.pop_front();
    g_notices.push_back(std::move(notice));
}

std::vector<EngineNotice> LocalEngineNotices() {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    // A copy made under the lock, which callers can go through while other threads add notices.
    return {g_notices.begin(), g_notices.end()};
}

void ClearLocalEngineNotices() {
    std::lock_guard<std::mutex> lock(g_noticeLock);
    g_notices.clear();
}
