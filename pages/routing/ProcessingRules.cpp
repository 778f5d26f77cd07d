// The processing-rule pages: the sortable rule list with delete and reorder, and the editor of
// one rule with its match texts.
#include "pages/routing/ProcessingRules.h"

#include <iterator>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr rules::RuleTable kRuleTable{"ProcessingRules", "ProcessingRuleID"};
constexpr int kProcessingRulesChanged = 7;

const char* const kSortColumns[] = {"OrderIndex", "RuleDescrip", "IsEnabled", "HitCount"};

}  // namespace

int CProcessingRules::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = rules::ReadRuleTarget(*m_request);
    m_ruleId = target.id;
    const std::string& action = target.action;

    if (m_request->PageName() == "processingrule") {
        if (action == "insert") {
            InsertRule();
        } else if (action == "update") {
            if (m_ruleId == 0) rules::FailGeneric(__FILE__, __LINE__);
            UpdateRule();
        } else {
            ShowRule(entry, action);
        }
        return 0;
    }
    if (action == "delete") {
        if (m_ruleId == 0) rules::FailGeneric(__FILE__, __LINE__);
        DeleteRule();
    } else if (action == "reorder") {
        CODBCQuery& query = *m_request->m_statement;
        CDbTransaction transaction(query);
        rules::Reorder(*m_request, query, kRuleTable);
        transaction.Commit();
        // The cached rule list is ordered by OrderIndex, so it is refreshed as after any change.
        NotifyAndInvalidate();
    } else if (action == "sort") {
        rules::ReadSortParams(*m_request, m_sortBy, m_sortAscending);
    }
    ListRules();
    return 0;
}

void CProcessingRules::NotifyAndInvalidate() {
    m_request->m_engine.NotifyConfigChange(kProcessingRulesChanged);
    InvalidateProcessingRules(false);
}

