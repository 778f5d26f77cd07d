// CRoutingEngine: this system's client of the engine service. The engine object is created on
// first use; a failed call is repeated once on a fresh object. Every operation answers 1 when the
// engine accepted the call and 0 when not; outputs are only meaningful after 1.
#pragma once

#include <memory>
#include <string>

class IEngineService;

class CRoutingEngine {
public:
    CRoutingEngine();
    virtual ~CRoutingEngine();
    CRoutingEngine(const CRoutingEngine&) = delete;
    CRoutingEngine& operator=(const CRoutingEngine&) = delete;

    int NotifyConfigChange(int kind);
    int CheckMail();
    int SendMail();
    // Bits 24-27 of the code are forced to 0011; the text is cut to 511 characters.
    int Log(unsigned int code, const char* text);
    int RaiseAlert(int eventId, int objectId, const std::string& text);
    int TestPOP3Auth(const char* host, int port, bool apop, const char* user, const char* password,
                     int timeout, int secureMode, int* result);
    int TestSMTPAuth(const char* host, int port, const char* user, const char* password,
                     int timeout, int secureMode, int* result);
    int RunDBMaintenance(int* result);
    int ImportArchive(int archiveId, int* result);
    int RestoreBackup(const char* backupFile, int* result);
    int BackupDatabase(int* result);
    int ScanFile(const char* path, int flag, std::string* virusName, std::string* secondText,
                 int* result);
    // An empty body is clean without asking the engine.
    int ScanBody(const char* body, std::string* virusName, std::string* repairedBody, int* result);
    int GetVirusScannerInfo(std::string* first, std::string* second, std::string* third,
                            int* number);

    // Creates the engine object when there is none; false (never an exception) when it cannot.
    bool InterfacePointerGood();

private:
    template <class Call>
    int Invoke(Call&& call, const char* traceName = nullptr);

    std::shared_ptr<IEngineService> m_engine;
};

// Format the text printf-style and log it; Log's result.
int LogText(CRoutingEngine* engine, unsigned int code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Format a numbered text of the text catalogue with the arguments and log it; a missing text
// throws its CORVException.
int LogResource(CRoutingEngine* engine, unsigned int code, unsigned int textId, ...);
