// CProcessingRules: the administrators' processing-rule pages: "processingrules" (the sortable
// list with delete and reorder) and "processingrule" (one rule: show, insert, update, reset its
// hit count).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/routing/RuleFns.h"
#include "pages/routing/RulePage.h"

class CProcessingRules : public CRulePage {
public:
    explicit CProcessingRules(CISAPIData* request);

    // One stored rule, in the order its statement selects it.
    struct Rule {
        std::string description;
        bool isEnabled = true;
        bool prePost = false;
        int32_t actionType = 0;
        int32_t actionId = 0;
        int32_t orderIndex = 0;
        int32_t hitCount = 0;
        auto Columns() {
            return std::tie(description, isEnabled, prePost, actionType, actionId, orderIndex,
                            hitCount);
        }
    };

private:
    void Show() override;
    void ReadForm();
    void Insert() override;
    void Update() override;
    void List() override;
    void NotifyAndInvalidate() override;

    Rule m_rule;
    std::vector<rules::MatchTextRow> m_matchTexts;
    int m_dbMatchTextMaxId = 0;
    int m_matchTextMaxId = 0;
};
