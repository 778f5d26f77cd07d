// Engine calls of the page base: alerts handed to the engine service, and virus scans whose
// outcome is logged and turned into the scan states that attachments and messages store.
#include "db/ODBCConn.h"
#include "domain/Attachment.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/XMLDataClass.h"
#include "runtime/ISAPIData.h"

namespace {

// Scanner results that the engine reports for a file or a body.
enum : int {
    // These numbers are compared with the int the engine writes as its result, so they must keep
    // the engine's values. Codes without a name here, such as 7, end in the exception at the foot
    // of both scan methods.
    kScanClean = 0,
    kScanRepaired = 1,
    kScanDeleted = 2,
    kScanQuarantined = 3,
    kScanInfected = 4,
    kScanSuspicious = 5,
    kScanNotScanned = 6,
    kScanUndeletable = 17,
};

// Alert texts travel in a buffer of 360 wide characters: longer texts are cut to 359 characters.
std::string CutAlertText(const char* text) {
    // A null text is treated as an empty one, so callers may pass on whatever they were given.
    std::string out = text ? text : "";
    // Two counts run side by side: i is the byte offset in the UTF-8 text, units the number of
    // wide characters that the text needs up to there.
    size_t units = 0;
    for (size_t i = 0; i < out.size();) {
        // The text is walked by whole characters, so a cut cannot fall inside a multi-byte
        // sequence.
        const Utf8Char next = NextUtf8(out, i);
        // Characters beyond the basic plane take two wide characters.
        units += next.cp > 0xFFFF ? 2 : 1;
        // The character at i is the first one that no longer fits, and it goes together with
        // everything after it. With 358 units counted, a character beyond the basic plane makes
        // 360, so the text ends at 358 units instead of keeping half of a pair.
        if (units > 359) {
            out.resize(i);
            break;
        }
        i += next.length;
    }
    return out;
}

}  // namespace

// The named alerts below all pass through here, so the length limit is applied in this one place.
void CXMLDataClass::RaiseAlert(int eventId, int objectId, const char* text) {
    // The engine's answer is not looked at: an alert that cannot be raised changes nothing here.
    m_request->m_engine.RaiseAlert(eventId, objectId, CutAlertText(text));
}

// Event 5 concerns no particular object, hence the object id 0. The fixed words take 33
// characters, which leaves 326 wide characters for the file name; a longer name loses its end.
void CXMLDataClass::RaiseDiskFullAlert(const char* fileName) {
    std::string text = "Disk full error writing to file: ";
    text += fileName ? fileName : "";
    RaiseAlert(5, 0, text.c_str());
}

// This and the next three alerts differ only in the event number, 14 to 17. The alertId is handed
// to the engine as the object id of the alert.
void CXMLDataClass::RaiseTicketAssignedAlert(int alertId, const char* text) {
    RaiseAlert(14, alertId, text);
}

void CXMLDataClass::RaiseApprovalRequestAlert(int alertId, const char* text) {
    RaiseAlert(15, alertId, text);
}

void CXMLDataClass::RaiseMessageApprovedAlert(int alertId, const char* text) {
    RaiseAlert(16, alertId, text);
}

void CXMLDataClass::RaiseMessageReturnedAlert(int alertId, const char* text) {
    RaiseAlert(17, alertId, text);
}

// Asks the engine to scan one file and translates its result code into a ScanState, writing one
// log line for the outcome. A code with no case here leaves by exception, so a returned state
// means that the outcome was understood.
ScanState CXMLDataClass::ScanFile(const char* path, std::string& virusName) {
    std::string switchValue;
    GetServerParameter(SP_VIRUS_SCAN_ENABLED, switchValue, "");
    // Only the exact value "0" switches scanning off. NotScanned then means that nobody tried,
    // while a scan that was tried and gave no result returns Unscannable; virusName stays as the
    // caller passed it.
    if (switchValue == "0") return ScanState::NotScanned;

    CRoutingEngine* engine = &m_request->m_engine;
    LogText(engine, 0x130a0407, "Attempting to virus scan file %s", path);
    std::string quarantinePath;
    // Set beforehand so that the switch below has a defined value even if the engine call writes
    // no result.
    int result = kScanNotScanned;
    // An engine that cannot be reached delivers no result: the file counts as not scanned.
    if (!engine->ScanFile(path, 0, &virusName, &quarantinePath, &result)) result = kScanNotScanned;

    const char* agent = GetAgentUserName();
    // The pointer is taken after the scan because the engine may fill virusName, and changing a
    // string can make an earlier c_str() pointer invalid.
    const char* virus = virusName.c_str();
    switch (result) {
        case kScanClean:
            LogText(engine, 0x130a0407, "No virus found in file %s", path);
            return ScanState::Clean;
        case kScanRepaired:
            LogText(engine, 0x130a0407, "Virus %s found in file %s and repaired. Agent=%s", virus,
                    path, agent);
            return ScanState::Repaired;
        case kScanDeleted:
            LogText(engine, 0x230a0407,
                    "Virus %s found in file %s which has been deleted. Agent=%s", virus, path,
                    agent);
            return ScanState::Deleted;
        case kScanQuarantined:
            LogText(engine, 0x230a0407,
                    "Virus %s found in file %s which has been quarantined to %s Agent=%s", virus,
                    path, quarantinePath.c_str(), agent);
            return ScanState::Quarantined;
        case kScanInfected:
            LogText(engine, 0x230a0407, "Virus %s found in file %s. Agent=%s", virus, path, agent);
            return ScanState::Infected;
        case kScanSuspicious:
            LogText(engine, 0x230a040d, "File %s is suspicious. Agent=%s", path, agent);
            return ScanState::Suspicious;
        // Reached both when the engine itself answers 6 and when the call above failed.
        case kScanNotScanned:
            LogText(engine, 0x230a040e, "File %s could not be scanned. Agent=%s", path, agent);
            return ScanState::Unscannable;
        // The infected file is still in place, so it gets the same state as a plain infection.
        // Only the log line tells the two apart.
        case kScanUndeletable:
            LogText(engine, 0x330a0407,
                    "Infected file (%s) containing virus %s could not be deleted. Agent=%s", path,
                    virus, agent);
            return ScanState::Infected;
        default:
            break;
    }
    // Any other code is logged and then thrown with the same wording, so the number is found both
    // in the log and in the error that the caller sees.
    LogText(engine, 0x330a0407, "Unable to initialize virus scanning component, error code=%d",
            result);
    CORVString message;
    message.Format("Unable to initialize virus scanning component, error code=%d", result);
    ORV_THROW(kErrVirusScan, message, 0, "");
}