void CProcessingRules::ShowRule(PageEntry_t& entry, const std::string& action) {
    CODBCQuery& query = *m_request->m_statement;
    if (action == "resetHitCount") {
        const int32_t id = m_ruleId;
        query.Initialize(1, 0);
        query.BindParam(id);
        if (query.Execute("UPDATE ProcessingRules Set HitCount=0 WHERE ProcessingRuleID=?") == 100)
            rules::FailGeneric(__FILE__, __LINE__);
    }
    m_rule = TProcessingRules{};
    m_rule.m_IsEnabled = 1;
    if (m_ruleId == 0) {
        entry.title = "New Processing Rule";
    } else {
        m_rule.m_ProcessingRuleID = m_ruleId;
        if (m_rule.Query(query) != 0) rules::FailGeneric(__FILE__, __LINE__);
        m_matchTexts =
            rules::LoadMatchTexts(query, rules::MatchTable::Processing, m_ruleId, m_matchTextMaxId);
        m_dbMatchTextMaxId = m_matchTextMaxId;
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("ProcessingRule", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    doc.SetAttribute(e, "ID", m_ruleId);
    doc.SetAttribute(e, "RuleDescrip", m_rule.m_RuleDescrip);
    doc.SetAttribute(e, "IsEnabled", m_rule.m_IsEnabled);
    doc.SetAttribute(e, "PrePost", m_rule.m_PrePost);
    doc.SetAttribute(e, "ActionType", m_rule.m_ActionType);
    doc.SetAttribute(e, "ActionID", m_rule.m_ActionID);
    doc.SetAttribute(e, "HitCount", m_rule.m_HitCount);
    doc.SetAttribute(e, "OrderIndex", m_rule.m_OrderIndex);
    doc.SetAttribute(e, "DBMatchTextMaxID", m_dbMatchTextMaxId);
    doc.SetAttribute(e, "MatchTextMaxID", m_matchTextMaxId);
    rules::WriteMatchTexts(doc, m_matchTexts);
    doc.LeaveElement();
    ListMatchLocations();
    rules::ListTicketCategoryNames(query, doc);
}

void CProcessingRules::ReadForm() {
    const CISAPIData& form = *m_request;
    std::string description;
    form.GetXMLFormString("RuleDescrip", description, false);
    if (description.empty())
        ORV_THROW(1541, "Please specify a description for the processing rule", 0, "RuleDescrip");
    m_rule = TProcessingRules{};
    rules::CopyCut(description, m_rule.m_RuleDescrip, sizeof m_rule.m_RuleDescrip - 1);
    unsigned char byte = 0;
    form.GetXMLFormByte("RuleEnabled", byte, false);
    m_rule.m_IsEnabled = rules::Bit(byte);
    form.GetXMLFormByte("PrePost", byte, false);
    m_rule.m_PrePost = rules::Bit(byte);
    int value = 0;
    form.GetXMLFormInt("ActionType", value, false);
    m_rule.m_ActionType = value;
    form.GetXMLFormInt("ActionID", value, false);
    m_rule.m_ActionID = value;
    form.GetXMLFormInt("DBMatchTextMaxID", m_dbMatchTextMaxId, false);
    form.GetXMLFormInt("MatchTextMaxID", m_matchTextMaxId, false);
    m_matchTexts = rules::ReadMatchTexts(form, m_matchTextMaxId);
}

void CProcessingRules::InsertRule() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    CDbTransaction transaction(query);
    int32_t maxOrder = 0;
    SQLLEN maxLen = 0;
    query.Initialize(1, 0);
    query.BindCol(maxOrder, &maxLen);
    query.Execute("SELECT MAX(OrderIndex) FROM ProcessingRules");
    if (query.Fetch() != 0 || maxLen == SQL_NULL_DATA) maxOrder = 0;
    m_rule.m_OrderIndex = maxOrder + 1;
    m_rule.m_HitCount = 0;
    m_ruleId = m_rule.Insert(query);
    rules::InsertMatchTexts(query, rules::MatchTable::Processing, m_ruleId, m_matchTexts);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::UpdateRule() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(query);
    const int32_t id = m_ruleId;
    query.Initialize(1, 0);
    query.BindParam(m_rule.m_RuleDescrip);
    query.BindParamBit(m_rule.m_IsEnabled);
    query.BindParamBit(m_rule.m_PrePost);
    query.BindParam(m_rule.m_ActionType);
    query.BindParam(m_rule.m_ActionID);
    query.BindParam(id);
    if (query.Execute("UPDATE ProcessingRules SET RuleDescrip=?,IsEnabled=?,PrePost=?,"
                      "ActionType=?,ActionID=? WHERE ProcessingRuleID=?") == 100)
        rules::FailGeneric(__FILE__, __LINE__);
    int dbMaxId = 0;
    m_request->GetXMLFormInt("DBMatchTextMaxID", dbMaxId, false);
    rules::SaveMatchTexts(query, rules::MatchTable::Processing, m_ruleId, m_matchTexts, dbMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::DeleteRule() {
    CODBCQuery& query = *m_request->m_statement;
    // The rule, its match texts and the renumbering go together or not at all.
    CDbTransaction transaction(query);
    const int32_t id = m_ruleId;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.Execute("DELETE FROM MatchTextP WHERE ProcessingRuleID = ?");
    TProcessingRules rule;
    rule.m_ProcessingRuleID = m_ruleId;
    if (rule.Delete(query) == 0) rules::FailGeneric(__FILE__, __LINE__);
    rules::Renumber(query, kRuleTable);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::ListRules() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t id = 0, hits = 0, order = 0;
    unsigned char enabled = 0, prePost = 0;
    char description[126] = {};
    SQLLEN len = 0, descriptionLen = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &len);
    query.BindCol(hits, &len);
    query.BindCol(description, sizeof description, &descriptionLen);
    query.BindColBit(enabled, &len);
    query.BindCol(order, &len);
    query.BindColBit(prePost, &len);
    const std::string sql =
        "SELECT ProcessingRuleID,HitCount,RuleDescrip,IsEnabled,OrderIndex,PrePost FROM "
        "ProcessingRules ORDER BY " +
        rules::OrderByText(kSortColumns, std::size(kSortColumns), m_sortBy, m_sortAscending);
    query.Execute(sql.c_str());

    CXMLDocument& doc = PageDoc();
    while (query.Fetch() == 0) {
        RecTrimCutText(description, descriptionLen, sizeof description - 1);
        doc.AddElement("ProcessingRule", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", id);
        doc.SetAttribute(e, "HitCount", hits);
        doc.SetAttribute(e, "RuleDescrip", descriptionLen == SQL_NULL_DATA ? "" : description);
        doc.SetAttribute(e, "OrderIndex", order + 1);
        doc.SetAttribute(e, "IsEnabled", enabled);
        doc.SetAttribute(e, "PrePost", prePost);
    }
    doc.AddElement("ProcessingRules", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "SortBy", m_sortBy);
    doc.SetAttribute(doc.GetChild(), "SortAscending", m_sortAscending);
}
