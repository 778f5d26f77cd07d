// The agents administration: the list with its delete, and one agent's edit page with its save.
// A new agent stays invisible (IsDeleted 1) until every row that belongs to it is written.
#include "pages/people/Agents.h"

#include <sodium.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/FormIdList.h"
#include "platform/AccountDirectory.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"
#include "services/TicketBoxViewFns.h"

namespace {

constexpr const char* kSource = "pages/people/Agents.cpp";
constexpr const char* kPasswordPlaceholder = "********";
// The login reads at most this many bytes of a password.
constexpr size_t kMaxPasswordLength = 50;

[[noreturn]] void Fail(int line, int code, const CORVString& message, int log = 1,
                       const char* extra = "") {
    throw CORVException(kSource, line, code, message, log, extra);
}

// The statements that detach a deleted agent from everything that named it, in this order;
// each takes the agent id as its only parameter.
const char* const kDeleteAgentSql[] = {
    "DELETE FROM AgentGroupings WHERE AgentID=?",
    "DELETE FROM AccessControl WHERE AgentID=?",
    "UPDATE Alerts SET AgentID=1 WHERE AgentID=?",
    "DELETE FROM IPRanges WHERE AgentID=?",
    "DELETE FROM PersonalData WHERE AgentID=?",
    "DELETE FROM Signatures WHERE AgentID=?",
    "DELETE FROM StandardResponseUsage WHERE AgentID=?",
    "DELETE FROM StdResponseFavorites WHERE AgentID=?",
    "UPDATE Tickets SET FolderID=0 WHERE OwnerID=?",
    "DELETE FROM Folders WHERE AgentID=?",
    "DELETE FROM AgentContacts WHERE AgentID=?",
    "UPDATE Tickets SET OwnerID=0 WHERE OwnerID=?",
    "UPDATE Tickets SET LockedBy=0 WHERE LockedBy=?",
    "UPDATE Contacts SET OwnerID=0 WHERE OwnerID=?",
    "UPDATE RoutingRules SET AssignToAgent=0 WHERE AssignToAgent=?",
    "UPDATE RoutingRules SET ForwardEnable=0 WHERE ForwardFromAgent=?",
};

// Server parameters 94 and 95 hold "0", "1" or anything else for 2.
unsigned char ThreeWaySetting(const std::string& value) {
    if (value == "0") return 0;
    if (value == "1") return 1;
    return 2;
}

void CopyText(char* field, size_t size, const std::string& text) {
    std::snprintf(field, size, "%s", text.c_str());
}

// One element holding a "Group" (ID, GroupName) per row of sql.
void WriteGroupList(CODBCQuery& query, CXMLDocument& doc, const char* element, const char* sql) {
    int32_t id = 0;
    char name[51] = {};
    SQLLEN idLen = 0, nameLen = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &idLen);
    query.BindCol(name, sizeof name, &nameLen);
    query.Execute(sql);
    doc.AddElement(element, nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("Group", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", id);
        doc.SetAttribute(doc.GetChild(), "GroupName", nameLen == SQL_NULL_DATA ? "" : name);
    }
    doc.LeaveElement();
}

}  // namespace

CAgents::CAgents(CISAPIData* request) : CXMLDataClass(request) {}

int CAgents::Run(PageEntry_t& entry) {
    if (!m_request->GetXMLFormString("Action", m_action, true))
        m_request->GetFormString("Action", m_action, true);

    int id = 0;
    if (!m_request->GetXMLFormInt("selectId", id, true) &&
        !m_request->GetURLInt("selectId", id, true)) {
        std::string list;
        if (m_request->GetFormString("selectId", list, true)) id = std::atoi(list.c_str());
    }
    m_agent.m_AgentID = id;

    const char* page = m_request->PageName().c_str();
    if (strcasecmp(page, "editagent") == 0) {
        RequireAdmin();
        if (m_action == "update")
            Save();
        else
            Query(entry);
    } else if (strcasecmp(page, "agentpreferences") == 0 || strcasecmp(page, "apreferences") == 0 ||
               strcasecmp(page, "preferencegeneral") == 0 ||
               strcasecmp(page, "preferencesignatures") == 0) {
        Preferences(entry, m_action);
    } else if (strcasecmp(page, "ntagents") == 0) {
        RequireAdmin();
        ListDomainUsers();
    } else {
        RequireAdmin();
        if (m_action == "delete") Delete();
        List();
    }
    return 0;
}

