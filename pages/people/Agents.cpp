// The agents administration: the list with its delete, and one agent's edit page with its save.
// A new agent stays invisible (IsDeleted 1) until every row that belongs to it is written.
#include "pages/people/Agents.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentTickets.h"
#include "domain/OutboundMessage.h"
#include "domain/PersonalDataFns.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/BoxViews.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/RowList.h"
#include "pages/framework/ServerParameters.h"
#include "pages/people/Agents.sql.h"
#include "platform/AccountDirectory.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr const char* kSource = "pages/people/Agents.cpp";
// Sent to the form in place of an existing agent's password. When it comes back unchanged, Save
// and SaveExisting leave the stored password alone, so both directions must use the same text.
constexpr const char* kPasswordPlaceholder = "********";
// The login reads at most this many bytes of a password.
constexpr size_t kMaxPasswordLength = 50;

using Agent = CAgents::Agent;

}  // namespace

AdminTarget_t CAgents::ReadTarget() {
    const TargetForm form = kTargetForm.Read(*m_request);
    AdminTarget_t target;
    target.action = form.action;
    // The first of the chosen agents counts; a damaged list is refused whole.
    target.id = FirstFormId(form.ids, "selectId");
    // Delete and Query take the agent from m_agent.id, not from the returned target, so this must
    // run before them. Id 0 makes Query show an empty form for a new agent.
    m_agent.id = target.id;
    return target;
}

// True means the page was fully handled here; false leaves the variant to the caller.
bool CAgents::RunOtherPage(PageVariant page) {
    switch (page.As<variants::Agents>()) {
        case variants::Agents::DomainUsers:
            ListDomainUsers();
            return true;
        case variants::Agents::Preferences:
        case variants::Agents::PreferenceFrames:
        case variants::Agents::GeneralPreferences:
        case variants::Agents::SignaturePreferences:
            PreferencesPage();
            return true;
    }
    return false;
}

// Only "update" saves; any other action shows the agent.
bool CAgents::RunEditAction(std::string_view action) {
    static const CActionMap<CAgents> kActions{{"update", &CAgents::Save}};
    return kActions.Dispatch(*this, action);
}

// A delete is followed by the list.
bool CAgents::RunListAction(std::string_view action) {
    static const CActionMap<CAgents> kActions{{"delete", &CAgents::Delete}};
    kActions.Dispatch(*this, action);
    return false;
}

void CAgents::List() {
    CXMLDocument& doc = PageDoc();
    for (ListRow& row : kList.All(Db())) {
        if (row.isNTUser == 0) row.domain.clear();  // a local account shows no domain
        CXMLChild(doc, "Agent").Attrs(row);
    }
    // Set only by Delete, which runs before the list is written, so the value tells whether this
    // request removed an agent.
    CXMLChild(doc, "RefreshLeftPane").Attr("Value", m_refreshLeftPane);
}

