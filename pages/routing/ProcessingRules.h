// CProcessingRules: the administrators' processing-rule pages: "processingrules" (the sortable
// list with delete and reorder) and "processingrule" (one rule: show, insert, update, reset its
// hit count).
#pragma once

#include "pages/routing/RulePage.h"

class CProcessingRules : public CRulePage {
public:
    explicit CProcessingRules(CISAPIData* request);

private:
    void Show() override;
    void Insert() override;
    void Update() override;
    void List() override;
    void NotifyAndInvalidate() override;
};
