/*
 * Runs one request for a list page or its edit page: Run keeps the page entry, reads the row and
 * action once, then lets an action answer or falls back on Show or List.
 */
#include "pages/framework/ListEditPage.h"

#include "pages/framework/ActionMap.h"
#include "runtime/ISAPIData.h"

int CListEditPage::Run(PageEntry_t& entry) {
    // Before the target: a posted form's target depends on the page (PostedTarget).
    m_entry = &entry;
    const AdminTarget_t target = ReadTarget();
    m_id = target.id;
    m_action = target.action;
    if (OnEditPage()) {
        if (!RunEditAction(m_action)) Show();
    } else if (!RunOtherPage(entry.variant) && !RunListAction(m_action)) {
        List();
    }
    return 0;
}

AdminTarget_t CListEditPage::ReadTarget() {
    return ReadAdminTarget(*m_request);
}

AdminTarget_t CListEditPage::PostedTarget(int id) const {
    AdminTarget_t target{id, ""};
    if (m_request->IsXMLRequest()) target.action = OnEditPage() ? "update" : "delete";
    return target;
}

bool CListEditPage::RunOtherPage(PageVariant) {
    return false;
}

bool CListEditPage::RunEditAction(std::string_view action) {
    // The entries point at virtual methods, so a call through them reaches the derived page's
    // override and one static map serves every page class.
    static const CActionMap<CListEditPage> kActions{
        {"insert", &CListEditPage::Insert},
        {"update", &CListEditPage::Update},
    };
    return kActions.Dispatch(*this, action);
}