void CAgents::Delete() {
    const int32_t agentId = m_agent.id;
    // Refuses agent 1, which can never be deleted here, as well as 0, which stands for no agent
    // chosen.
    if (agentId <= 1) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // The agent's access object is looked up before anything is detached, since kReleaseObject
    // needs its id at the end. An agent without one is refused before any change.
    const std::optional<int32_t> objectId = kObjectOf.One(Db(), agentId);
    if (!objectId) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    m_refreshLeftPane = true;

    std::string unmatchedAgent;
    GetServerParameter(SP_ASSIGN_TO_AGENT, unmatchedAgent, "0");
    // Remembered now because the parameter is reset to "0" below, and the steps after the commit
    // still need to know whether it pointed at this agent.
    const bool wasUnmatchedAgent = std::atoi(unmatchedAgent.c_str()) == agentId;

    CDbTransaction transaction(Db());
    for (const auto& statement : kDetach) statement.Execute(Db(), agentId);
    domain::DropPersonalDataOf(Db(), agentId);
    domain::DetachAgentTickets(Db(), agentId);
    domain::DeleteAgentTicketBoxViews(Db(), agentId);
    if (wasUnmatchedAgent) SetServerParameter(SP_ASSIGN_TO_AGENT, "0");
    // No row changed means there was no agent to mark. The throw leaves before Commit, so the
    // detaching above is not committed either.
    if (kMarkDeleted.Execute(Db(), agentId) == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    for (const auto& statement : kReleaseObject) statement.Execute(Db(), *objectId);
    RefreshAgentTicketCategories(Db(), agentId);
    transaction.Commit();

    // Done after the commit, so that whoever reloads the parameters finds the new value and not
    // the one from before the transaction.
    if (wasUnmatchedAgent) {
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(0);
    }
    if (m_request->m_sessions) m_request->m_sessions->SetRefreshPending(agentId);
    InvalidateAgents(false);
}

// Loads the agent named by m_agent.id, or the defaults for a new one, and writes the page in both
// cases. An id without a row is an error, not an empty form.
void CAgents::Query(PageEntry_t& entry) {
    m_defaultEmail.clear();
    m_maxPersonalDataID = 0;
    const int32_t agentId = m_agent.id;
    if (agentId == 0) {
        entry.title = "New Agent";
        m_agent.ntDomain = ConfiguredLogonDomain();
        // Group 1 is preset here, and ReadForm adds it again on save, so every agent saved through
        // this form belongs to it.
        m_groups = {1};
        GenerateXML();
        return;
    }

    const std::optional<AgentRow> row = kAgent.One(Db(), agentId);
    if (!row) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    m_agent = *row;
    // Set again after the whole agent was assigned from the row, so the id stands whatever the row
    // carried.
    m_agent.id = agentId;
    for (int32_t groupId : kGroupsOf.All(Db(), agentId)) m_groups.insert(groupId);

    for (PersonalDataRow& item : kPersonalData.All(Db(), agentId)) {
        // The default address is kept out of the list and shown as its own attribute,
        // DefaultEmailAddress. It therefore does not count towards the maximum below.
        if (item.PersonalDataID == m_agent.defaultAddressId) {
            m_defaultEmail = item.DataValue;
            m_hasDefaultAddress = true;
            continue;
        }
        // Ends one above the highest listed id: rows 4 and 9 give 10. With no listed rows it stays
        // 0.
        m_maxPersonalDataID = std::max(m_maxPersonalDataID, item.PersonalDataID + 1);
        m_personalData.push_back(std::move(item));
    }
    GenerateXML();
}

void CAgents::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    const Agent& a = m_agent;

    std::string xlr;
    GetServerParameter(SP_XLR_ENABLED, xlr, "");
    CXMLChild(doc, "XLRIntegration").Attr("Enabled", xlr);
    {
        // The braces limit the life of this scope: groups and personal data are written while it
        // is open, the choice lists after it has ended.
        CXMLScope e(doc, "Agent");
        e.Attr("ID", a.id)
            .Attr("Name", a.name)
            .Attr("IsEnabled", a.isEnabled)
            .Attr("LoginName", a.loginName)
            .Attr("IsNTUser", a.isNTUser)
            .Attr("NTDomain", a.ntDomain)
            .Attr("Password", a.id != 0 ? kPasswordPlaceholder : "")
            .Attr("MaxReportRowsPerPage", a.maxReportRowsPerPage)
            .Attr("StdResponseApprovalsRequired", a.stdResponseApprovalsRequired)
            .Attr("MessageApprovalsRequired", a.messageApprovalsRequired)
            .Attr("QuoteMsgInReply", a.quoteMsgInReply)
            .Attr("ReplyQuotedPrefix", a.replyQuotedPrefix)
            .Attr("UseIM", a.useIM)
            .Attr("NewMessageFormat", a.newMessageFormat)
            .Attr("UseAutoFill", a.useAutoFill)
            .Attr("MaxPersonalDataID", m_maxPersonalDataID)
            .Attr("RequireGetOldest", a.requireGetOldest);
        // One signed number holds either kind of target: 7 is written as EscalateToAgentID 7, -7
        // as EscalateToGroupID 7. Zero goes out as agent id 0. The approver below follows the same
        // rule, and ReadForm does the reverse.
        if (a.escalateToAgentId >= 0)
            e.Attr("EscalateToAgentID", a.escalateToAgentId);
        else
            e.Attr("EscalateToGroupID", -a.escalateToAgentId);
        if (a.outboundApprovalFromId >= 0)
            e.Attr("OutboundApprovalFromAgentID", a.outboundApprovalFromId);
        else
            e.Attr("OutboundApprovalFromGroupID", -a.outboundApprovalFromId);
        e.Attr("DefaultEmailAddress", m_defaultEmail);
        for (int groupId : m_groups) {
            std::string name;
            GetGroupName(groupId, name);
            CXMLChild(doc, "Group").Attr("ID", groupId).Attr("GroupName", name);
        }
        for (const PersonalDataRow& item : m_personalData) WritePersonalData(item);
    }
    WriteRowList(doc, "EscGroups", "Group", kEscalationGroups.All(Db()));
    WriteRowList(doc, "AppGroups", "Group", kApprovalGroups.All(Db()));
    ListAgentNames(0, 0);
    ListGroupNames();
    ListPersonalDataTypes();
}

