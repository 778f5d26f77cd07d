// CPreferenceAgents: the page "PreferenceAgents": which other agents' boxes an agent watches
// in its left pane; CSubscriptionPage holds what it shares with the ticket-box page.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/XMLDataClass.h"

class CODBCConn;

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

// The ids of an "IDCollection" list, read strictly (a damaged list is refused with kErrInvalid);
// ids below 1 are passed over.
std::vector<int> ParseSubscriptionIds(const std::string& text);

// A page that lists the boxes an agent may watch and saves the posted set as the difference to
// the boxes watched now. The two kinds differ only in their rows, rights and view rows, which
// their Kind gives.
class CSubscriptionPage : public CXMLDataClass {
public:
    struct Kind;
    CSubscriptionPage(CISAPIData* request, const Kind& kind)
        : CXMLDataClass(request), m_kind(kind) {}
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
        // Every candidate, in name order, before the rights are applied.
        std::vector<Offer> (*candidates)(CODBCConn& db, int agentID);
        std::vector<int> (*subscribed)(CODBCConn& db, int agentID);
        void (*subscribe)(CODBCConn& db, int agentID, int id);
        void (*unsubscribe)(CODBCConn& db, int agentID, int id);
    };

    // A watched box as the Subscribed statements read it: its id, then the name they sort by.
    struct WatchedBox {
        int32_t id = 0;
        std::string name;
        auto Columns() { return std::tie(id, name); }
    };

private:
    std::vector<Offer> Offered();
    void List();
    void Save();

    const Kind& m_kind;
    int m_agentID = 0;
};

class CPreferenceAgents : public CSubscriptionPage {
public:
    explicit CPreferenceAgents(CISAPIData* request);
};
