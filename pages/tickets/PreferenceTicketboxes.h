// CPreferenceTicketboxes: the page "PreferenceTicketboxes": which ticket boxes an agent
// watches in its left pane.
#pragma once

#include "pages/tickets/PreferenceAgents.h"

class CPrefTicketBoxRow {
public:
    virtual ~CPrefTicketBoxRow() = default;
    int32_t m_TicketBoxID = 0;
    char m_Name[51] = {};
    char m_Description[256] = {};
    int32_t m_Subscribed = 0;
    int32_t m_OpenItems = 0;
};

class CPreferenceTicketboxes : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

private:
    std::vector<CPrefTicketBoxRow> Offered();
    void List();
    std::vector<int> QuerySubscribed();
    void Save();

    int m_agentID = 0;
};
