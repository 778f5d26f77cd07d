#include "pages/routing/RulePage.h"

#include "db/ODBCQuery.h"
#include "pages/framework/ActionMap.h"
#include "runtime/ISAPIData.h"

AdminTarget_t CRulePage::ReadTarget() {
    return rules::ReadRuleTarget(*m_request);
}

bool CRulePage::RunEditAction(std::string_view action) {
    static const CActionMap<CRulePage> kActions{{"resetHitCount", &CRulePage::ResetHitCount}};
    return kActions.Dispatch(*this, action) || CListEditPage::RunEditAction(action);
}

bool CRulePage::RunListAction(std::string_view action) {
    static const CActionMap<CRulePage> kActions{
        {"delete", &CRulePage::Delete},
        {"reorder", &CRulePage::Reorder},
        {"sort", &CRulePage::Sort},
    };
    kActions.Dispatch(*this, action);
    return false;
}

void CRulePage::ResetHitCount() {
    if (m_rules.resetHits.Execute(Db(), m_id) == 0) rules::FailGeneric();
    Show();
}

void CRulePage::Delete() {
    if (m_id == 0) rules::FailGeneric();
    // The rule, the rows that name it and the renumbering go together or not at all.
    CDbTransaction transaction(Db());
    for (const auto& remove : m_rules.children) remove.Execute(Db(), m_id);
    if (m_rules.remove.Execute(Db(), m_id) == 0) rules::FailGeneric();
    rules::Renumber(Db(), m_rules.order);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CRulePage::Reorder() {
    CDbTransaction transaction(Db());
    rules::Reorder(*m_request, Db(), m_rules.order);
    transaction.Commit();
    // The cached rule list is ordered by OrderIndex, so it is refreshed as after any change.
    NotifyAndInvalidate();
}

void CRulePage::Sort() {
    rules::ReadSortParams(*m_request, m_sortBy, m_sortAscending);
}
