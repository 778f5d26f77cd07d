// Saving a routing rule: the posted rule form, the insert of a new rule and the update of a
// stored one with its address, agent, ticket-box and match-text lists.
#include <algorithm>

#include "db/ODBCQuery.h"
#include "db/records/ForwardCCAddresses.h"
#include "db/records/ForwardToAddresses.h"
#include "db/records/MatchFromAddresses.h"
#include "db/records/MatchToAddresses.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "pages/routing/RoutingRules.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr int kValidationFailure = 1541;
constexpr size_t kAddressBytes = 255;
constexpr unsigned short kAlertTextBytes = 254;

using Address = CRoutingRules::Address;

template <class Rec>
void InsertAddress(CODBCQuery& query, const std::string& address, int ruleId) {
    Rec row;
    rules::CopyCut(address, row.m_EmailAddress, kAddressBytes);
    row.m_RoutingRuleID = ruleId;
    row.Insert(query);
}

// One address list of a rule: its stored rows' statements and the record that inserts a row.
struct AddressTable {
    const char* select;
    const char* remove;
    void (*insert)(CODBCQuery&, const std::string&, int);
};

const AddressTable kMatchTo{
    "SELECT MatchID,EmailAddress FROM MatchToAddresses WHERE RoutingRuleID=? ORDER BY MatchID",
    "DELETE FROM MatchToAddresses WHERE MatchID=?", &InsertAddress<TMatchToAddresses>};
const AddressTable kMatchFrom{
    "SELECT MatchID,EmailAddress FROM MatchFromAddresses WHERE RoutingRuleID=? ORDER BY MatchID",
    "DELETE FROM MatchFromAddresses WHERE MatchID=?", &InsertAddress<TMatchFromAddresses>};
const AddressTable kForwardTo{
    "SELECT AddressID,EmailAddress FROM ForwardToAddresses WHERE RoutingRuleID=? ORDER BY "
    "AddressID",
    "DELETE FROM ForwardToAddresses WHERE AddressID=?", &InsertAddress<TForwardToAddresses>};
const AddressTable kForwardCc{
    "SELECT AddressID,EmailAddress FROM ForwardCCAddresses WHERE RoutingRuleID=? ORDER BY "
    "AddressID",
    "DELETE FROM ForwardCCAddresses WHERE AddressID=?", &InsertAddress<TForwardCCAddresses>};

// A comma list of addresses with every blank removed; reading stops at the first empty item.
std::vector<Address> ReadAddresses(const CISAPIData& request, const char* field) {
    std::string text;
    request.GetXMLFormString(field, text, false);
    CORVString list(text);
    std::vector<Address> rows;
    std::string item;
    while (list.GetNextItems(1, item)) {
        // Cutting would store, and then match, a different address than the one posted.
        if (item.size() > kAddressBytes)
            ORV_THROW(kValidationFailure, "An email address is longer than 255 characters", 0,
                      field);
        rows.push_back({0, item});
    }
    return rows;
}

// Stored rows keep their id when an identical (byte for byte) posted address takes them;
// the others are deleted, and posted addresses left over are inserted.
void SaveAddresses(CODBCQuery& query, const AddressTable& table, int ruleId,
                   std::vector<Address>& posted) {
    std::vector<Address> stored;
    {
        const int32_t ruleParam = ruleId;
        int32_t id = 0;
        char address[256] = {};
        SQLLEN idLen = 0, addressLen = 0;
        query.Initialize(1, 0);
        query.BindParam(ruleParam);
        query.BindCol(id, &idLen);
        query.BindCol(address, sizeof address, &addressLen);
        query.Execute(table.select);
        while (query.Fetch() == 0)
            stored.push_back({id, addressLen == SQL_NULL_DATA ? std::string() : address});
    }
    for (const Address& row : stored) {
        auto match = std::find_if(posted.begin(), posted.end(), [&](const Address& p) {
            return p.id == 0 && p.address == row.address;
        });
        if (match != posted.end()) {
            match->id = row.id;
            continue;
        }
        const int32_t id = row.id;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(table.remove);
    }
    for (const Address& row : posted)
        if (row.id == 0) table.insert(query, row.address, ruleId);
}

void InsertRouting(CODBCQuery& query, int ruleId, const std::vector<int>& agents,
                   const std::vector<std::pair<int, int>>& boxes) {
    const int32_t ruleParam = ruleId;
    for (int agent : agents) {
        const int32_t agentParam = agent;
        query.Initialize(1, 0);
        query.BindParam(agentParam);
        query.BindParam(ruleParam);
        query.Execute("INSERT INTO AgentRouting (AgentID,RoutingRuleID) VALUES(?,?)");
    }
    for (const auto& [box, percentage] : boxes) {
        const int32_t boxParam = box, percentageParam = percentage;
        query.Initialize(1, 0);
        query.BindParam(percentageParam);
        query.BindParam(boxParam);
        query.BindParam(ruleParam);
        query.Execute(
            "INSERT INTO TicketBoxRouting (Percentage,TicketBoxID,RoutingRuleID) VALUES(?,?,?)");
    }
}

