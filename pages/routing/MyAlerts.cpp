// The agent's own alert subscriptions. Every statement is limited to the agent of the URL, whom
// the logged-in agent must be allowed to change.
#include "pages/routing/MyAlerts.h"

#include <string>
#include <vector>

#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/routing/AlertFns.h"
#include "pages/routing/MyAlerts.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Lists, adds, edits and deletes the alert subscriptions of one agent. ReadTarget has to run
// first: it takes the agent from the request, demands the right to change that agent and keeps the
// id in m_agentId. The other methods pass that id to their statements, so an alert id of another
// agent matches no row and ends in an error.
constexpr int kMethodToAddress = 2;

}  // namespace

AdminTarget_t CMyAlerts::ReadTarget() {
    m_agentId = kAgentField.Read(*m_request).id;
    RequireAccess(kObjectAgent, m_agentId, kAccessChange);
    return PostedTarget();
}

bool CMyAlerts::RunListAction(std::string_view action) {
    static const CActionMap<CMyAlerts> kActions{{"delete", &CMyAlerts::Delete}};
    return kActions.Dispatch(*this, action);
}

void CMyAlerts::Delete() {
    for (int id : kSelectionField.Read(*m_request).ids) {
        if (id <= 0) ORV_THROW(kErrInvalid, "Invalid ID selected for deletion!", 1, "");
        // Exactly one row must go; any other count means the alert no longer exists or belongs to
        // another agent, and the remaining ids are not processed.
        if (kDelete.Execute(Db(), id, m_agentId) != 1)
            ORV_THROW(kErrConflict, "Unable to delete the alert.", 1, "");
    }
}

void CMyAlerts::List() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "MyAlerts");
        for (const ListedAlert& row : kList.All(Db(), m_agentId))
            CXMLChild(doc, "MyAlert").Attrs(row);
    }
    ListAlertEvents();
    ListAlertMethods();
}

void CMyAlerts::Show() {
    const int id = kIdField.Read(*m_request).id;
    EditedAlert row;
    // For a new alert the row keeps its default values, and the form is filled from those.
    if (id == 0) {
        m_entry->title = "New Alert";
    } else {
        const std::optional<EditedAlert> stored = kOne.One(Db(), id, m_agentId);
        if (!stored) {
            CORVString text;
            text.Format("The specified alert (%d) no longer exists in the database", id);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
        row = *stored;
        m_entry->title = "Edit Alert";
    }
    CXMLChild(PageDoc(), "MyAlert").Attrs(row);
    ListAlertMethods();
    ListAlertEvents();
}

void CMyAlerts::Update() {
    const int id = kIdField.Read(*m_request).id;
    const SaveForm form = kSaveForm.Read(*m_request);
    std::string address;
    // The address is read only for the method that uses one. Other methods compare and store "",
    // so switching an alert away from this method also clears its old address.
    if (form.methodId == kMethodToAddress) address = kAddressField.Read(*m_request).address;

    // The id is passed so that saving an alert unchanged does not count as its own duplicate.
    if (kSame.One(Db(), id, m_agentId, form.eventId, form.methodId, address)) ThrowDuplicateAlert();
    if (id == 0) {
        if (kInsert.Execute(Db(), form.eventId, form.methodId, m_agentId, address) == 0)
            ORV_THROW(kErrConflict, "Unable to insert the alert.", 1, "");
        return;
    }
    // The agent is passed twice: first as a value of the row, then with the id to limit which row
    // may be changed.
    if (kUpdate.Execute(Db(), form.eventId, form.methodId, m_agentId, address, id, m_agentId) != 1)
        ORV_THROW(kErrConflict, "Unable to edit the alert, it may no longer exist.", 1, "");
}
