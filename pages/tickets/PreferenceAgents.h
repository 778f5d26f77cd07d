// CPreferenceAgents: the page "PreferenceAgents": which other agents' boxes an agent watches
// in its left pane; ParseSubscriptionIds is shared with the ticket-box page.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CODBCQuery;

class CPrefAgentRow {
public:
    virtual ~CPrefAgentRow() = default;
    int32_t m_AgentID = 0;
    char m_LoginName[51] = {};
    char m_Name[129] = {};
    int32_t m_Views = 0;
    int32_t m_OpenItems = 0;
};

// The ids of an "IDCollection" list up to its first empty item, zeros and non-numbers dropped.
std::vector<int> ParseSubscriptionIds(const std::string& text);

class CPreferenceAgents : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

private:
    // The agents the list offers to m_agentID, in name order.
    std::vector<CPrefAgentRow> Offered();
    void List();
    std::vector<int> QuerySubscribed();
    void Save();

    int m_agentID = 0;
};