// Reads the form in stages, because the kind and type fields decide which later fields are read at
// all. Everything is collected in a local form first and then copied to the members that Save
// uses.
void CAgents::ReadForm() {
    const CISAPIData& r = *m_request;
    AgentForm form = kAgentHead.Read(r);
    (form.escalateKind == "Agent" ? kEscalateAgentField : kEscalateGroupField).ReadInto(r, form);
    kApproverKindField.ReadInto(r, form);
    (form.approverKind == "Agent" ? kApproverAgentField : kApproverGroupField).ReadInto(r, form);
    kUserTypeField.ReadInto(r, form);
    // The domain is read only for a directory account (type 1) and the password only for a local
    // one (type 0). The field that is not read keeps its initial value.
    if (form.userType == 1) kDomainField.ReadInto(r, form);
    if (form.userType == 0) {
        kPasswordField.ReadInto(r, form);
        if (Utf8Length(form.password) > kMaxPasswordLength)
            ORV_THROW(kErrRequiredValue, "The password may be at most 50 characters long.", 0,
                      "Password");
    }
    kAccount.ReadInto(r, form);
    m_personalData.clear();
    // Each listed number selects one group of personal data fields and becomes the row's id. The
    // same number is used below to name the field in an error.
    for (int n : form.personalIds) {
        PersonalDataRow item = kPersonalForm.Read(r, n);
        item.PersonalDataID = n;
        m_personalData.push_back(std::move(item));
    }
    kAgentTail.ReadInto(r, form);

    Agent& a = m_agent;
    a.id = form.id;
    a.isEnabled = form.enabled;
    a.name = form.name;
    // A group is stored as a negative id: group 7 becomes -7, agent 7 stays 7. GenerateXML relies
    // on the sign to tell them apart.
    a.escalateToAgentId = form.escalateKind == "Agent" ? form.escalateTo : -form.escalateTo;
    a.outboundApprovalFromId = form.approverKind == "Agent" ? form.approver : -form.approver;
    a.isNTUser = form.userType;
    if (form.userType == 1) a.ntDomain = form.domain;
    m_password = form.password;
    a.loginName = form.login;
    // The set drops groups that were posted twice, and group 1 is added even if the form left it
    // out.
    m_groups = std::set<int>(form.groups.begin(), form.groups.end());
    m_groups.insert(1);
    m_maxPersonalDataID = form.personalMaxId;
    m_defaultEmail = form.defaultEmail;
    a.requireGetOldest = form.requireGetOldest;

    // The exception carries the name of the form field, so the error can be tied to the input that
    // caused it.
    auto check = [](const std::string& text, const std::string& field) {
        if (CORVString(text).IsValidEmailAddress()) return;
        CORVString message;
        message.Format("The email address specified [%s] is invalid", text.c_str());
        ORV_THROW(kErrRequiredValue, message, 0, field.c_str());
    };
    // An empty default address is accepted. Among the other rows only type 1 is checked, the type
    // that is also given to the default address when it is stored.
    if (!m_defaultEmail.empty()) check(m_defaultEmail, "DefaultEmail");
    for (const PersonalDataRow& item : m_personalData)
        if (item.PersonalDataTypeID == 1)
            check(item.DataValue, "PersonalData" + std::to_string(item.PersonalDataID));
}

int CAgents::GetDefaultAddressID() {
    // Two cases differ here: no result means the agent does not exist and throws, while a result
    // of 0 means an agent without a default address, which SaveExisting then creates.
    const std::optional<int32_t> addressId = kDefaultAddressOf.One(Db(), m_agent.id);
    if (!addressId) {
        CORVString message;
        message.Format("Error - Invalid AgentID %d\n", m_agent.id);
        ORV_THROW(kErrInvalid, message, 1, "");
    }
    return *addressId;
}

