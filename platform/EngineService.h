// The engine service's interface as this system calls it, and where engine objects come from:
// "offline" (the service is absent: no object can be created) or the local stand-in, which writes
// the engine's log files and records configuration-change notices.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Results follow the COM convention: negative means the call failed.
using EngineResult = long;
constexpr EngineResult kEngineOk = 0;
constexpr EngineResult kEngineFail = static_cast<long>(0x80004005L);
constexpr EngineResult kEngineNotImplemented = static_cast<long>(0x80004001L);
constexpr EngineResult kEngineServerUnavailable = static_cast<long>(0x800706BAL);

// One engine object; used by one thread at a time.
class IEngineService {
public:
    virtual ~IEngineService() = default;
    virtual EngineResult NotifyConfigChange(int kind) = 0;
    virtual EngineResult CheckMail() = 0;
    virtual EngineResult SendMail() = 0;
    virtual EngineResult Log(int code, const std::string& text) = 0;
    virtual EngineResult RaiseAlert(int eventId, int objectId, const std::string& text) = 0;
    virtual EngineResult TestPOP3Auth(const std::string& host, int port, bool apop,
                                      const std::string& user, const std::string& password,
                                      int timeout, int secureMode, int* result) = 0;
    virtual EngineResult TestSMTPAuth(const std::string& host, int port, const std::string& user,
                                      const std::string& password, int timeout, int secureMode,
                                      int* result) = 0;
    virtual EngineResult RunDBMaintenance(int* result) = 0;
    virtual EngineResult ImportArchive(int archiveId, int* result) = 0;
    virtual EngineResult RestoreBackup(const std::string& backupFile, int* result) = 0;
    virtual EngineResult BackupDatabase(int* result) = 0;
    virtual EngineResult ScanFile(const std::string& path, int flag, std::string* virusName,
                                  std::string* secondText, int* result) = 0;
    virtual EngineResult ScanBody(const std::string& body, std::string* virusName,
                                  std::string* repairedBody, int* result) = 0;
    virtual EngineResult GetVirusScannerInfo(std::string* first, std::string* second,
                                             std::string* third, int* number) = 0;
};

// Creates engine objects; one provider per process.
class IEngineProvider {
public:
    virtual ~IEngineProvider() = default;
    // kEngineOk with a new object, or a failure result and no object.
    virtual EngineResult Create(std::shared_ptr<IEngineService>& out) = 0;
    // The version of the engine behind this provider; empty when none is there.
    virtual std::string Version() const { return ""; }
};

// The service is not there: every creation fails.
class COfflineEngineProvider : public IEngineProvider {
public:
    EngineResult Create(std::shared_ptr<IEngineService>& out) override;
};

// The local stand-in. Log lines go to "LOG<yyyymmdd>.txt" in the configured log folder
// ("LogPath"), one entry per line in the engine's five-field form; configuration-change notices
// are logged; raised alerts are delivered to their subscribers (platform/AlertDelivery.h); database
// maintenance, restores and imports run through platform/EngineMaintenance. The latest notices
// are kept in memory for whoever asks (tests, the log pages).
class CLocalEngineProvider : public IEngineProvider {
public:
    EngineResult Create(std::shared_ptr<IEngineService>& out) override;
    // The stand-in is part of this build.
    std::string Version() const override;
};

// The process's provider: chosen by the configuration value "EngineService" ("offline", else
// the local stand-in) on first use, or set explicitly (tests).
std::shared_ptr<IEngineProvider> TheEngineProvider();
void SetEngineProvider(std::shared_ptr<IEngineProvider> provider);

// What the local stand-in has been told or has handed on, oldest first. Only the latest
// kMaxLocalEngineNotices are kept, so that a long-running host does not grow with them.
struct EngineNotice {
    // "config", "checkmail", "sendmail", "alert", "alertmail", "resultmail" (a scheduled
    // report's result)
    std::string what;
    int number = 0;    // the configuration kind or the alert event id
    int objectId = 0;  // the alert's object; for "alertmail" the subscription, for "resultmail"
                       // the stored result
    std::string text;
    std::string address;     // the mails: the recipients' addresses
    std::string attachment;  // "resultmail": the path of the attached file, if any
};
constexpr size_t kMaxLocalEngineNotices = 64;
std::vector<EngineNotice> LocalEngineNotices();
void ClearLocalEngineNotices();
void RememberLocalEngineNotice(EngineNotice notice);
// Appends one line to the stand-in's log file of the day.
EngineResult WriteLocalEngineLog(int code, const std::string& text);

// The engine's log line for a code and text at the given local time (CR LF included).
std::string FormatEngineLogLine(int code, const std::string& text, const struct tm& localTime);
