// CProcessingRules: the administrators' processing-rule pages: "processingrules" (the sortable
// list with delete and reorder) and "processingrule" (one rule: show, insert, update, reset its
// hit count).
#pragma once

#include <string>
#include <vector>

#include "db/records/ProcessingRules.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/routing/RuleFns.h"

class CProcessingRules : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void ShowRule(PageEntry_t& entry, const std::string& action);
    void ReadForm();
    void InsertRule();
    void UpdateRule();
    void ListRules();
    void DeleteRule();
    void NotifyAndInvalidate();

    int m_ruleId = 0;
    TProcessingRules m_rule;
    std::vector<rules::MatchTextRow> m_matchTexts;
    int m_dbMatchTextMaxId = 0;
    int m_matchTextMaxId = 0;
    int m_sortBy = 0;
    int m_sortAscending = 1;
};
