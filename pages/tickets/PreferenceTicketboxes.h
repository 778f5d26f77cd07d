// CPreferenceTicketboxes: the page "PreferenceTicketboxes": which ticket boxes an agent
// watches in its left pane.
#pragma once

#include "pages/tickets/PreferenceAgents.h"

class CPrefTicketBoxRow {
public:
    virtual ~CPrefTicketBoxRow() = default;
    int32_t m_TicketBoxID = 0;
    std::string m_Name;
    std::string m_Description;
    int32_t m_Subscribed = 0;
    int32_t m_OpenItems = 0;
    auto Columns() {
        return std::tie(m_TicketBoxID, m_Name, m_Description, m_Subscribed, m_OpenItems);
    }
};

class CPreferenceTicketboxes : public CSubscriptionPage {
public:
    explicit CPreferenceTicketboxes(CISAPIData* request);
};
