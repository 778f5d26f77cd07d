// CAgents: the agents pages. Administrators list, delete, show and save agents ("agents",
// "editagent"); every agent with change rights on an agent shows and saves its preferences
// ("agentpreferences", "apreferences", "preferencegeneral", "preferencesignatures").
#pragma once

#include <array>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/rows/Rows.h"
#include "pages/framework/ListEditPage.h"

class CAgents : public CListEditPage {
public:
    explicit CAgents(CISAPIData* request) : CListEditPage(request) {}

    void List() override;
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

    // The agent as shown and saved; a new one starts with the settings every agent starts with.
    struct Agent {
        int id = 0;
        std::string loginName;
        std::string password;  // stored form
        std::string name;
        bool isEnabled = true;
        int objectId = 0;
        int defaultAddressId = 0;
        int maxReportRowsPerPage = 25;
        bool stdResponseApprovalsRequired = false;
        bool messageApprovalsRequired = false;
        bool quoteMsgInReply = true;
        std::string replyQuotedPrefix;
        std::string ntDomain;
        int isNTUser = 0;
        int styleSheetId = 1;
        bool useIM = true;
        bool newMessageFormat = false;
        bool useAutoFill = false;
        int escalateToAgentId = 0;       // below 0: a group
        int outboundApprovalFromId = 0;  // below 0: a group
        bool requireGetOldest = false;
        int defaultTicketBoxId = 1;
        int readReceipt = 0;
        int deliveryConfirmation = 0;
        int defaultTicketDblClick = 0;
        bool forceSpellCheck = true;
        bool signatureTopReply = true;
        bool showMessagesInbound = true;
        bool usePreviewPane = true;
        unsigned char closeTicket = 2;
        unsigned char routeToInbox = 2;
        int outboxHoldTime = 0;
        bool useMarkAsRead = false;
        int markAsReadSeconds = 5;
    };

    // The rows the statement files read: the edit page's settings and the general preferences,
    // each over a default agent, and the default view's column switches.
    struct AgentRow : Agent {
        auto Columns() {
            return std::tie(loginName, name, isEnabled, maxReportRowsPerPage,
                            stdResponseApprovalsRequired, messageApprovalsRequired, quoteMsgInReply,
                            replyQuotedPrefix, ntDomain, isNTUser, useIM, newMessageFormat,
                            escalateToAgentId, defaultAddressId, requireGetOldest,
                            outboundApprovalFromId, useAutoFill);
        }
    };
    struct PreferencesRow : Agent {
        auto Columns() {
            return std::tie(maxReportRowsPerPage, quoteMsgInReply, replyQuotedPrefix, useIM,
                            newMessageFormat, styleSheetId, forceSpellCheck, signatureTopReply,
                            usePreviewPane, showMessagesInbound, closeTicket, routeToInbox,
                            outboxHoldTime, useMarkAsRead, markAsReadSeconds, useAutoFill,
                            defaultTicketBoxId, defaultTicketDblClick, readReceipt,
                            deliveryConfirmation);
        }
    };
    struct ViewRow {
        std::array<bool, kViewColumnCount> show = {};
        auto Columns() {
            auto& s = show;
            return std::tie(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10]);
        }
    };

private:
    // The agent chosen ("selectId": the XML form, the URL, else the first of a form's list) and
    // the action (XML form, else form).
    AdminTarget_t ReadTarget() override;
    bool RunOtherPage(PageVariant page) override;
    bool RunListAction(std::string_view action) override;
    bool RunEditAction(std::string_view action) override;
    void Show() override { Query(*m_entry); }
    void Update() override { Save(); }
    void PreferencesPage() { Preferences(*m_entry, m_action); }

    void ApplyApprover();
    void SaveExisting();
    void SaveNew();
    // The signature page's actions: the step, and the level it needs on a group that owns the
    // signature.
    struct SignatureAction {
        void (CAgents::*run)();
        AccessLevel groupLevel;
    };
    static const SignatureAction* FindSignatureAction(std::string_view action);
    void RequireSignatureAccess(AccessLevel groupLevel);
    void MakeDefaultSignature();
    void DeleteSignature();
    void WritePreferenceAttributes(CXMLDocument& doc, int element, bool withRefresh);

    Agent m_agent;
    std::array<bool, kViewColumnCount> m_viewColumns = {};
    std::string m_defaultEmail;
    bool m_hasDefaultAddress = false;
    std::set<int> m_groups;
    std::vector<PersonalDataRow> m_personalData;
    int m_maxPersonalDataID = 0;
    bool m_refreshLeftPane = false;
    int m_signatureId = 0;
    std::string m_password;  // as posted; "********" keeps the stored one
};
