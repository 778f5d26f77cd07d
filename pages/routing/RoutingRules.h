// CRoutingRules: the administrators' routing-rule pages: "routingrules" (the sortable list with
// delete and reorder), "routingrule" (one rule: show, insert, update, reset its hit count) and
// "rroptions" (what the engine does with mail that no rule matches).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "pages/routing/RuleFns.h"
#include "pages/routing/RulePage.h"

class CRoutingRules : public CRulePage {
public:
    explicit CRoutingRules(CISAPIData* request);

    // One address of a rule's address lists; id 0 for a posted address not yet matched to a
    // stored row.
    struct Address {
        int32_t id = 0;
        std::string address;
        auto Columns() { return std::tie(id, address); }
    };
    // One address list of a rule: its stored rows in key order, and deleting and adding a row.
    struct AddressTable {
        const CStatement<Address(int32_t)>& select;
        const CStatement<void(int32_t)>& remove;
        const CStatement<void(std::string, int32_t)>& insert;
    };
    static const AddressTable kMatchTo, kMatchFrom, kForwardTo, kForwardCc;

private:
    bool RunOtherPage(PageVariant page) override;
    void SetDefaults();
    void Show() override;
    void LoadRule();
    void WriteRule();
    void ReadForm();
    void Insert() override;
    void Update() override;
    void List() override;
    void Options();
    // The action "update" of the unmatched-mail options.
    void SaveOptions();
    void NotifyAndInvalidate() override;

    RoutingRulesRow m_rule;
    std::vector<Address> m_matchTo, m_matchFrom, m_forwardTo, m_forwardCc;
    std::vector<rules::MatchTextRow> m_matchTexts;
    std::vector<int> m_agents;
    std::vector<std::pair<int, int>> m_ticketBoxes;  // ticket box, percentage
    int m_matchTextMaxId = 0;
    int m_dbMatchTextMaxId = 0;
    std::string m_stdResponseName;
};
