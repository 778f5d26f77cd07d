// The routing-rule pages: dispatch over the three page keys, the rule list with its sort,
// delete and reorder actions, the unmatched-mail options and the display of one rule. Saving a
// rule is in RoutingRuleSave.cpp.
#include "pages/routing/RoutingRules.h"

#include <iterator>
#include <map>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr rules::RuleTable kRuleTable{"RoutingRules", "RoutingRuleID"};

const char* const kSortColumns[] = {"OrderIndex",
                                    "RuleDescrip",
                                    "IsEnabled",
                                    "MessageSourceTypeID",
                                    "AssignToTicketBox",
                                    "AssignToAgent",
                                    "AssignToTicketCategory",
                                    "HitCount"};

// The unmatched-mail settings: server parameter, form field and attribute, in the order the
// options document shows them.
struct OptionField {
    int parameter;
    const char* field;
    const char* attribute;
};
const OptionField kOptionFields[] = {
    {33, "AssignTicketBox", "AssignTicketBox"},
    {32, "AssignOwnership", "AssignOwnership"},
    {37, "AssignToAgentId", "AssignToAgentID"},
    {38, "AssignToTicketBoxId", "AssignToTicketBoxID"},
    {46, "AssignToTicketCategoryId", "AssignToTicketCategory"},
    {91, "CreateNewTicket", "CreateNewTicket"},
    {92, "MatchMethod", "MatchMethod"},
};
// The order the options are saved in.
const int kOptionSaveOrder[] = {33, 32, 38, 37, 46, 91, 92};

// Reads the address rows of one child table of the rule, in key order.
std::vector<CRoutingRules::Address> LoadAddresses(CODBCQuery& query, const char* sql, int ruleId) {
    const int32_t ruleParam = ruleId;
    int32_t id = 0;
    char address[256] = {};
    SQLLEN idLen = 0, addressLen = 0;
    query.Initialize(1, 0);
    query.BindParam(ruleParam);
    query.BindCol(id, &idLen);
    query.BindCol(address, sizeof address, &addressLen);
    query.Execute(sql);
    std::vector<CRoutingRules::Address> rows;
    while (query.Fetch() == 0)
        rows.push_back({id, addressLen == SQL_NULL_DATA ? std::string() : std::string(address)});
    return rows;
}

void WriteAddresses(CXMLDocument& doc, const char* element,
                    const std::vector<CRoutingRules::Address>& rows) {
    for (const CRoutingRules::Address& row : rows) {
        doc.AddElement(element, nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "EmailAddress", row.address);
    }
}

}  // namespace

int CRoutingRules::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = rules::ReadRuleTarget(*m_request);
    m_ruleId = target.id;
    const std::string& action = target.action;
    const std::string& page = m_request->PageName();

    if (page == "rroptions") {
        Options(action);
    } else if (page == "routingrule") {
        if (action == "insert")
            InsertRule();
        else if (action == "update")
            UpdateRule();
        else
            ShowRule(entry, action);
    } else {
        if (action == "delete")
            DeleteRule();
        else if (action == "reorder")
            ReorderRules();
        else if (action == "sort")
            rules::ReadSortParams(*m_request, m_sortBy, m_sortAscending);
        ListRules();
    }
    return 0;
}

void CRoutingRules::SetDefaults() {
    m_rule = TRoutingRules{};
    m_rule.m_IsEnabled = 1;
    m_rule.m_AutoReplyQuoteMsg = 1;
    m_rule.m_ForwardFromContact = 1;
    m_rule.m_AssignToAgentAlg = 4;
    m_rule.m_AssignToTicketBoxAlg = 1;
    m_rule.m_ForwardInTicket = 1;
    m_rule.m_AutoReplyInTicket = 1;
}

void CRoutingRules::NotifyAndInvalidate() {
    m_request->m_engine.NotifyConfigChange(0);
    InvalidateRoutingRules(false);
}

void CRoutingRules::ShowRule(PageEntry_t& entry, const std::string& action) {
    CODBCQuery& query = *m_request->m_statement;
    if (action == "resetHitCount") {
        const int32_t id = m_ruleId;
        query.Initialize(1, 0);
        query.BindParam(id);
        if (query.Execute("UPDATE RoutingRules Set HitCount=0 WHERE RoutingRuleID=?") == 100)
            rules::FailGeneric(__FILE__, __LINE__);
    }
    SetDefaults();
    if (m_ruleId == 0)
        entry.title = "New Routing Rule";
    else
        LoadRule();
    WriteRule();
}

