// CAgentAddressMap: the e-mail addresses of every agent, for the sender choice of the composer.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/ORVString.h"
#include "pages/framework/RefTable.h"

struct AgentAddress_t {
    CORVString Text;         // display form: "Name" <address>, or the address alone
    int32_t PersonalDataID;  // the PersonalData row that holds the address
    bool IsDefault;          // the agent's default address
};

class CAgentAddressMap : public CCachedList {
public:
    void Reload(CODBCConn& db) override;
    void Load(CODBCConn& db);  // caller holds m_Lock

    // <AgentEmailAddresses> with one <EmailAddress ID Default> per address (text as CDATA),
    // the default address first, the others in the order they were added.
    void GetAgentAddressesXML(int32_t agentID, std::string& out);

    std::multimap<int32_t, AgentAddress_t> m_Addresses;
};