bool ReadByte(const CISAPIData& request, const char* name, unsigned char& out) {
    return request.GetXMLFormByte(name, out, false);
}

}  // namespace

void CRoutingRules::ReadForm() {
    const CISAPIData& form = *m_request;
    SetDefaults();
    TRoutingRules& r = m_rule;
    unsigned char byte = 0;

    std::string text;
    form.GetXMLFormString("RuleDescrip", text, false);
    if (text.empty())
        ORV_THROW(kValidationFailure, "Please specify a description for the routing rule", 0,
                  "RuleDescrip");
    rules::CopyCut(text, r.m_RuleDescrip, sizeof r.m_RuleDescrip - 1);

    ReadByte(form, "RuleEnabled", byte);
    r.m_IsEnabled = rules::Bit(byte);
    ReadByte(form, "AutoReplyEnabled", byte);
    r.m_AutoReplyEnable = rules::Bit(byte);
    if (r.m_AutoReplyEnable) {
        int response = 0;
        form.GetXMLFormInt("AutoReplyStandardResponseId", response, false);
        r.m_AutoReplyWithStdResponse = response;
    }
    ReadByte(form, "ForwardCopyEnabled", byte);
    r.m_ForwardEnable = rules::Bit(byte);
    if (r.m_ForwardEnable) {
        int from = 0;
        form.GetXMLFormInt("ForwardFromId", from, false);
        r.m_ForwardFromAgent = from;
        ReadByte(form, "ForwardInTicket", byte);
        r.m_ForwardInTicket = rules::Bit(byte);
        if (from == -1) {
            text.clear();
            form.GetXMLFormString("ForwardFromEmail", text, true);
            rules::CopyCut(text, r.m_ForwardFromEmail, sizeof r.m_ForwardFromEmail - 1);
            text.clear();
            form.GetXMLFormString("ForwardFromName", text, true);
            rules::CopyCut(text, r.m_ForwardFromName, sizeof r.m_ForwardFromName - 1);
        }
    }
    r.m_ForwardFromContact = r.m_ForwardFromAgent == 0 ? 1 : 0;

    int value = 0;
    form.GetXMLFormInt("AssignOwnership", value, false);
    r.m_AssignToAgentAlg = value;
    form.GetXMLFormInt("AssignToAgentId", value, false);
    r.m_AssignToAgent = value;
    ReadByte(form, "ShredEnabled", byte);
    r.m_DeleteImmediatelyEnable = rules::Bit(byte);
    if (r.m_DeleteImmediatelyEnable) ReadByte(form, "DeleteOptionId", r.m_DeleteImmediately);
    value = 1;
    form.GetXMLFormInt("AssignTicketBox", value, true);
    r.m_AssignToTicketBoxAlg = value;
    value = 0;
    form.GetXMLFormInt("AssignToTicketBoxId", value, true);
    r.m_AssignToTicketBox = value;
    form.GetXMLFormInt("MessageSourceTypeId", value, false);
    r.m_MessageSourceTypeID = value;
    form.GetXMLFormInt("PriorityID", value, false);
    r.m_PriorityID = value;
    ReadByte(form, "AutoReplyQuoteMsg", byte);
    r.m_AutoReplyQuoteMsg = rules::Bit(byte);
    ReadByte(form, "AutoReplyCloseTicket", byte);
    r.m_AutoReplyCloseTicket = rules::Bit(byte);
    ReadByte(form, "AutoReplyInTicket", byte);
    r.m_AutoReplyInTicket = rules::Bit(byte);
    ReadByte(form, "AllowRemoteReply", byte);
    r.m_AllowRemoteReply = rules::Bit(byte);
    text.clear();
    form.GetXMLFormString("AutoReplyEmailAddress", text, true);
    rules::CopyCut(text, r.m_AutoReplyFrom, sizeof r.m_AutoReplyFrom - 1);
    form.GetXMLFormInt("DBMatchTextMaxID", m_dbMatchTextMaxId, false);
    form.GetXMLFormInt("MatchTextMaxID", m_matchTextMaxId, false);
    ReadByte(form, "chkCreateNewTickets", byte);
    r.m_AssignUniqueTicketID = rules::Bit(byte);
    form.GetXMLFormInt("MatchMethod", value, false);
    r.m_MatchMethod = value;
    form.GetXMLFormInt("AssignToTicketCategoryId", value, false);
    r.m_AssignToTicketCategory = value;
    ReadByte(form, "AlertEnable", byte);
    r.m_AlertEnable = rules::Bit(byte);
    ReadByte(form, "AlertIncludeSubject", byte);
    r.m_AlertIncludeSubject = rules::Bit(byte);
    ReadByte(form, "ToOrFrom", byte);
    r.m_ToOrFrom = rules::Bit(byte);
    ReadByte(form, "ConsiderAllOwned", byte);
    r.m_ConsiderAllOwned = rules::Bit(byte);
    ReadByte(form, "DoProcessingRules", byte);
    r.m_DoProcessingRules = rules::Bit(byte);

    // Exactly "Agent" names an agent; anything else a group, stored as its negated id.
    std::string kind;
    form.GetXMLFormString("AgentOrGroup", kind, false);
    const bool agent = kind == "Agent";
    form.GetXMLFormInt(agent ? "Agent" : "Group", value, false);
    r.m_AlertToAgentID = agent ? value : -value;
    text.clear();
    form.GetXMLFormString("AlertText", text, true);
    rules::CopyCut(text, r.m_AlertText, kAlertTextBytes);

    m_matchTo = ReadAddresses(form, "MatchToAddressCollection");
    m_matchFrom = ReadAddresses(form, "MatchFromAddressCollection");
    m_matchTexts = rules::ReadMatchTexts(form, m_matchTextMaxId);

    std::string list;
    form.GetXMLFormString("AGRouteCollection", list, false);
    CORVString agents(list);
    int id = 0;
    while (agents.GetNextInt(id))
        if (id > 0) m_agents.push_back(id);
    form.GetXMLFormString("TBRouteCollection", list, false);
    CORVString boxes(list);
    int percentage = 0;
    while (boxes.GetNextInt(id) && boxes.GetNextInt(percentage))
        m_ticketBoxes.emplace_back(id, percentage);

    m_forwardTo = ReadAddresses(form, "ForwardToAddressCollection");
    m_forwardCc = ReadAddresses(form, "ForwardCcAddressCollection");

    if (r.m_AutoReplyEnable && !CORVString(r.m_AutoReplyFrom).IsValidEmailAddress()) {
        CORVString message;
        message.Format("The email address specified [%s] is invalid", r.m_AutoReplyFrom);
        ORV_THROW(kValidationFailure, message, 0, "AutoReplyEmailAddress");
    }
}