void CRoutingRules::LoadRule() {
    CODBCQuery& query = *m_request->m_statement;
    m_rule.m_RoutingRuleID = m_ruleId;
    if (m_rule.Query(query) != 0) rules::FailGeneric(__FILE__, __LINE__);

    m_matchTo = LoadAddresses(query,
                              "SELECT MatchID,EmailAddress FROM MatchToAddresses WHERE "
                              "RoutingRuleID=? ORDER BY MatchID",
                              m_ruleId);
    {
        const int32_t ruleParam = m_ruleId;
        int32_t id = 0, agent = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(ruleParam);
        query.BindCol(id, &len);
        query.BindCol(agent, &len);
        query.Execute(
            "SELECT AgentRoutingID,AgentID FROM AgentRouting WHERE RoutingRuleID=? ORDER BY "
            "AgentRoutingID");
        while (query.Fetch() == 0) m_agents.push_back(agent);
    }
    {
        const int32_t ruleParam = m_ruleId;
        int32_t id = 0, box = 0, percentage = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(ruleParam);
        query.BindCol(id, &len);
        query.BindCol(box, &len);
        query.BindCol(percentage, &len);
        query.Execute(
            "SELECT TicketBoxRoutingID,TicketBoxID,Percentage FROM TicketBoxRouting WHERE "
            "RoutingRuleID=? ORDER BY TicketBoxRoutingID");
        while (query.Fetch() == 0) m_ticketBoxes.emplace_back(box, percentage);
    }
    m_matchFrom = LoadAddresses(query,
                                "SELECT MatchID,EmailAddress FROM MatchFromAddresses WHERE "
                                "RoutingRuleID=? ORDER BY MatchID",
                                m_ruleId);
    m_matchTexts =
        rules::LoadMatchTexts(query, rules::MatchTable::Routing, m_ruleId, m_matchTextMaxId);
    m_dbMatchTextMaxId = m_matchTextMaxId;
    m_forwardTo = LoadAddresses(query,
                                "SELECT AddressID,EmailAddress FROM ForwardToAddresses WHERE "
                                "RoutingRuleID=? ORDER BY AddressID",
                                m_ruleId);
    m_forwardCc = LoadAddresses(query,
                                "SELECT AddressID,EmailAddress FROM ForwardCCAddresses WHERE "
                                "RoutingRuleID=? ORDER BY AddressID",
                                m_ruleId);

    if (m_rule.m_AutoReplyWithStdResponse != 0) {
        const int32_t responseId = m_rule.m_AutoReplyWithStdResponse;
        char subject[101] = {};
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(responseId);
        query.BindCol(subject, sizeof subject, &len);
        query.Execute("SELECT Subject FROM StandardResponses WHERE StandardResponseID=?");
        if (query.Fetch() == 0 && len != SQL_NULL_DATA) m_stdResponseName = subject;
    }
}

