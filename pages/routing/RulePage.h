// CRulePage: what the routing-rule and processing-rule pages do alike: the sortable list with
// delete and reorder, and the editor of one rule that also resets its hit count. The derived
// page keeps its rule, shows and saves it, and names its statements and notices.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "db/Statement.h"
#include "pages/framework/ListEditPage.h"
#include "pages/routing/RuleFns.h"

namespace rules {

// The statements of one rule table that the shared steps run.
struct RuleStatements {
    RuleTable order;
    const CStatement<void(int32_t)>& resetHits;
    // The rows that name a rule, deleted before it.
    std::span<const CStatement<void(int32_t)>> children;
    const CStatement<void(int32_t)>& remove;
};

}  // namespace rules

class CRulePage : public CListEditPage {
protected:
    CRulePage(CISAPIData* request, const rules::RuleStatements& statements)
        : CListEditPage(request), m_rules(statements) {}

    AdminTarget_t ReadTarget() override;
    bool RunEditAction(std::string_view action) override;
    bool RunListAction(std::string_view action) override;

    // Tells the engine and the caches of the request that the rules changed.
    virtual void NotifyAndInvalidate() = 0;

    int m_sortBy = 0;
    int m_sortAscending = 1;

private:
    void ResetHitCount();
    void Delete();
    void Reorder();
    void Sort();

    const rules::RuleStatements& m_rules;
};