// Scans a text instead of a file and returns a number: 0 when nothing was found, otherwise 1036
// repaired, 1029 infected, 1039 suspicious or 1040 not scanned. A switched-off scanner also
// returns 0, so a caller cannot tell that case from a clean body.
int CXMLDataClass::ScanMessageBody(const char* body, CORVString* virusName,
                                   std::string* cleanedBody) {
    std::string switchValue;
    GetServerParameter(SP_VIRUS_SCAN_ENABLED, switchValue, "");
    if (switchValue == "0") return 0;

    CRoutingEngine* engine = &m_request->m_engine;
    int result = kScanNotScanned;
    std::string virus;
    // The name is requested only if the caller wants it. Without virusName the local string stays
    // empty, and the log lines below show no name.
    if (!engine->ScanBody(body, virusName ? &virus : nullptr, cleanedBody, &result))
        result = kScanNotScanned;
    // An empty result does not overwrite what the caller's string already holds.
    if (virusName && !virus.empty()) *virusName = virus;

    const char* agent = GetAgentUserName();
    switch (result) {
        case kScanClean:
            LogText(engine, 0x130a0407, "No virus found in message body");
            return 0;
        case kScanRepaired:
            LogText(engine, 0x230a0407, "Virus %s found in message body and repaired. Agent=%s",
                    virus.c_str(), agent);
            return 1036;
        case kScanInfected:
            LogText(engine, 0x330a0407, "Virus %s found in message body. Agent=%s", virus.c_str(),
                    agent);
            return 1029;
        case kScanSuspicious:
            LogText(engine, 0x230a040f,
                    "Message body is suspicious and may contain a virus. Agent=%s", agent);
            return 1039;
        case kScanNotScanned:
            LogText(engine, 0x230a0410, "Message body could not be scanned. Agent=%s", agent);
            return 1040;
        // The codes for deleted, quarantined and undeletable have no case for a body, so 2, 3 and
        // 17 are thrown like an unknown code.
        default:
            break;
    }
    LogText(engine, 0x330a0407, "Unable to initialize scanning component, error code=%d", result);
    CORVString message;
    message.Format("Unable to initialize virus scanning component, error code=%d", result);
    ORV_THROW(kErrVirusScan, message, 0, "");
}

// Scans a stored attachment again, records a changed state and, if reject is not 0, refuses an
// infected file by exception. With reject 0 the outcome is only recorded.
void CXMLDataClass::ScanAttachment(const AttachmentsRow& attachment, int reject) {
    const ScanState stored = domain::ScanStateOf(attachment.VirusScanStateID);
    // These two states are final: the file is not scanned again, and reject has no effect on it.
    if (stored == ScanState::NotRequired || stored == ScanState::Repaired) return;
    std::string path;
    // Inbound and outbound files lie in different folders, so the stored location has a meaning
    // only together with IsInbound.
    if (attachment.IsInbound)
        GetInboundAttachFilePath(attachment.AttachmentLocation.c_str(), &path);
    else
        GetOutboundAttachFilePath(attachment.AttachmentLocation.c_str(), &path);

    std::string virusName;
    const ScanState state = ScanFile(path.c_str(), virusName);
    // This must come before the rejection, which leaves by exception and would skip the write. An
    // unchanged state writes nothing, the virus name included.
    if (state != stored) domain::StoreScanState(Db(), attachment.AttachmentID, state, virusName);
    if (reject != 0 && domain::VirusFound(state)) {
        CORVString message;
        // Named as the agent knows it, never by its place on the server.
        message.FormatResource(256, attachment.FileName.c_str(), virusName.c_str());
        ORV_THROW(kErrVirusFound, message, 0, "");
    }
}
