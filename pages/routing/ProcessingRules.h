// CProcessingRules: the administrators' processing-rule pages: "processingrules" (the sortable
// list with delete and reorder) and "processingrule" (one rule: show, insert, update, reset its
// hit count).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"
#include "pages/routing/RuleFns.h"

class CProcessingRules : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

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
    void EditPage();
    void ListPage();
    void Show();
    void ResetHitCount();
    void Reorder();
    void Sort();
    void ReadForm();
    void InsertRule();
    void UpdateRule();
    void ListRules();
    void DeleteRule();
    void NotifyAndInvalidate();

    int m_ruleId = 0;
    std::string m_action;
    PageEntry_t* m_entry = nullptr;
    Rule m_rule;
    std::vector<rules::MatchTextRow> m_matchTexts;
    int m_dbMatchTextMaxId = 0;
    int m_matchTextMaxId = 0;
    int m_sortBy = 0;
    int m_sortAscending = 1;
};
