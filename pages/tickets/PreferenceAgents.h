// CPreferenceAgents: the page "PreferenceAgents": which other agents' boxes an agent watches
// in its left pane; CSubscriptionPage holds what it shares with the ticket-box page.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CPrefAgentRow {
public:
    virtual ~CPrefAgentRow() = default;
    int32_t m_AgentID = 0;
    std::string m_LoginName;
    std::string m_Name;
    int32_t m_Views = 0;
    int32_t m_OpenItems = 0;
    auto Columns() { return std::tie(m_AgentID, m_LoginName, m_Name, m_Views, m_OpenItems); }
};

// The ids of an "IDCollection" list, read strictly (a damaged list is refused with 771); ids
// below 1 are passed over.
std::vector<int> ParseSubscriptionIds(const std::string& text);

// A page that lists the boxes an agent may watch and saves the posted set as the difference to
// the boxes watched now. The two kinds differ only in their rows, rights and view rows.
class CSubscriptionPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

    struct Offer {
        int id = 0;
        int openItems = 0;
        bool subscribed = false;
        std::string first;  // the text children, in the page's order
        std::string second;
    };
    struct Kind {
        bool selectIdRequired;
        int objectType;  // whose rights decide what is offered
        const char* element;
        const char* idAttribute;
        const char* firstElement;
        const char* secondElement;
    };

    // A watched box as the Subscribed statements read it: its id, then the name they sort by.
    struct WatchedBox {
        int32_t id = 0;
        std::string name;
        auto Columns() { return std::tie(id, name); }
    };

protected:
    virtual const Kind& Describe() const = 0;
    // Every candidate, in name order, before the rights are applied.
    virtual std::vector<Offer> Candidates() = 0;
    virtual std::vector<int> Subscribed() = 0;
    virtual void Subscribe(int id) = 0;
    virtual void Unsubscribe(int id) = 0;

    int m_agentID = 0;

private:
    std::vector<Offer> Offered();
    void List();
    void Save();
};

class CPreferenceAgents : public CSubscriptionPage {
public:
    using CSubscriptionPage::CSubscriptionPage;

private:
    const Kind& Describe() const override;
    std::vector<Offer> Candidates() override;
    std::vector<int> Subscribed() override;
    void Subscribe(int id) override;
    void Unsubscribe(int id) override;
};