// Returns a one-way hash, not something that can be decrypted. The libsodium string contains its
// own salt and cost settings, so one column is enough to verify a login, and equal passwords give
// different strings. An empty password is stored as empty text, without a hash.
std::string CAgents::EncryptPassword(const std::string& password) {
    if (password.empty()) return "";
    // sodium_init returns 0 or 1 on success and a negative value on failure. It runs once per
    // process, so a failure makes every later call throw too.
    static const bool ready = sodium_init() >= 0;
    char hash[crypto_pwhash_STRBYTES] = {};
    if (!ready || crypto_pwhash_str(hash, password.data(), password.size(),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        ORV_THROW(kErrInvalid, "The password could not be stored.", 1, "");
    return hash;
}

void CAgents::Save() {
    ReadForm();
    Agent& a = m_agent;
    // Hashing is slow; it is done before the transaction holds any lock.
    const bool setPassword = a.isNTUser == 0 && m_password != kPasswordPlaceholder;
    // A new agent with a directory login, or one posted with the placeholder, gets an empty
    // password. For an existing agent the password is touched only when a new one was entered.
    if (setPassword || a.id == 0) a.password = setPassword ? EncryptPassword(m_password) : "";

    CDbTransaction transaction(Db());
    if (kNameTaken.One(Db(), a.id, a.loginName, a.name))
        ORV_THROW(kErrConflict, "Agent names must be unique", 1, "");

    // Must be taken before the save: SaveNew fills in a.id, after which a new agent looks like an
    // existing one.
    const bool isNew = a.id == 0;
    // A new password, login name or way of logging in, or a disabled agent: who held a session
    // of the agent before must not keep it.
    bool endSessions = false;
    if (!isNew) {
        // The stored row is read before SaveExisting overwrites it; afterwards there would be no
        // difference to find. Agent 1 is left out of the disabled test because SaveExisting always
        // keeps it enabled.
        const std::optional<AgentRow> before = kAgent.One(Db(), a.id);
        endSessions =
            setPassword || (!a.isEnabled && a.id != 1) ||
            (before && (before->loginName != a.loginName || before->isNTUser != a.isNTUser ||
                        before->ntDomain != a.ntDomain));
    }
    if (isNew)
        SaveNew();
    else
        SaveExisting();
    // Needs the final a.id, which for a new agent exists only after SaveNew.
    ApplyApprover();
    RefreshAgentTicketCategories(Db(), a.id);
    // A new agent's menu shows the boxes he may read from his first login.
    if (isNew) GiveViewsOfReadableBoxes(Db(), a.id, 0);
    transaction.Commit();
    if (isNew) {
        // The default views open a transaction of their own; the agent becomes visible only
        // once they exist.
        domain::CreateDefaultTicketBoxViews(Db(), a.id, a.id);
        // Also passes the default address id, which SaveNew could not put into the agent row
        // because the address was added after it.
        kReveal.Execute(Db(), a.defaultAddressId, a.id);
    }

    // Dropped only after the commit; a reload any earlier could bring the old rows back into the
    // cache.
    InvalidateAgentEmailAddresses(false);
    InvalidateAgents(false);
    if (m_request->m_sessions) {
        // Here at once; the other front ends end theirs when they see the change (their
        // monitor compares each session's credentials with the agent's row).
        if (endSessions)
            m_request->m_sessions->EndAgentSessions(a.id, m_request->m_sessionId, &Db());
        m_request->m_sessions->SetRefreshPendingAll();
        // An agent who edits his own record gets his current session reloaded at once, besides the
        // refresh marked for everybody.
        if (m_request->m_agentSession && a.id == SessionAgentID())
            m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession, Db());
    }
}

void CAgents::SaveExisting() {
    Agent& a = m_agent;

    // A default address that is gone is not made again: only an agent without one gets one.
    a.defaultAddressId = GetDefaultAddressID();
    // Built with the id just read, so it is 0 when the agent has no default address. In that case
    // the row is added and its new id linked to the agent; otherwise the existing row is changed.
    const PersonalDataRow address = domain::PersonalDataItem(a.defaultAddressId, 1, m_defaultEmail);
    if (a.defaultAddressId == 0) {
        a.defaultAddressId = domain::AddPersonalData(Db(), a.id, address);
        kSetDefaultAddress.Execute(Db(), a.defaultAddressId, a.id);
    } else {
        domain::ChangePersonalData(Db(), a.id, address);
    }

    // Agent 1 cannot be disabled, whatever the form says.
    if (a.id == 1) a.isEnabled = true;
    long changed = 0;
    // Three statements, so that only what was really entered is written: a directory agent gets
    // the domain and no password, a local one with a new password gets the hash, and otherwise
    // neither is passed.
    if (a.isNTUser == 1)
        changed = kUpdateDirectoryAgent.Execute(Db(), a.loginName, a.name, a.isEnabled, a.ntDomain,
                                                a.isNTUser, a.escalateToAgentId,
                                                a.outboundApprovalFromId, a.requireGetOldest, a.id);
    else if (a.isNTUser == 0 && m_password != kPasswordPlaceholder)
        changed = kUpdateWithPassword.Execute(Db(), a.loginName, a.name, a.isEnabled, a.password,
                                              a.isNTUser, a.escalateToAgentId,
                                              a.outboundApprovalFromId, a.requireGetOldest, a.id);
    else
        changed =
            kUpdate.Execute(Db(), a.loginName, a.name, a.isEnabled, a.isNTUser, a.escalateToAgentId,
                            a.outboundApprovalFromId, a.requireGetOldest, a.id);
    // No row changed is treated as an agent that cannot be saved; the throw comes before Save
    // commits.
    if (changed == 0) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");

    // Only the differences are written. With memberships 1, 2, 5 and a form of 1, 5, 8 the agent
    // joins 8 and leaves 2. Group 1 is never left, and agent 1 cannot leave group 2.
    const std::vector<int32_t> current = kGroupsOf.All(Db(), a.id);
    const std::set<int> memberships(current.begin(), current.end());
    for (int32_t id : m_groups)
        if (!memberships.count(id)) kJoin.Execute(Db(), a.id, id);
    for (int32_t id : memberships)
        if (!m_groups.count(id) && id != 1 && !(id == 2 && a.id == 1))
            kLeave.Execute(Db(), a.id, id);

    // The id of the default address goes along because Query keeps that address out of the listed
    // personal data.
    domain::SavePersonalData(Db(), a.id, m_personalData, a.defaultAddressId);
}

void CAgents::SaveNew() {
    Agent& a = m_agent;
    // Agent and access object refer to each other. The object is made first, so that the agent row
    // can store its id, and is completed with the agent's id once that is known.
    a.objectId = domain::AddAccessObject(Db(), kObjectAgent, NewObjectRights::OwnRows);

    std::string value;
    // Closing tickets after sending and routing to the inbox are not on this form; a new agent
    // starts with the server-wide settings.
    GetServerParameter(SP_CLOSE_TICKET_AFTER_SEND, value, "");
    a.closeTicket = static_cast<unsigned char>(ThreeWaySetting(value));
    GetServerParameter(SP_AUTO_ROUTE_TO_INBOX, value, "");
    a.routeToInbox = static_cast<unsigned char>(ThreeWaySetting(value));
    kAddAgent.Execute(Db(), a.loginName, a.password, a.name, a.isEnabled, a.objectId, a.ntDomain,
                      a.isNTUser, a.escalateToAgentId, a.outboundApprovalFromId, a.requireGetOldest,
                      a.closeTicket, a.routeToInbox);
    // Has to follow the insert directly, because another insert on this connection would replace
    // the value. The steps below all need this id.
    a.id = LastInsertId(Db());

    domain::CompleteAccessObject(Db(), a.objectId, a.id);
    for (int32_t id : m_groups) kJoin.Execute(Db(), a.id, id);
    domain::SavePersonalData(Db(), a.id, m_personalData);
    // The new id is kept in the agent because Save hands it to kReveal after the commit.
    a.defaultAddressId =
        domain::AddPersonalData(Db(), a.id, domain::PersonalDataItem(0, 1, m_defaultEmail));
    kOwnerAccess.Execute(Db(), a.id, a.objectId);
}

void CAgents::ApplyApprover() {
    // Passes the signed id as it is, so a negative value means a group. Save calls this for new
    // and existing agents alike, inside its transaction.
    domain::SetApproverOf(Db(), m_agent.id, m_agent.outboundApprovalFromId);
}