void CRoutingRules::WriteRule() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("RoutingRule", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    const TRoutingRules& r = m_rule;
    doc.SetAttribute(e, "ID", m_ruleId);
    doc.SetAttribute(e, "RuleDescrip", r.m_RuleDescrip);
    doc.SetAttribute(e, "IsEnabled", r.m_IsEnabled);
    doc.SetAttribute(e, "AutoReplyEnable", r.m_AutoReplyEnable);
    doc.SetAttribute(e, "AutoReplyWithStdResponseID", r.m_AutoReplyWithStdResponse);
    doc.SetAttribute(e, "AlertEnable", r.m_AlertEnable);
    doc.SetAttribute(e, "AlertIncludeSubject", r.m_AlertIncludeSubject);
    // A negative recipient is the negated id of a group.
    if (r.m_AlertToAgentID < 0)
        doc.SetAttribute(e, "AlertToGroupID", -r.m_AlertToAgentID);
    else
        doc.SetAttribute(e, "AlertToAgentID", r.m_AlertToAgentID);
    doc.SetAttribute(e, "AlertText", r.m_AlertText);
    doc.SetAttribute(e, "ForwardEnable", r.m_ForwardEnable);
    doc.SetAttribute(e, "ForwardFromEmail", r.m_ForwardFromEmail);
    doc.SetAttribute(e, "ForwardFromName", r.m_ForwardFromName);
    doc.SetAttribute(e, "ForwardInTicket", r.m_ForwardInTicket);
    doc.SetAttribute(e, "ForwardFromID", r.m_ForwardFromContact ? 0 : r.m_ForwardFromAgent);
    doc.SetAttribute(e, "AssignToAgentID", r.m_AssignToAgent);
    doc.SetAttribute(e, "DeleteImmediately", r.m_DeleteImmediately);
    doc.SetAttribute(e, "DeleteImmediatelyEnable", r.m_DeleteImmediatelyEnable);
    doc.SetAttribute(e, "AssignToTicketBoxID", r.m_AssignToTicketBox);
    doc.SetAttribute(e, "AssignToTicketCategoryID", r.m_AssignToTicketCategory);
    doc.SetAttribute(e, "MessageSourceTypeID", r.m_MessageSourceTypeID);
    doc.SetAttribute(e, "PriorityID", r.m_PriorityID);
    doc.SetAttribute(e, "AutoReplyQuoteMsg", r.m_AutoReplyQuoteMsg);
    doc.SetAttribute(e, "AutoReplyInTicket", r.m_AutoReplyInTicket);
    doc.SetAttribute(e, "AllowRemoteReply", r.m_AllowRemoteReply);
    doc.SetAttribute(e, "AutoReplyCloseTicket", r.m_AutoReplyCloseTicket);
    doc.SetAttribute(e, "HitCount", r.m_HitCount);
    doc.SetAttribute(e, "OrderIndex", r.m_OrderIndex);
    doc.SetAttribute(e, "DBMatchTextMaxID", m_dbMatchTextMaxId);
    doc.SetAttribute(e, "MatchTextMaxID", m_matchTextMaxId);
    doc.SetAttribute(e, "AssignToTicketCategory", r.m_AssignToTicketCategory);
    doc.SetAttribute(e, "ToOrFrom", r.m_ToOrFrom);
    doc.SetAttribute(e, "ConsiderAllOwned", r.m_ConsiderAllOwned);
    doc.SetAttribute(e, "DoProcessingRules", r.m_DoProcessingRules);
    CORVString responseName(m_stdResponseName);
    responseName.EscapeJavaScript(true);
    doc.SetAttribute(e, "AutoReplyStdResponseName", responseName.c_str());
    doc.SetAttribute(e, "AutoReplyEmailAddress", r.m_AutoReplyFrom);
    doc.SetAttribute(e, "AssignOwnership", r.m_AssignToAgentAlg);
    doc.SetAttribute(e, "AssignTicketBox", r.m_AssignToTicketBoxAlg);
    doc.SetAttribute(e, "assignuniqueticketid", r.m_AssignUniqueTicketID);
    // A rule that always opens a new ticket matches no existing ticket, whatever is stored.
    doc.SetAttribute(e, "MatchMethod", r.m_AssignUniqueTicketID ? 2 : r.m_MatchMethod);

    WriteAddresses(doc, "MatchToAddress", m_matchTo);
    WriteAddresses(doc, "MatchFromAddress", m_matchFrom);
    rules::WriteMatchTexts(doc, m_matchTexts);
    for (int agent : m_agents) {
        doc.AddElement("AgentMembers", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "AGID", agent);
    }
    for (const auto& [box, percentage] : m_ticketBoxes) {
        doc.AddElement("TicketBoxMembers", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "TBID", box);
        doc.SetAttribute(doc.GetChild(), "PERC", percentage);
    }
    WriteAddresses(doc, "ForwardToAddress", m_forwardTo);
    WriteAddresses(doc, "ForwardCCAddress", m_forwardCc);
    doc.LeaveElement();

    ListMessageSourceChoices();
    ListTicketPriorities();
    ListDeleteOptions();
    ListAgentNames(0, 0);
    ListMatchLocations();
    ListTicketBoxNames(doc);
    rules::ListTicketCategoryNames(*m_request->m_statement, doc);
    ListGroupNames();
}

