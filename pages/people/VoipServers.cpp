// Telephony servers: list, show, save with a unique description and the one-default rule, and
// delete with the dialing codes and extensions that point at the server.
#include "pages/people/VoipServers.h"

#include <string>

#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/RowList.h"
#include "pages/people/VoipServers.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {
// Holds the control flow shared by the telephony setting pages, followed by the server page built
// on it. The base class checks rights, reads the target, dispatches the action and picks the
// title, then leaves the table work to the virtual Save, Delete, List and Show. Save gets a flag
// telling update from insert, and m_id carries the row between the steps.
constexpr const char* kNoId = "An ID must be specified";

}  // namespace

// Fills only the shared fields; ReadVoipRowForm then reads the page's own fields into the same
// object.
void ReadVoipRowHead(const CISAPIData& request, VoipRowForm& form) {
    kVoipRowHead.ReadInto(request, form);
}

AdminTarget_t CVoipTablePage::ReadTarget() {
    // Comes first so that a page's refusal stops the request before its target is read.
    RequireRights();
    return ReadAdminTarget(*m_request);
}

bool CVoipTablePage::RunListAction(std::string_view action) {
    static const CActionMap<CVoipTablePage> kActions{{"delete", &CVoipTablePage::DeleteChosen}};
    kActions.Dispatch(*this, action);
    m_entry->title = m_texts.listTitle;
    // False even after a delete, so the list is still written, now without the deleted row.
    return false;
}

void CVoipTablePage::DeleteChosen() {
    // Id 0 stands for a new row, so there is nothing to delete.
    if (m_id == 0) ORV_THROW(kErrInvalid, kNoId, 0, "");
    Delete();
}

bool CVoipTablePage::RunEditAction(std::string_view action) {
    // An action the base has handled returns at once and leaves the title alone.
    if (CListEditPage::RunEditAction(action)) return true;
    m_entry->title = m_id != 0 ? m_texts.editTitle : m_texts.newTitle;
    return false;
}

void CVoipTablePage::Update() {
    // Save(true) passes m_id to the update statement as the row to change, so it must name one.
    if (m_id == 0) ORV_THROW(kErrInvalid, kNoId, 0, "");
    Save(true);
}

void CVoipTablePage::RefuseTakenDescription() const {
    ORV_THROW(kErrConflict, m_texts.taken, 0, "");
}

namespace {

constexpr VoipPageTexts kTexts{
    "VOIP Servers", "Edit Voip Server", "New Voip Server",
    "A Voip Server with that description already exists, please enter a unique Description!"};
// No scope type: descriptions and the default are compared across the whole table.
const VoipSaveRules<> kRules{kOtherNamed, kClearDefault, kOtherDefault};

}  // namespace

CVoipServers::CVoipServers(CISAPIData* request) : CVoipTablePage(request, kTexts) {}

void CVoipServers::Save(bool update) {
    // The description is checked before the url: the old order of the form's errors.
    const ServerForm form = kServerForm.Read(*m_request);
    if (form.description.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the voip server", 0,
                  "Description");
    if (form.url.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a Url for the voip server", 0, "Url");
    // Placed after the field checks because it may clear the other servers' default. Clearing the
    // flag on the only default server still yields true here, so it stays the default.
    const bool isDefault = ApplySaveRules(update, form.description, form.isDefault, kRules);
    if (update)
        kUpdate.Execute(Db(), form.typeId, form.description, form.url, form.port, form.enabled,
                        isDefault, m_id);
    else
        kInsert.Execute(Db(), form.typeId, form.description, form.url, form.port, form.enabled,
                        isDefault);
}

void CVoipServers::Delete() {
    // Runs the statements in their array order, each with the same server id.
    for (const auto& statement : kDeletes) statement.Execute(Db(), m_id);
}

void CVoipServers::List() {
    WriteRowList(PageDoc(), "VoipServers", "Server", kList.All(Db()));
    WriteServerTypes();
}

// Used by both the list and the form, so each response carries the types.
void CVoipServers::WriteServerTypes() {
    WriteRowList(PageDoc(), "VoipServerTypes", "Type", kTypes.All(Db()));
}

void CVoipServers::Show() {
    ServerRow row;
    // Id 0 keeps the row's initial values; an id with no stored row gives a blank one marked
    // disabled instead of an error.
    if (m_id > 0) row = kOne.One(Db(), m_id).value_or(ServerRow{.enabled = false});
    CXMLChild(PageDoc(), "Server").Attrs(row);
    WriteServerTypes();
}