void CRoutingRules::InsertRule() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    CDbTransaction transaction(query);

    int32_t maxOrder = 0;
    SQLLEN maxLen = 0;
    query.Initialize(1, 0);
    query.BindCol(maxOrder, &maxLen);
    query.Execute("SELECT MAX(OrderIndex) FROM RoutingRules");
    if (query.Fetch() != 0 || maxLen == SQL_NULL_DATA) maxOrder = 0;
    m_rule.m_OrderIndex = maxOrder + 1;
    m_rule.m_HitCount = 0;
    m_rule.m_LastOwnerID = 0;
    m_rule.m_AssignToAgentEnable = 0;
    m_ruleId = m_rule.Insert(query);

    for (auto [table, rows] : {std::pair{&kMatchTo, &m_matchTo},
                               {&kMatchFrom, &m_matchFrom},
                               {&kForwardTo, &m_forwardTo},
                               {&kForwardCc, &m_forwardCc}})
        for (const Address& row : *rows) table->insert(query, row.address, m_ruleId);
    rules::InsertMatchTexts(query, rules::MatchTable::Routing, m_ruleId, m_matchTexts);
    InsertRouting(query, m_ruleId, m_agents, m_ticketBoxes);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CRoutingRules::UpdateRule() {
    if (m_ruleId == 0) rules::FailGeneric(__FILE__, __LINE__);
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(query);
    const TRoutingRules& r = m_rule;
    const int32_t id = m_ruleId;
    const int32_t lastOwner = 0;

    // The forward sender and its in-ticket flag are written only while forwarding is on, so
    // switching forwarding off keeps them, like the other settings of a switched-off feature.
    query.Initialize(1, 0);
    query.BindParam(r.m_RuleDescrip);
    query.BindParamBit(r.m_IsEnabled);
    query.BindParamBit(r.m_AutoReplyEnable);
    query.BindParamBit(r.m_ForwardEnable);
    query.BindParam(r.m_AssignToTicketBoxAlg);
    query.BindParam(r.m_AssignToAgentAlg);
    query.BindParamBit(r.m_DeleteImmediatelyEnable);
    query.BindParam(r.m_PriorityID);
    query.BindParam(r.m_MessageSourceTypeID);
    query.BindParam(r.m_AssignToAgent);
    query.BindParam(r.m_AssignToTicketBox);
    query.BindParamBit(r.m_AssignUniqueTicketID);
    query.BindParam(r.m_AssignToTicketCategory);
    query.BindParamBit(r.m_AlertEnable);
    query.BindParamBit(r.m_AlertIncludeSubject);
    query.BindParam(r.m_AlertToAgentID);
    query.BindParam(r.m_AlertText);
    query.BindParamBit(r.m_ToOrFrom);
    query.BindParamBit(r.m_ConsiderAllOwned);
    query.BindParamBit(r.m_DoProcessingRules);
    query.BindParam(lastOwner);
    query.BindParam(r.m_MatchMethod);
    query.BindParamBit(r.m_AutoReplyInTicket);
    query.BindParamBit(r.m_AllowRemoteReply);
    query.BindParam(id);
    if (query.Execute(
            "UPDATE RoutingRules SET RuleDescrip=?,IsEnabled=?,AutoReplyEnable=?,ForwardEnable=?,"
            "AssignToTicketBoxAlg=?,AssignToAgentAlg=?,DeleteImmediatelyEnable=?,PriorityID=?,"
            "MessageSourceTypeID=?,AssignToAgent=?,AssignToTicketBox=?,AssignUniqueTicketID=?, "
            "AssignToTicketCategory=?,AlertEnable=?,AlertIncludeSubject=?,AlertToAgentID=?,"
            "AlertText=?,ToOrFrom=?,ConsiderAllOwned=?,DoProcessingRules=?,LastOwnerID=?,"
            "MatchMethod=?,AutoReplyInTicket=?,AllowRemoteReply=? WHERE RoutingRuleID=?") == 100)
        rules::FailGeneric(__FILE__, __LINE__);

    if (r.m_DeleteImmediatelyEnable) {
        query.Initialize(1, 0);
        query.BindParamTinyInt(r.m_DeleteImmediately);
        query.BindParam(id);
        if (query.Execute("UPDATE RoutingRules SET DeleteImmediately=? WHERE RoutingRuleID=?") ==
            100)
            rules::FailGeneric(__FILE__, __LINE__);
    }
    if (r.m_AutoReplyEnable) {
        query.Initialize(1, 0);
        query.BindParam(r.m_AutoReplyWithStdResponse);
        query.BindParamBit(r.m_AutoReplyQuoteMsg);
        query.BindParamBit(r.m_AutoReplyCloseTicket);
        query.BindParam(r.m_AutoReplyFrom);
        query.BindParamBit(r.m_AutoReplyInTicket);
        query.BindParamBit(r.m_AllowRemoteReply);
        query.BindParam(id);
        if (query.Execute("UPDATE RoutingRules SET AutoReplyWithStdResponse=?,AutoReplyQuoteMsg=?,"
                          "AutoReplyCloseTicket=?,AutoReplyFrom=?,AutoReplyInTicket=?,"
                          "AllowRemoteReply=? WHERE RoutingRuleID=?") == 100)
            rules::FailGeneric(__FILE__, __LINE__);
    }

    SaveAddresses(query, kMatchTo, m_ruleId, m_matchTo);
    for (const char* sql : {"DELETE FROM AgentRouting WHERE RoutingRuleID=?",
                            "DELETE FROM TicketBoxRouting WHERE RoutingRuleID=?"}) {
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(sql);
    }
    InsertRouting(query, m_ruleId, m_agents, m_ticketBoxes);
    SaveAddresses(query, kMatchFrom, m_ruleId, m_matchFrom);

    if (r.m_ForwardEnable) {
        query.Initialize(1, 0);
        query.BindParam(r.m_ForwardFromAgent);
        query.BindParamBit(r.m_ForwardFromContact);
        query.BindParamBit(r.m_ForwardInTicket);
        query.BindParam(r.m_ForwardFromEmail);
        query.BindParam(r.m_ForwardFromName);
        query.BindParam(id);
        if (query.Execute("UPDATE RoutingRules SET ForwardFromAgent=?,ForwardFromContact=?,"
                          "ForwardInTicket=?,ForwardFromEmail=?,ForwardFromName=? WHERE "
                          "RoutingRuleID=?") == 100)
            rules::FailGeneric(__FILE__, __LINE__);
        SaveAddresses(query, kForwardTo, m_ruleId, m_forwardTo);
        SaveAddresses(query, kForwardCc, m_ruleId, m_forwardCc);
    }

    int dbMaxId = 0;
    m_request->GetXMLFormInt("DBMatchTextMaxID", dbMaxId, false);
    rules::SaveMatchTexts(query, rules::MatchTable::Routing, m_ruleId, m_matchTexts, dbMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}