void CRoutingRules::ListRules() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t id = 0, hits = 0, order = 0, source = 0, box = 0, priority = 0, category = 0, agent = 0;
    unsigned char enabled = 0, deleteOption = 0;
    char description[126] = {};
    SQLLEN len = 0, descriptionLen = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &len);
    query.BindCol(hits, &len);
    query.BindCol(description, sizeof description, &descriptionLen);
    query.BindColBit(enabled, &len);
    query.BindCol(order, &len);
    query.BindColTinyInt(deleteOption, &len);
    query.BindCol(source, &len);
    query.BindCol(box, &len);
    query.BindCol(priority, &len);
    query.BindCol(category, &len);
    query.BindCol(agent, &len);
    const std::string sql =
        "SELECT RoutingRuleID,HitCount,RuleDescrip,IsEnabled,OrderIndex,DeleteImmediately,"
        "MessageSourceTypeID,AssignToTicketBox,PriorityID,AssignToTicketCategory,AssignToAgent "
        "FROM RoutingRules ORDER BY " +
        rules::OrderByText(kSortColumns, std::size(kSortColumns), m_sortBy, m_sortAscending);
    query.Execute(sql.c_str());

    CXMLDocument& doc = PageDoc();
    while (query.Fetch() == 0) {
        RecTrimCutText(description, descriptionLen, sizeof description - 1);
        doc.AddElement("RoutingRule", nullptr, false, true);
        doc.EnterElement();
        const int e = doc.GetCurrent();
        doc.SetAttribute(e, "ID", id);
        AddTicketBoxNameAttrib("AssignToTicketBox", box);
        AddDeleteOptionAttrib("DeleteImmediately", deleteOption);
        doc.SetAttribute(e, "HitCount", hits);
        AddTicketPriorityAttrib("Priority", priority);
        doc.SetAttribute(e, "RuleDescrip", descriptionLen == SQL_NULL_DATA ? "" : description);
        doc.SetAttribute(e, "OrderIndex", order + 1);
        doc.SetAttribute(e, "IsEnabled", enabled);
        AddMessageSourceChoiceAttrib("MessageSourceType", source);
        AddAgentNameAttrib("AssignToAgent", agent, "");
        AddTicketCategoryAttrib("AssignToTicketCategory", category);
        doc.LeaveElement();
    }

    std::string ticketBoxMethod, ownerMethod;
    GetServerParameter(33, ticketBoxMethod, "");
    GetServerParameter(32, ownerMethod, "");
    doc.AddElement("Options", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "UseMatchTicketBox", ticketBoxMethod);
    doc.SetAttribute(doc.GetChild(), "UseMatchAgentAddress", ownerMethod);
    doc.AddElement("RoutingRules", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "SortBy", m_sortBy);
    doc.SetAttribute(doc.GetChild(), "SortAscending", m_sortAscending);
}

void CRoutingRules::DeleteRule() {
    if (m_ruleId == 0) rules::FailGeneric(__FILE__, __LINE__);
    static const char* const kChildDeletes[] = {
        "DELETE FROM AgentRouting WHERE RoutingRuleID = ?",
        "DELETE FROM TicketBoxRouting WHERE RoutingRuleID = ?",
        "DELETE FROM MatchToAddresses WHERE RoutingRuleID = ?",
        "DELETE FROM MatchFromAddresses WHERE RoutingRuleID = ?",
        "DELETE FROM ForwardToAddresses WHERE RoutingRuleID = ?",
        "DELETE FROM ForwardCCAddresses WHERE RoutingRuleID = ?",
        "DELETE FROM MatchText WHERE RoutingRuleID = ?"};
    CODBCQuery& query = *m_request->m_statement;
    // The rule, its child rows and the renumbering go together or not at all.
    CDbTransaction transaction(query);
    const int32_t id = m_ruleId;
    for (const char* sql : kChildDeletes) {
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(sql);
    }
    TRoutingRules rule;
    rule.m_RoutingRuleID = m_ruleId;
    if (rule.Delete(query) == 0) rules::FailGeneric(__FILE__, __LINE__);
    rules::Renumber(query, kRuleTable);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CRoutingRules::ReorderRules() {
    CODBCQuery& query = *m_request->m_statement;
    CDbTransaction transaction(query);
    rules::Reorder(*m_request, query, kRuleTable);
    transaction.Commit();
    // The cached rule list is ordered by OrderIndex, so it is refreshed as after any change.
    NotifyAndInvalidate();
}

void CRoutingRules::Options(const std::string& action) {
    if (action == "update") {
        // Every field is read before the first write, so a missing one changes nothing.
        std::map<int, std::string> values;
        for (const OptionField& option : kOptionFields) {
            int value = 0;
            if (option.parameter == 91) {
                unsigned char byte = 0;
                m_request->GetXMLFormByte(option.field, byte, false);
                value = byte;
            } else {
                m_request->GetXMLFormInt(option.field, value, false);
            }
            values[option.parameter] = std::to_string(value);
        }
        {
            CDbTransaction transaction(*m_request->m_statement);
            for (int parameter : kOptionSaveOrder) SetServerParameter(parameter, values[parameter]);
            transaction.Commit();
        }
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(0);
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("RoutingRule", nullptr, false, true);
    for (const OptionField& option : kOptionFields) {
        std::string value;
        GetServerParameter(option.parameter, value, "");
        doc.SetAttribute(doc.GetChild(), option.attribute, value);
    }
    ListAgentNames(0, 0);
    ListTicketBoxNames(doc);
    rules::ListTicketCategoryNames(*m_request->m_statement, doc);
}
