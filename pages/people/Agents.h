// CAgents: the agents pages. Administrators list, delete, show and save agents ("agents",
// "editagent"); every agent with change rights on an agent shows and saves its preferences
// ("agentpreferences", "apreferences", "preferencegeneral", "preferencesignatures").
#pragma once

#include <set>
#include <string>
#include <vector>

#include "db/records/Agents.h"
#include "db/records/PersonalData.h"
#include "pages/framework/XMLDataClass.h"

class CAgents : public CXMLDataClass {
public:
    explicit CAgents(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void List();
    void Delete();
    void Query(PageEntry_t& entry);
    void GenerateXML();
    void ReadForm();
    void Save();
    int GetDefaultAddressID();
    // The stored form of a login password: a salted slow hash; an empty password stays empty,
    // which no login accepts.
    static std::string EncryptPassword(const std::string& password);

    // "ntagents": the accounts of the configured directory a system-account agent can use.
    void ListDomainUsers();

    void Preferences(PageEntry_t& entry, const std::string& action);
    void QueryPreferences();
    void GeneratePreferencesXML();
    void ReadPreferencesForm();
    void SavePreferences();

    // The eleven column switches of an agent's default view, in their column order.
    static constexpr int kViewColumnCount = 11;
    static const char* const kViewColumns[kViewColumnCount];

private:
    void ApplyApprover();
    void SaveExisting();
    void SaveNew();
    void SavePersonalData();
    void RequireSignatureAccess(const std::string& action);
    void WritePreferenceAttributes(CXMLDocument& doc, int element, bool withRefresh);

    TAgents m_agent;
    unsigned char m_viewColumns[kViewColumnCount] = {};
    std::string m_defaultEmail;
    bool m_hasDefaultAddress = false;
    std::set<int> m_groups;
    std::vector<TPersonalData> m_personalData;
    int m_maxPersonalDataID = 0;
    bool m_refreshLeftPane = false;
    int m_signatureId = 0;
    std::string m_password;  // as posted; "********" keeps the stored one
    std::string m_action;
};
