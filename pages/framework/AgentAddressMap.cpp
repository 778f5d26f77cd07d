// Loading the agents' e-mail addresses and writing one agent's address list.
#include "pages/framework/AgentAddressMap.h"

#include "db/ODBCQuery.h"
#include "foundation/XMLDocument.h"

void CAgentAddressMap::Reload(CODBCQuery& query) {
    CListWriteLock lock(m_Lock);
    Load(query);
}

void CAgentAddressMap::Load(CODBCQuery& query) {
    const unsigned marks = BeginLoad();
    m_Addresses.clear();

    int32_t agentID = 0, defaultID = 0, personalDataID = 0;
    char name[129];
    char address[256];
    SQLLEN agentLen = 0, nameLen = 0, defaultLen = 0, personalLen = 0, addressLen = 0;
    query.Initialize(1, 0);
    query.BindCol(agentID, &agentLen);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(defaultID, &defaultLen);
    query.BindCol(personalDataID, &personalLen);
    query.BindCol(address, sizeof address, &addressLen);
    query.Execute(
        "SELECT Agents.AgentID, Agents.Name, Agents.DefaultAgentAddressID, "
        "PersonalData.PersonalDataID, PersonalData.DataValue FROM Agents "
        "INNER JOIN PersonalData ON Agents.AgentID = PersonalData.AgentID "
        "WHERE PersonalData.PersonalDataTypeID = 1 ORDER BY PersonalData.PersonalDataID");
    while (query.Fetch() == 0) {
        if (addressLen == SQL_NULL_DATA || addressLen == 0 || address[0] == '\0') continue;
        AgentAddress_t entry;
        if (nameLen != SQL_NULL_DATA && name[0] != '\0')
            entry.Text.Format("\"%s\" <%s>", name, address);
        else
            entry.Text = address;
        entry.PersonalDataID = personalDataID;
        entry.IsDefault = defaultLen != SQL_NULL_DATA && personalDataID == defaultID;
        m_Addresses.emplace(agentID, std::move(entry));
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
            doc.SavePosition("tail");
            doc.RestorePosition("top");
            doc.AddElement("EmailAddress", nullptr, true, true);
        } else {
            doc.AddElement("EmailAddress", nullptr, false, true);
        }
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", a.PersonalDataID);
        doc.SetAttribute(element, "Default", a.IsDefault ? 1 : 0);
        doc.SetElementData(element, a.Text.c_str(), true);
        if (a.IsDefault) doc.RestorePosition("tail");
    }
    out = doc.GetDocument();
}
