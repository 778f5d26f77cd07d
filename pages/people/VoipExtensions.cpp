// Agents' telephone extensions: list, show, save with a description unique per agent and one
// default per agent, and delete. Only the agent or someone with edit rights on the agent may
// touch them.
#include "pages/people/VoipExtensions.h"

#include <cstring>
#include <string>

#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/RowList.h"
#include "pages/people/VoipExtensions.sql.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr const char* kNoId = "An ID must be specified";
constexpr size_t kPinColumn = 129;  // the stored (enciphered) PIN and its terminator

constexpr VoipPageTexts kTexts{
    "VOIP Extensions", "Edit Voip Extension", "New Voip Extension",
    "A Voip Extension with that description already exists, please enter a unique Description!"};
const VoipSaveRules<int32_t> kRules{kOtherNamed, kClearDefault, kOtherDefault};

}  // namespace

CVoipExtensions::CVoipExtensions(CISAPIData* request) : CVoipTablePage(request, kTexts) {}

void CVoipExtensions::RequireRights() {
    m_agentId = kAgentField.Read(*m_request).agentId;
    // The PIN is a secret of the agent: another agent needs edit rights on that agent.
    if (m_agentId != SessionAgentID() && !SessionIsAdmin())
        RequireAccess(kObjectAgent, m_agentId, kAccessChange);
}

void CVoipExtensions::Save(bool update) {
    std::string storedPin;
    if (update) {
        // The row must belong to the agent of the URL, whose access was checked.
        const std::optional<ExtensionRow> stored = kOne.One(Db(), m_id);
        if (!stored || stored->agentId != m_agentId) ORV_THROW(kErrInvalid, kNoId, 0, "");
        storedPin = stored->pin;
    }
    const ExtensionForm form = ReadVoipRowForm(*m_request, kExtensionTail);
    if (form.description.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the voip Extension", 0,
                  "Description");
    if (form.extension <= 0)
        ORV_THROW(kErrRequiredValue, "Please specify an Extension for the voip extension", 0,
                  "Extension");
    std::string pin = form.pin;
    pin.resize(kPinColumn, '\0');
    StorePostedPassword(pin.data(), pin.size(), storedPin, "Pin");
    pin.resize(std::strlen(pin.c_str()));

    const bool isDefault =
        ApplySaveRules(update, form.description, form.isDefault, kRules, int32_t{m_agentId});
    if (update)
        kUpdate.Execute(Db(), form.serverId, m_agentId, form.description, form.extension, pin,
                        form.enabled, isDefault, m_id);
    else
        kInsert.Execute(Db(), form.serverId, m_agentId, form.description, form.extension, pin,
                        form.enabled, isDefault);
}

void CVoipExtensions::Delete() {
    kDelete.Execute(Db(), m_id, m_agentId);
}

void CVoipExtensions::List() {
    WriteRowList(PageDoc(), "VoipExtensions", "Extension", kList.All(Db(), m_agentId));
    WriteServers();
}

void CVoipExtensions::WriteServers() {
    WriteRowList(PageDoc(), "VoipServers", "Server", kServers.All(Db()));
}

void CVoipExtensions::Show() {
    ExtensionRow row;
    if (m_id > 0) {
        const std::optional<ExtensionRow> stored = kOne.One(Db(), m_id);
        row = stored && stored->agentId == m_agentId ? *stored : ExtensionRow{.enabled = false};
    }
    CXMLChild(PageDoc(), "Extension").Attrs(row).Attr("Pin", PasswordForDisplay(row.pin.c_str()));
    WriteServers();
}
