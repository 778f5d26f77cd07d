#include "pages/framework/ListEditPage.h"

#include "pages/framework/ActionMap.h"
#include "runtime/ISAPIData.h"

int CListEditPage::Run(PageEntry_t& entry) {
    const AdminTarget_t target = ReadTarget();
    m_id = target.id;
    m_action = target.action;
    m_entry = &entry;
    if (OnEditPage()) {
        if (!RunEditAction(m_action)) Show();
    } else if (!RunOtherPage(m_request->PageName()) && !RunListAction(m_action)) {
        List();
    }
    return 0;
}

bool CListEditPage::OnEditPage() const {
    // Page names compare as actions do, without regard to letter case.
    return CKeyMap<bool>{{m_editKey, true}}.Find(m_request->PageName()) != nullptr;
}

AdminTarget_t CListEditPage::ReadTarget() {
    return ReadAdminTarget(*m_request);
}

AdminTarget_t CListEditPage::PostedTarget(int id) const {
    AdminTarget_t target{id, ""};
    if (m_request->IsXMLRequest()) target.action = OnEditPage() ? "update" : "delete";
    return target;
}

bool CListEditPage::RunOtherPage(std::string_view) {
    return false;
}

bool CListEditPage::RunEditAction(std::string_view action) {
    static const CActionMap<CListEditPage> kActions{
        {"insert", &CListEditPage::Insert},
        {"update", &CListEditPage::Update},
    };
    return kActions.Run(*this, action);
}