void CAgents::List() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t id = 0, isNTUser = 0, alerts = 0;
    unsigned char enabled = 0;
    char login[51] = {}, name[129] = {}, domain[126] = {}, address[256] = {};
    SQLLEN loginLen = 0, nameLen = 0, domainLen = 0, addressLen = 0, other = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &other);
    query.BindCol(login, sizeof login, &loginLen);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindColBit(enabled, &other);
    query.BindCol(domain, sizeof domain, &domainLen);
    query.BindCol(isNTUser, &other);
    query.BindCol(address, sizeof address, &addressLen);
    query.BindCol(alerts, &other);
    query.Execute(
        "SELECT Agents.AgentID,LoginName,Name,IsEnabled,NTDomain,IsNTUser,DataValue, (SELECT "
        "COUNT(*) FROM Alerts WHERE Alerts.AgentID=Agents.AgentID) FROM Agents LEFT OUTER JOIN "
        "PersonalData ON Agents.DefaultAgentAddressID = PersonalData.PersonalDataID WHERE "
        "IsDeleted=0 ORDER BY Name");

    CXMLDocument& doc = PageDoc();
    while (query.Fetch() == 0) {
        auto text = [](const char* value, SQLLEN len) { return len == SQL_NULL_DATA ? "" : value; };
        doc.AddElement("Agent", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", id);
        doc.SetAttribute(e, "Name", text(name, nameLen));
        doc.SetAttribute(e, "IsEnabled", enabled != 0 ? 1 : 0);
        doc.SetAttribute(e, "LoginName", text(login, loginLen));
        doc.SetAttribute(e, "IsNTUser", isNTUser);
        doc.SetAttribute(e, "NTDomain", isNTUser != 0 ? text(domain, domainLen) : "");
        doc.SetAttribute(e, "DefaultEmailAddress", text(address, addressLen));
        doc.SetAttribute(e, "AlertCount", alerts);
    }
    doc.AddElement("RefreshLeftPane", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Value", m_refreshLeftPane ? 1 : 0);
}

void CAgents::Delete() {
    const int32_t agentId = m_agent.m_AgentID;
    if (agentId <= 1) Fail(__LINE__, 771, CORVString(5u));
    CODBCQuery& query = *m_request->m_statement;

    int32_t objectId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.BindCol(objectId, &len);
    query.Execute("SELECT ObjectID FROM Agents WHERE AgentID=?");
    if (query.Fetch() != 0) Fail(__LINE__, 771, CORVString(5u));
    m_refreshLeftPane = true;

    std::string unmatchedAgent;
    GetServerParameter(37, unmatchedAgent, "0");
    const bool wasUnmatchedAgent = std::atoi(unmatchedAgent.c_str()) == agentId;

    CDbTransaction transaction(query);
    for (const char* sql : kDeleteAgentSql) {
        query.Initialize(1, 0);
        query.BindParam(agentId);
        query.Execute(sql);
    }
    DeleteAgentTicketBoxViews(query, agentId);
    if (wasUnmatchedAgent) SetServerParameter(37, "0");

    query.Initialize(1, 0);
    query.BindParam(agentId);
    if (query.Execute("UPDATE Agents SET IsEnabled=0,IsDeleted=1 WHERE AgentID=?") == 100)
        Fail(__LINE__, 771, CORVString(5u));
    query.Initialize(1, 0);
    query.BindParam(objectId);
    query.Execute("DELETE FROM AccessControl WHERE ObjectID=?");
    query.Initialize(1, 0);
    query.BindParam(objectId);
    query.Execute("UPDATE Objects SET UseDefaultRights=1 WHERE ObjectID=?");
    RefreshAgentTicketCategories(query, agentId);
    transaction.Commit();

    if (wasUnmatchedAgent) {
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(0);
    }
    if (m_request->m_sessions) m_request->m_sessions->SetRefreshPending(agentId);
    InvalidateAgents(false);
}

void CAgents::Query(PageEntry_t& entry) {
    m_defaultEmail.clear();
    m_maxPersonalDataID = 0;
    const int32_t agentId = m_agent.m_AgentID;
    if (agentId == 0) {
        entry.title = "New Agent";
        CopyText(m_agent.m_NTDomain, sizeof m_agent.m_NTDomain, ConfiguredLogonDomain());
        m_groups = {1};
        GenerateXML();
        return;
    }

    CODBCQuery& query = *m_request->m_statement;
    TAgents& a = m_agent;
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.BindCol(a.m_LoginName, sizeof a.m_LoginName, &a.m_LoginNameLen);
    query.BindCol(a.m_Name, sizeof a.m_Name, &a.m_NameLen);
    query.BindColBit(a.m_IsEnabled, &a.m_IsEnabledLen);
    query.BindCol(a.m_MaxReportRowsPerPage, &a.m_MaxReportRowsPerPageLen);
    query.BindColBit(a.m_StdResponseApprovalsRequired, &a.m_StdResponseApprovalsRequiredLen);
    query.BindColBit(a.m_MessageApprovalsRequired, &a.m_MessageApprovalsRequiredLen);
    query.BindColBit(a.m_QuoteMsgInReply, &a.m_QuoteMsgInReplyLen);
    query.BindCol(a.m_ReplyQuotedPrefix, sizeof a.m_ReplyQuotedPrefix, &a.m_ReplyQuotedPrefixLen);
    query.BindCol(a.m_NTDomain, sizeof a.m_NTDomain, &a.m_NTDomainLen);
    query.BindCol(a.m_IsNTUser, &a.m_IsNTUserLen);
    query.BindColBit(a.m_UseIM, &a.m_UseIMLen);
    query.BindColBit(a.m_NewMessageFormat, &a.m_NewMessageFormatLen);
    query.BindCol(a.m_EscalateToAgentID, &a.m_EscalateToAgentIDLen);
    query.BindCol(a.m_DefaultAgentAddressID, &a.m_DefaultAgentAddressIDLen);
    query.BindColBit(a.m_RequireGetOldest, &a.m_RequireGetOldestLen);
    query.BindCol(a.m_OutboundApprovalFromID, &a.m_OutboundApprovalFromIDLen);
    query.BindColBit(a.m_UseAutoFill, &a.m_UseAutoFillLen);
    query.Execute(
        "SELECT LoginName,Name,IsEnabled,MaxReportRowsPerPage,StdResponseApprovalsRequired,"
        "MessageApprovalsRequired,QuoteMsgInReply,ReplyQuotedPrefix,NTDomain,IsNTUser,UseIM,"
        "NewMessageFormat,EscalateToAgentID,DefaultAgentAddressID,RequireGetOldest,"
        "OutboundApprovalFromID,UseAutoFill FROM Agents WHERE AgentID=? AND IsDeleted=0 ");
    if (query.Fetch() != 0) Fail(__LINE__, 771, CORVString(5u));

    int32_t groupId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.BindCol(groupId, &len);
    query.Execute("SELECT GroupID FROM AgentGroupings WHERE AgentID=?");
    while (query.Fetch() == 0) m_groups.insert(groupId);

    TPersonalData row;
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.BindCol(row.m_PersonalDataID, &row.m_PersonalDataIDLen);
    query.BindCol(row.m_PersonalDataTypeID, &row.m_PersonalDataTypeIDLen);
    query.BindCol(row.m_DataValue, sizeof row.m_DataValue, &row.m_DataValueLen);
    query.BindCol(row.m_Note, sizeof row.m_Note, &row.m_NoteLen);
    query.Execute(
        "SELECT PersonalDataID,PersonalDataTypeID,DataValue,Note FROM PersonalData WHERE "
        "AgentID = ? ");
    while (query.Fetch() == 0) {
        if (row.m_DataValueLen == SQL_NULL_DATA) row.m_DataValue[0] = '\0';
        if (row.m_NoteLen == SQL_NULL_DATA) row.m_Note[0] = '\0';
        if (row.m_PersonalDataID == a.m_DefaultAgentAddressID) {
            m_defaultEmail = row.m_DataValue;
            m_hasDefaultAddress = true;
            continue;
        }
        row.m_AgentID = agentId;
        m_personalData.push_back(row);
        if (row.m_PersonalDataID + 1 > m_maxPersonalDataID)
            m_maxPersonalDataID = row.m_PersonalDataID + 1;
    }
    GenerateXML();
}

void CAgents::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    const TAgents& a = m_agent;

    std::string xlr;
    GetServerParameter(26, xlr, "");
    doc.AddElement("XLRIntegration", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Enabled", xlr);

    doc.AddElement("Agent", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    doc.SetAttribute(e, "ID", a.m_AgentID);
    doc.SetAttribute(e, "Name", a.m_Name);
    doc.SetAttribute(e, "IsEnabled", a.m_IsEnabled);
    doc.SetAttribute(e, "LoginName", a.m_LoginName);
    doc.SetAttribute(e, "IsNTUser", a.m_IsNTUser);
    doc.SetAttribute(e, "NTDomain", a.m_NTDomain);
    doc.SetAttribute(e, "Password", a.m_AgentID != 0 ? kPasswordPlaceholder : "");
    doc.SetAttribute(e, "MaxReportRowsPerPage", a.m_MaxReportRowsPerPage);
    doc.SetAttribute(e, "StdResponseApprovalsRequired", a.m_StdResponseApprovalsRequired);
    doc.SetAttribute(e, "MessageApprovalsRequired", a.m_MessageApprovalsRequired);
    doc.SetAttribute(e, "QuoteMsgInReply", a.m_QuoteMsgInReply);
    doc.SetAttribute(e, "ReplyQuotedPrefix", a.m_ReplyQuotedPrefix);
    doc.SetAttribute(e, "UseIM", a.m_UseIM);
    doc.SetAttribute(e, "NewMessageFormat", a.m_NewMessageFormat);
    doc.SetAttribute(e, "UseAutoFill", a.m_UseAutoFill);
    doc.SetAttribute(e, "MaxPersonalDataID", m_maxPersonalDataID);
    doc.SetAttribute(e, "RequireGetOldest", a.m_RequireGetOldest);
    if (a.m_EscalateToAgentID >= 0)
        doc.SetAttribute(e, "EscalateToAgentID", a.m_EscalateToAgentID);
    else
        doc.SetAttribute(e, "EscalateToGroupID", -a.m_EscalateToAgentID);
    if (a.m_OutboundApprovalFromID >= 0)
        doc.SetAttribute(e, "OutboundApprovalFromAgentID", a.m_OutboundApprovalFromID);
    else
        doc.SetAttribute(e, "OutboundApprovalFromGroupID", -a.m_OutboundApprovalFromID);
    doc.SetAttribute(e, "DefaultEmailAddress", m_defaultEmail);
    for (int groupId : m_groups) {
        std::string name;
        GetGroupName(groupId, name);
        doc.AddElement("Group", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", groupId);
        doc.SetAttribute(doc.GetChild(), "GroupName", name);
    }
    for (const TPersonalData& row : m_personalData) {
        doc.AddElement("PersonalData", nullptr, false, true);
        const int p = doc.GetChild();
        doc.SetAttribute(p, "ID", row.m_PersonalDataID);
        doc.SetAttribute(p, "TypeID", row.m_PersonalDataTypeID);
        doc.SetAttribute(p, "Value", row.m_DataValue);
        doc.SetAttribute(p, "Note", row.m_Note);
    }
    doc.LeaveElement();

    WriteGroupList(*m_request->m_statement, doc, "EscGroups",
                   "SELECT GroupID,GroupName FROM Groups WHERE IsDeleted=0 AND "
                   "IsEscalationGroup=1 ORDER BY GroupName");
    WriteGroupList(*m_request->m_statement, doc, "AppGroups",
                   "SELECT GroupID,GroupName FROM Groups WHERE IsDeleted=0 ORDER BY GroupName");
    ListAgentNames(0, 0);
    ListGroupNames();
    ListPersonalDataTypes();
}

void CAgents::ReadForm() {
    CISAPIData& r = *m_request;
    TAgents& a = m_agent;
    int value = 0;
    r.GetXMLFormInt("AgentID", value, false);
    a.m_AgentID = value;
    r.GetXMLFormInt("Enabled", value, false);
    a.m_IsEnabled = value != 0 ? 1 : 0;
    r.GetXMLFormBuffer("FirstName", a.m_Name, sizeof a.m_Name - 1, false);

    std::string kind;
    r.GetXMLFormString("AgentOrGroup", kind, false);
    value = 0;
    if (kind == "Agent") {
        r.GetXMLFormInt("Agent", value, false);
        a.m_EscalateToAgentID = value;
    } else {
        r.GetXMLFormInt("Group", value, false);
        a.m_EscalateToAgentID = -value;
    }
    r.GetXMLFormString("AppAgentOrGroup", kind, false);
    value = 0;
    if (kind == "Agent") {
        r.GetXMLFormInt("AgentApp", value, false);
        a.m_OutboundApprovalFromID = value;
    } else {
        r.GetXMLFormInt("GroupApp", value, false);
        a.m_OutboundApprovalFromID = -value;
    }

    r.GetXMLFormInt("UserType", value, false);
    a.m_IsNTUser = value;
    if (a.m_IsNTUser == 1)
        r.GetXMLFormBuffer("Domain", a.m_NTDomain, sizeof a.m_NTDomain - 1, false);
    if (a.m_IsNTUser == 0) {
        r.GetXMLFormString("Password", m_password, false);
        if (m_password.size() > kMaxPasswordLength)
            Fail(__LINE__, 1541, "The password may be at most 50 characters long.", 0, "Password");
    }
    r.GetXMLFormBuffer("Username", a.m_LoginName, sizeof a.m_LoginName - 1, false);

    std::string list;
    r.GetXMLFormString("GroupIDCollection", list, false);
    m_groups.clear();
    for (int id : ParseFormIdList(list, "GroupIDCollection")) m_groups.insert(id);
    m_groups.insert(1);

    r.GetXMLFormInt("PersonalDataMaxID", m_maxPersonalDataID, false);
    r.GetXMLFormString("PersonalDataIDCollection", list, false);
    m_personalData.clear();
    char name[48];
    for (int n : ParseFormIdList(list, "PersonalDataIDCollection")) {
        TPersonalData row;
        row.m_PersonalDataID = n;
        row.m_AgentID = a.m_AgentID;
        std::snprintf(name, sizeof name, "PersonalDataType%d", n);
        r.GetXMLFormInt(name, value, false);
        row.m_PersonalDataTypeID = value;
        std::snprintf(name, sizeof name, "PersonalData%d", n);
        r.GetXMLFormBuffer(name, row.m_DataValue, sizeof row.m_DataValue - 1, false);
        m_personalData.push_back(row);
    }
    char address[256] = {};
    r.GetXMLFormBuffer("DefaultEmail", address, sizeof address - 1, false);
    m_defaultEmail = address;
    r.GetXMLFormInt("RequireGetOldest", value, false);
    a.m_RequireGetOldest = value != 0 ? 1 : 0;

    auto check = [](const std::string& text, const std::string& field) {
        if (CORVString(text).IsValidEmailAddress()) return;
        CORVString message;
        message.Format("The email address specified [%s] is invalid", text.c_str());
        Fail(__LINE__, 1541, message, 0, field.c_str());
    };
    if (!m_defaultEmail.empty()) check(m_defaultEmail, "DefaultEmail");
    for (const TPersonalData& row : m_personalData)
        if (row.m_PersonalDataTypeID == 1)
            check(row.m_DataValue, "PersonalData" + std::to_string(row.m_PersonalDataID));
}

int CAgents::GetDefaultAddressID() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentId = m_agent.m_AgentID;
    int32_t addressId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(agentId);
    query.BindCol(addressId, &len);
    query.Execute("SELECT DefaultAgentAddressID FROM Agents WHERE AgentID = ?");
    if (query.Fetch() != 0) {
        CORVString message;
        message.Format("Error - Invalid AgentID %d\n", agentId);
        Fail(__LINE__, 771, message);
    }
    return len == SQL_NULL_DATA ? 0 : addressId;
}

std::string CAgents::EncryptPassword(const std::string& password) {
    if (password.empty()) return "";
    static const bool ready = sodium_init() >= 0;
    char hash[crypto_pwhash_STRBYTES] = {};
    if (!ready || crypto_pwhash_str(hash, password.data(), password.size(),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        Fail(__LINE__, 771, "The password could not be stored.");
    return hash;
}

void CAgents::Save() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    // Hashing is slow; it is done before the transaction holds any lock.
    const bool setPassword = m_agent.m_IsNTUser == 0 && m_password != kPasswordPlaceholder;
    if (setPassword || m_agent.m_AgentID == 0)
        CopyText(m_agent.m_Password, sizeof m_agent.m_Password,
                 setPassword ? EncryptPassword(m_password) : "");

    CDbTransaction transaction(query);
    int32_t other = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(m_agent.m_AgentID);
    query.BindParam(m_agent.m_LoginName);
    query.BindParam(m_agent.m_Name);
    query.BindCol(other, &len);
    query.Execute(
        "SELECT AgentID FROM Agents WHERE AgentID<>? AND IsDeleted=0 AND (LoginName=? OR "
        "Name=?) ");
    if (query.Fetch() == 0) Fail(__LINE__, 1540, "Agent names must be unique");

    const bool isNew = m_agent.m_AgentID == 0;
    if (isNew)
        SaveNew();
    else
        SaveExisting();
    ApplyApprover();
    RefreshAgentTicketCategories(query, m_agent.m_AgentID);
    transaction.Commit();
    if (isNew) {
        // The default views open a transaction of their own; the agent becomes visible only
        // once they exist.
        CreateDefaultTicketBoxViews(query, m_agent.m_AgentID, m_agent.m_AgentID);
        query.Initialize(1, 0);
        query.BindParam(m_agent.m_DefaultAgentAddressID);
        query.BindParam(m_agent.m_AgentID);
        query.Execute("UPDATE Agents SET IsDeleted=0, DefaultAgentAddressID=? WHERE AgentID=?");
    }

    InvalidateAgentEmailAddresses(false);
    InvalidateAgents(false);
    if (m_request->m_sessions) {
        m_request->m_sessions->SetRefreshPendingAll();
        if (m_request->m_agentSession && m_agent.m_AgentID == SessionAgentID())
            m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession,
                                                       m_request->m_statement);
    }
}

void CAgents::SaveExisting() {
    CODBCQuery& query = *m_request->m_statement;
    TAgents& a = m_agent;

    TPersonalData address;
    address.m_PersonalDataID = GetDefaultAddressID();
    address.m_AgentID = a.m_AgentID;
    address.m_PersonalDataTypeID = 1;
    CopyText(address.m_DataValue, sizeof address.m_DataValue, m_defaultEmail);
    if (address.m_PersonalDataID == 0 || address.Update(query) == 100) {
        const int32_t newId = address.Insert(query);
        query.Initialize(1, 0);
        query.BindParam(newId);
        query.BindParam(a.m_AgentID);
        query.Execute("UPDATE Agents SET DefaultAgentAddressID=? WHERE AgentID=?");
    }
    a.m_DefaultAgentAddressID = address.m_PersonalDataID;

    if (a.m_AgentID == 1) a.m_IsEnabled = 1;
    query.Initialize(1, 0);
    query.BindParam(a.m_LoginName);
    query.BindParam(a.m_Name);
    query.BindParamBit(a.m_IsEnabled);
    const char* sql;
    if (a.m_IsNTUser == 1) {
        query.BindParam(a.m_NTDomain);
        sql =
            "UPDATE Agents SET LoginName=?,Name=?,IsEnabled=?,NTDomain=?,IsNTUser=?,"
            "EscalateToAgentID=?,OutboundApprovalFromID=?,RequireGetOldest=? WHERE AgentID=?";
    } else if (a.m_IsNTUser == 0 && m_password != kPasswordPlaceholder) {
        query.BindParam(a.m_Password);
        sql =
            "UPDATE Agents SET LoginName=?,Name=?,IsEnabled=?,Password=?,IsNTUser=?,"
            "EscalateToAgentID=?,OutboundApprovalFromID=?,RequireGetOldest=? WHERE AgentID=?";
    } else {
        sql =
            "UPDATE Agents SET LoginName=?,Name=?,IsEnabled=?,IsNTUser=?,EscalateToAgentID=?,"
            "OutboundApprovalFromID=?,RequireGetOldest=? WHERE AgentID=?";
    }
    query.BindParam(a.m_IsNTUser);
    query.BindParam(a.m_EscalateToAgentID);
    query.BindParam(a.m_OutboundApprovalFromID);
    query.BindParamBit(a.m_RequireGetOldest);
    query.BindParam(a.m_AgentID);
    if (query.Execute(sql) == 100) Fail(__LINE__, 771, CORVString(5u));

    std::set<int> memberships;
    int32_t groupId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    query.BindCol(groupId, &len);
    query.Execute("SELECT GroupID FROM AgentGroupings WHERE AgentID=?");
    while (query.Fetch() == 0) memberships.insert(groupId);
    for (int32_t id : m_groups) {
        if (memberships.count(id)) continue;
        query.Initialize(1, 0);
        query.BindParam(a.m_AgentID);
        query.BindParam(id);
        query.Execute("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (?,?)");
    }
    for (int32_t id : memberships) {
        if (m_groups.count(id) || id == 1 || (id == 2 && a.m_AgentID == 1)) continue;
        query.Initialize(1, 0);
        query.BindParam(a.m_AgentID);
        query.BindParam(id);
        query.Execute("DELETE FROM AgentGroupings WHERE AgentID=? AND GroupID=? ");
    }

    SavePersonalData();
}

void CAgents::SavePersonalData() {
    CODBCQuery& query = *m_request->m_statement;
    std::set<int> stored;
    int32_t rowId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(m_agent.m_AgentID);
    query.BindCol(rowId, &len);
    query.Execute("SELECT PersonalDataID FROM PersonalData WHERE AgentID=?");
    while (query.Fetch() == 0)
        if (rowId != m_agent.m_DefaultAgentAddressID) stored.insert(rowId);

    std::set<int> kept;
    for (TPersonalData& row : m_personalData) {
        row.m_AgentID = m_agent.m_AgentID;
        row.m_ContactID = 0;
        if (stored.count(row.m_PersonalDataID)) {
            kept.insert(row.m_PersonalDataID);
            row.Update(query);
        } else {
            row.Insert(query);
        }
    }
    for (int32_t id : stored) {
        if (kept.count(id)) continue;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute("DELETE FROM PersonalData WHERE PersonalDataID=?");
    }
}

void CAgents::SaveNew() {
    CODBCQuery& query = *m_request->m_statement;
    TAgents& a = m_agent;
    const int32_t agentType = 1;
    query.Initialize(1, 0);
    query.BindParam(agentType);
    query.Execute("INSERT INTO Objects (ObjectTypeID) VALUES (?)");
    a.m_ObjectID = query.GetLastInsertID();

    a.m_IsDeleted = 1;
    CopyText(a.m_ReplyQuotedPrefix, sizeof a.m_ReplyQuotedPrefix, ">");
    std::string value;
    GetServerParameter(94, value, "");
    a.m_CloseTicket = ThreeWaySetting(value);
    GetServerParameter(95, value, "");
    a.m_RouteToInbox = ThreeWaySetting(value);
    a.Insert(query);

    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    query.BindParam(now, &nowLen);
    query.BindParam(a.m_ObjectID);
    query.Execute("UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?");

    for (int32_t id : m_groups) {
        query.Initialize(1, 0);
        query.BindParam(a.m_AgentID);
        query.BindParam(id);
        query.Execute("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (?,?)");
    }
    for (TPersonalData& row : m_personalData) {
        row.m_AgentID = a.m_AgentID;
        row.m_ContactID = 0;
        row.Insert(query);
    }
    TPersonalData address;
    address.m_AgentID = a.m_AgentID;
    address.m_PersonalDataTypeID = 1;
    CopyText(address.m_DataValue, sizeof address.m_DataValue, m_defaultEmail);
    a.m_DefaultAgentAddressID = address.Insert(query);

    query.Initialize(1, 0);
    query.BindParam(a.m_AgentID);
    query.BindParam(a.m_ObjectID);
    query.Execute(
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
        "(?,0,3,?)");
}

void CAgents::ApplyApprover() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agentId = m_agent.m_AgentID;
    const int32_t approver = m_agent.m_OutboundApprovalFromID;
    query.Initialize(1, 0);
    if (approver < 0) {
        const int32_t groupId = -approver;
        query.BindParam(groupId);
        query.BindParam(agentId);
        query.Execute(
            "UPDATE Approvals SET ApproverGroupID=?,ApproverAgentID=0 WHERE RequestAgentID=? "
            "AND ApprovalObjectTypeID=1 ");
        return;
    }
    if (approver > 0) {
        query.BindParam(approver);
        query.BindParam(agentId);
        query.Execute(
            "UPDATE Approvals SET ApproverGroupID=0,ApproverAgentID=? WHERE RequestAgentID=? "
            "AND ApprovalObjectTypeID=1 ");
        return;
    }
    // No approver any more: whatever waited for approval is released as approved.
    static const char* const kRelease[] = {
        "DELETE FROM Approvals WHERE RequestAgentID=? AND ApprovalObjectTypeID=1 ",
        "UPDATE OutboundMessageQueue SET IsApproved=1 WHERE OutboundMessageID IN (SELECT "
        "OutboundMessageID FROM OutboundMessages WHERE OutboundMessageStateID=7 AND AgentID=?) ",
        "UPDATE OutboundMessages SET OutboundMessageStateID=3 WHERE OutboundMessageStateID=7 AND "
        "AgentID=? "};
    for (const char* sql : kRelease) {
        query.Initialize(1, 0);
        query.BindParam(agentId);
        query.Execute(sql);
    }
}
