// The virus-scanning settings page. Four settings are server parameters, the quarantine folder
// is a configuration value the engine reads; a save tells the engine and reloads the cached
// parameters so the next scan on this worker sees the change.
#include "pages/routing/VirusConfig.h"

#include <sys/stat.h>

#include <cctype>

#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ServerParameters.h"
#include "pages/routing/VirusConfig.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// LoadSettings and SaveSettings both use this key and value name, so a change here moves the
// folder setting for reading and writing alike.
constexpr const char* kScannerKey = ORV_PRODUCT_KEY "\\VirusScanner";
constexpr const char* kFolderValue = "QuarantineFolder";

struct ActionName {
    int id;
    const char* description;
};
// SaveSettings compares the virus action with 2 to decide whether the folder must exist, so
// Quarantine has to keep that id. GenerateXML reads exactly three entries from this list and from
// the next.
const ActionName kVirusActions[] = {{0, "Repair"}, {1, "Delete"}, {2, "Quarantine"}};
const ActionName kOtherActions[] = {{1, "Delete"}, {2, "Quarantine"}, {3, "Allow"}};

// Parameters are decimal text; only the leading digits count and nothing gives 0.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        // The cast matters because isdigit is undefined for a negative char. "12ab" gives 12,
        // while "-3" stops at the sign and gives 0.
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        // Keeps the int from overflowing: a value that passes this test is at most 100000000, so
        // the next digit brings it to 1000000009 at most.
        if (value > 100000000) break;
    }
    return value;
}

bool IsDirectory(const std::string& path) {
    // A path that is empty or that stat cannot read counts as no directory, so a save that needs
    // the folder is refused.
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int CVirusConfig::Run(PageEntry_t&) {
    Configure();
    return 0;
}

void CVirusConfig::Configure() {
    // Loading comes first for a save too, so members the posted form does not replace hold the
    // stored settings.
    LoadSettings();
    if (m_request->IsXMLRequest())
        SaveSettings();
    else
        GenerateXML();
}

void CVirusConfig::LoadSettings() {
    const std::pair<ServerParameterID, int*> params[] = {
        {SP_VIRUS_SCAN_ENABLED, &m_enabled},
        {SP_VIRUS_ACTION, &m_virusAction},
        {SP_UNSCANNABLE_ACTION, &m_unscannableAction},
        {SP_SUSPICIOUS_ACTION, &m_suspiciousAction}};
    for (auto [id, target] : params) {
        std::string text;
        // A parameter without text ends up as 0 through LeadingNumber, which for the virus action
        // is Repair.
        GetServerParameter(id, text, "");
        *target = LeadingNumber(text);
    }
    // A failed read leaves the folder empty instead of failing the page, so the settings can still
    // be shown and corrected.
    if (RegReadString(HKEY_LOCAL_MACHINE, kScannerKey, kFolderValue, m_quarantineFolder) != 0)
        m_quarantineFolder.clear();
}

void CVirusConfig::SaveSettings() {
    const CISAPIData& r = *m_request;
    // When scanning is switched off, only this flag is read and written. The stored actions and
    // folder stay as they were and are there again when scanning is switched back on.
    m_enabled = kEnabledField.Read(r).enabled;
    if (m_enabled != 0) {
        const ActionsForm form = kActionsForm.Read(r);
        m_virusAction = form.virusAction;
        m_quarantineFolder = form.folder;
        m_unscannableAction = form.unscannable;
        m_suspiciousAction = form.suspicious;
    }
    // The folder is checked before anything is written: a refused save changes nothing, so the
    // stored settings and what the engine was last told never disagree.
    if (m_enabled != 0 && m_virusAction == 2 && !IsDirectory(m_quarantineFolder))
        ORV_THROW(kErrSystem,
                  "Quarantine folder does not exist. Please provide a valid folder path.", 0, "");
    SetServerParameter(SP_VIRUS_SCAN_ENABLED, std::to_string(m_enabled));
    if (m_enabled != 0) {
        SetServerParameter(SP_VIRUS_ACTION, std::to_string(m_virusAction));
        if (RegWriteString(HKEY_LOCAL_MACHINE, kScannerKey, kFolderValue,
                           m_quarantineFolder.c_str()) != 0)
            ORV_THROW(kErrSystem, "The quarantine folder could not be saved.", 1, "");
        SetServerParameter(SP_UNSCANNABLE_ACTION, std::to_string(m_unscannableAction));
        SetServerParameter(SP_SUSPICIOUS_ACTION, std::to_string(m_suspiciousAction));
    }
    // The engine is told after the last write, so it finds the new values if it reads them at
    // once. This also runs when scanning was just switched off.
    m_request->m_engine.NotifyConfigChange(4);
    InvalidateServerParameters(true);
}

void CVirusConfig::GenerateXML() {
    std::string first;
    // Only the first of the four results is wanted; the page uses it solely to decide the
    // Installed attribute.
    m_request->m_engine.GetVirusScannerInfo(&first, nullptr, nullptr, nullptr);

    CXMLDocument& doc = PageDoc();
    doc.AddElement("VirusScanConfig", nullptr, false, true);
    const int config = doc.GetChild();
    doc.SetAttribute(config, "Enable", m_enabled);
    doc.SetAttribute(config, "Action", m_virusAction);
    doc.SetAttribute(config, "QuarantineFolder", m_quarantineFolder);
    doc.SetAttribute(config, "UnscannableAction", m_unscannableAction);
    doc.SetAttribute(config, "SuspiciousAction", m_suspiciousAction);
    // A text of one character counts as not installed, just like an empty one.
    doc.SetAttribute(config, "Installed", first.size() > 1 ? "1" : "0");

    const std::pair<const char*, const ActionName*> lists[] = {
        {"VirusScanActions", kVirusActions}, {"OtherVirusScanActions", kOtherActions}};
    for (auto [element, actions] : lists) {
        doc.AddElement(element, nullptr, false, true);
        // Entering the list element makes the Action elements its children. The matching
        // LeaveElement puts the second list beside the first and not inside it.
        doc.EnterElement();
        for (int i = 0; i < 3; ++i) {
            doc.AddElement("Action", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "ID", actions[i].id);
            doc.SetAttribute(doc.GetChild(), "Description", actions[i].description);
        }
        doc.LeaveElement();
    }
}
