#include "pages/framework/ListEditPage.h"

#include "pages/framework/ActionMap.h"
#include "runtime/ISAPIData.h"

int CListEditPage::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadTarget();
    m_id = target.id;
    m_action = target.action;
    m_entry = &entry;
    // Page names compare as actions do, without regard to letter case.
    const CActionMap<CListEditPage> pages{{m_editKey, &CListEditPage::EditPage}};
    if (!pages.Run(*this, m_request->PageName()) && !RunOtherPage(m_request->PageName()))
        ListPage();
    return 0;
}

AdminTarget_t CListEditPage::ReadTarget() {
    return ReadAdminTarget(*m_request);
}

bool CListEditPage::RunOtherPage(std::string_view) {
    return false;
}

bool CListEditPage::RunEditAction(std::string_view) {
    return false;
}

void CListEditPage::EditPage() {
    static const CActionMap<CListEditPage> kActions{
        {"insert", &CListEditPage::Insert},
        {"update", &CListEditPage::Update},
    };
    if (!kActions.Run(*this, m_action) && !RunEditAction(m_action)) Show();
}

void CListEditPage::ListPage() {
    RunListAction(m_action);
    List();
}
