// Dialing codes of a telephony server: list, show, save with a description unique per server
// and one default per server, and delete.
#include "pages/people/VoipDialingCodes.h"

#include <string>

#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/FormReader.h"
#include "pages/people/VoipDialingCodes.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Supplies the dialing-code side of the shared list and edit page: texts, save rules and the
// statements to run. CVoipTablePage decides which method runs and sets m_id; the methods here add
// the server as the scope. List and Show take that server from the request, while Save takes it
// from the posted form.
constexpr const char* kNoId = "An ID must be specified";

constexpr VoipPageTexts kTexts{
    "VOIP Dial Codes", "Edit Voip Dial Code", "New Voip Dial Code",
    "A Voip Dialing Code with that description already exists, please enter a unique "
    "Description!"};
// The scope is one int32_t, the server id, so two servers may each have a code of the same
// description and a default of their own.
const VoipSaveRules<int32_t> kRules{kOtherNamed, kClearDefault, kOtherDefault};

}  // namespace

CVoipDialingCodes::CVoipDialingCodes(CISAPIData* request) : CVoipTablePage(request, kTexts) {}

int CVoipDialingCodes::RequireServerId() {
    // Optional, so that an absent id is told apart from one given as 0; only the absent one is
    // refused.
    const std::optional<int> vsid = kServerField.Read(*m_request).id;
    if (!vsid) ORV_THROW(kErrInvalid, kNoId, 0, "");
    return *vsid;
}

void CVoipDialingCodes::Save(bool update) {
    const CodeForm form = ReadVoipRowForm(*m_request, kCodeTail);
    if (form.description.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the dialing code", 0,
                  "Description");
    // Runs after the description check because it may already clear the default of the server's
    // other codes. Its result, not the posted flag, is what gets saved.
    const bool isDefault =
        ApplySaveRules(update, form.description, form.isDefault, kRules, int32_t{form.serverId});
    if (update)
        kUpdate.Execute(Db(), form.serverId, form.description, form.dialingCode, form.enabled,
                        isDefault, m_id);
    else
        kInsert.Execute(Db(), form.serverId, form.description, form.dialingCode, form.enabled,
                        isDefault);
}

// Relies on DeleteChosen having refused an id of 0.
void CVoipDialingCodes::Delete() {
    kDelete.Execute(Db(), m_id);
}

void CVoipDialingCodes::List() {
    const int32_t vsid = RequireServerId();
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "VoipDialingCodes");
    list.Attr("VSID", vsid).Attr("ServerDescription", kServerName.One(Db(), vsid).value_or(""));
    for (const CodeRow& row : kList.All(Db(), vsid))
        CXMLChild(doc, "DialingCode").Attr("ID", row.id).Attrs(row);
}

void CVoipDialingCodes::Show() {
    CodeRow row;
    // Gives a new code its server. A stored row replaces the whole object, server included, yet
    // the request must still name one.
    row.serverId = RequireServerId();
    if (m_id > 0) {
        if (const auto stored = kOne.One(Db(), m_id))
            row = *stored;
        else
            row = CodeRow{.enabled = false};
    }
    CXMLChild(PageDoc(), "DialingCode").Attr("ID", row.id).Attr("VSID", row.serverId).Attrs(row);
}
