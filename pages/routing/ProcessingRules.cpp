// The processing-rule pages: the sortable rule list with delete and reorder, and the editor of
// one rule with its match texts.
#include "pages/routing/ProcessingRules.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/FormReader.h"
#include "pages/routing/ProcessingRules.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kProcessingRulesChanged = 7;

const CColumnList kSortColumns{"OrderIndex", "RuleDescrip", "IsEnabled", "HitCount"};
const CStatement<ListRow()> kList{
    "ProcessingRules.List",
    "SELECT ProcessingRuleID,HitCount,RuleDescrip,IsEnabled,OrderIndex,PrePost FROM "
    "ProcessingRules ORDER BY {sort} {dir}",
    rules::SortSample(kSortColumns)};

const CStatement<CProcessingRules::Rule(int32_t)> kRule{
    "ProcessingRules.Rule",
    "SELECT RuleDescrip,IsEnabled,PrePost,ActionType,ActionID,OrderIndex,HitCount FROM "
    "ProcessingRules WHERE ProcessingRuleID=?"};
const rules::RuleStatements kStatements{{kOrdered, kSetOrder}, kResetHits, kDeleteTexts, kDelete};

struct RuleForm {
    unsigned char enabled = 0;
    unsigned char prePost = 0;
    int actionType = 0;
    int actionId = 0;
    int dbMatchTextMaxId = 0;
    int matchTextMaxId = 0;
};
struct DescriptionForm {
    std::string description;
};
// Read first: an empty description is refused before any other field is looked at.
const CFormFields<DescriptionForm> kDescriptionForm{
    {"RuleDescrip", FormSource::Xml, &DescriptionForm::description, kRequired, CutTo(125)},
};
const CFormFields<RuleForm> kRuleForm{
    {"RuleEnabled", FormSource::Xml, &RuleForm::enabled, kRequired},
    {"PrePost", FormSource::Xml, &RuleForm::prePost, kRequired},
    {"ActionType", FormSource::Xml, &RuleForm::actionType, kRequired},
    {"ActionID", FormSource::Xml, &RuleForm::actionId, kRequired},
    {"DBMatchTextMaxID", FormSource::Xml, &RuleForm::dbMatchTextMaxId, kRequired},
    {"MatchTextMaxID", FormSource::Xml, &RuleForm::matchTextMaxId, kRequired},
};

}  // namespace

CProcessingRules::CProcessingRules(CISAPIData* request)
    : CRulePage(request, "processingrule", kStatements) {}

void CProcessingRules::NotifyAndInvalidate() {
    m_request->m_engine.NotifyConfigChange(kProcessingRulesChanged);
    InvalidateProcessingRules(false);
}

void CProcessingRules::Show() {
    m_rule = Rule{};
    if (m_id == 0) {
        m_entry->title = "New Processing Rule";
    } else {
        const std::optional<Rule> stored = kRule.One(Db(), m_id);
        if (!stored) rules::FailGeneric(__FILE__, __LINE__);
        m_rule = *stored;
        m_matchTexts =
            rules::LoadMatchTexts(Db(), rules::MatchTable::Processing, m_id, m_matchTextMaxId);
        m_dbMatchTextMaxId = m_matchTextMaxId;
    }

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope rule(doc, "ProcessingRule");
        rule.Attr("ID", m_id)
            .Attr("RuleDescrip", m_rule.description)
            .Attr("IsEnabled", m_rule.isEnabled)
            .Attr("PrePost", m_rule.prePost)
            .Attr("ActionType", m_rule.actionType)
            .Attr("ActionID", m_rule.actionId)
            .Attr("HitCount", m_rule.hitCount)
            .Attr("OrderIndex", m_rule.orderIndex)
            .Attr("DBMatchTextMaxID", m_dbMatchTextMaxId)
            .Attr("MatchTextMaxID", m_matchTextMaxId);
        rules::WriteMatchTexts(doc, m_matchTexts);
    }
    ListMatchLocations();
    rules::ListTicketCategoryNames(Db(), doc);
}

void CProcessingRules::ReadForm() {
    std::string description = kDescriptionForm.Read(*m_request).description;
    if (description.empty())
        ORV_THROW(1541, "Please specify a description for the processing rule", 0, "RuleDescrip");
    const RuleForm form = kRuleForm.Read(*m_request);
    m_rule = Rule{};
    m_rule.description = std::move(description);
    m_rule.isEnabled = form.enabled != 0;
    m_rule.prePost = form.prePost != 0;
    m_rule.actionType = form.actionType;
    m_rule.actionId = form.actionId;
    m_dbMatchTextMaxId = form.dbMatchTextMaxId;
    m_matchTextMaxId = form.matchTextMaxId;
    m_matchTexts = rules::ReadMatchTexts(*m_request, m_matchTextMaxId);
}

void CProcessingRules::Insert() {
    ReadForm();
    CDbTransaction transaction(Db());
    m_rule.orderIndex = kMaxOrder.One(Db()).value_or(0) + 1;
    m_rule.hitCount = 0;
    kInsert.Run(Db(), m_rule.description, m_rule.isEnabled, m_rule.prePost, m_rule.actionType,
                m_rule.actionId, m_rule.orderIndex, m_rule.hitCount);
    m_id = LastInsertId(Db());
    rules::InsertMatchTexts(Db(), rules::MatchTable::Processing, m_id, m_matchTexts);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::Update() {
    if (m_id == 0) rules::FailGeneric(__FILE__, __LINE__);
    ReadForm();
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(Db());
    if (kUpdate.Run(Db(), m_rule.description, m_rule.isEnabled, m_rule.prePost, m_rule.actionType,
                    m_rule.actionId, m_id) == 0)
        rules::FailGeneric(__FILE__, __LINE__);
    rules::SaveMatchTexts(Db(), rules::MatchTable::Processing, m_id, m_matchTexts,
                          m_dbMatchTextMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::List() {
    CXMLDocument& doc = PageDoc();
    for (const ListRow& row :
         kList.All(Db(), rules::SortSlots(kSortColumns, m_sortBy, m_sortAscending)))
        CXMLChild(doc, "ProcessingRule")
            .Attr("ID", row.id)
            .Attr("HitCount", row.hits)
            .Attr("RuleDescrip", row.description)
            .Attr("OrderIndex", row.order + 1)
            .Attr("IsEnabled", row.enabled)
            .Attr("PrePost", row.prePost);
    CXMLChild(doc, "ProcessingRules")
        .Attr("SortBy", m_sortBy)
        .Attr("SortAscending", m_sortAscending);
}
