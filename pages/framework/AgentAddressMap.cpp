// Loading the agents' e-mail addresses and writing one agent's address list.
#include "pages/framework/AgentAddressMap.h"

#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AgentAddressMap.sql.h"

// Keeps every agent's addresses in memory, ready formatted, and writes one agent's as XML. Reload
// takes the write lock and replaces the whole map through Load, while GetAgentAddressesXML reads
// under the read lock, so a reader never meets a half-filled map.
void CAgentAddressMap::Reload(CODBCConn& db) {
    CListWriteLock lock(m_Lock);
    Load(db);
}

void CAgentAddressMap::Load(CODBCConn& db) {
    const unsigned marks = BeginLoad();
    m_Addresses.clear();
    for (const AddressRow& row : kAddresses.All(db)) {
        if (row.address.empty()) continue;
        AgentAddress_t entry;
        if (!row.name.empty())
            entry.Text.Format("\"%s\" <%s>", row.name.c_str(), row.address.c_str());
        else
            entry.Text = row.address.c_str();
        entry.PersonalDataID = row.personalDataId;
        // An agent without a stored default id gets no default address at all.
        entry.IsDefault = row.defaultId && row.personalDataId == *row.defaultId;
        // A multimap keeps equal keys in insertion order, so the query's order is also the output
        // order.
        m_Addresses.emplace(row.agent, std::move(entry));
    }
    EndLoad(marks);
}

void CAgentAddressMap::GetAgentAddressesXML(int32_t agentID, std::string& out) {
    CListReadLock lock(m_Lock);
    CXMLDocument doc;
    doc.AddElement("AgentEmailAddresses");
    doc.SavePosition("top");
    auto range = m_Addresses.equal_range(agentID);
    for (auto it = range.first; it != range.second; ++it) {
        const AgentAddress_t& a = it->second;
        if (a.IsDefault) {
            // The default address goes in at the top, then the position returns to the tail for
            // the next one: A, B (default), C come out as B, A, C.
            doc.SavePosition("tail");
            doc.RestorePosition("top");
            doc.AddElement("EmailAddress", nullptr, true, true);
        } else {
            doc.AddElement("EmailAddress", nullptr, false, true);
        }
        // Taken before the position is restored, because it refers to the element just added.
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", a.PersonalDataID);
        doc.SetAttribute(element, "Default", a.IsDefault ? 1 : 0);
        doc.SetElementData(element, a.Text.c_str(), true);
        if (a.IsDefault) doc.RestorePosition("tail");
    }
    out = doc.GetDocument();
}
