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
#include "pages/routing/RuleFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Lists the processing rules in a chosen order and shows and saves one rule with its match texts.
// Show sends two match-text maxima to the editor and the form posts them back: one limits how many
// texts are read, the other tells the save how far the stored ones went. A rule and its texts are
// written in one transaction, and the engine is notified after the commit. The statements for
// delete, reorder and hit-count reset are handed to the base class.
constexpr int kProcessingRulesChanged = 7;

const CColumnList kSortColumns{"OrderIndex", "RuleDescrip", "IsEnabled", "HitCount"};

const rules::RuleStatements kStatements{{kOrdered, kSetOrder}, kResetHits, kDeleteTexts, kDelete};

// A rule as the editor shows or posts it, with its match texts.
struct EditedRule {
    Rule rule;
    std::vector<rules::MatchTextRow> matchTexts;
    // The highest match-text number in the database when the page was built, while matchTextMaxId
    // is the highest in the form. Show sends them equal, say 4 and 4; for a form that posts 4 and
    // 5, texts are read up to 5 and SaveMatchTexts is told 4.
    int dbMatchTextMaxId = 0;
    int matchTextMaxId = 0;
};

EditedRule ReadPosted(const CISAPIData& request) {
    // Read ahead of the other fields, so an empty description gets its own message before they are
    // looked at.
    std::string description = kDescriptionField.Read(request).text;
    if (description.empty())
        ORV_THROW(kErrRequiredValue, "Please specify a description for the processing rule", 0,
                  "RuleDescrip");
    const RuleForm form = kRuleForm.Read(request);
    EditedRule posted;
    posted.rule.description = std::move(description);
    posted.rule.isEnabled = form.enabled != 0;
    posted.rule.prePost = form.prePost != 0;
    posted.rule.actionType = form.actionType;
    posted.rule.actionId = form.actionId;
    posted.dbMatchTextMaxId = form.dbMatchTextMaxId;
    posted.matchTextMaxId = form.matchTextMaxId;
    posted.matchTexts = rules::ReadMatchTexts(request, posted.matchTextMaxId);
    return posted;
}

}  // namespace

CProcessingRules::CProcessingRules(CISAPIData* request) : CRulePage(request, kStatements) {}

void CProcessingRules::NotifyAndInvalidate() {
    m_request->m_engine.NotifyConfigChange(kProcessingRulesChanged);
    InvalidateProcessingRules(false);
}

void CProcessingRules::Show() {
    EditedRule shown;
    if (m_id == 0) {
        m_entry->title = "New Processing Rule";
    } else {
        const std::optional<Rule> stored = kRule.One(Db(), m_id);
        if (!stored) rules::FailGeneric();
        shown.rule = *stored;
        shown.matchTexts =
            rules::LoadMatchTexts(Db(), rules::MatchTable::Processing, m_id, shown.matchTextMaxId);
        // LoadMatchTexts has just filled matchTextMaxId, so the copy must come after it.
        shown.dbMatchTextMaxId = shown.matchTextMaxId;
    }

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope rule(doc, "ProcessingRule");
        rule.Attr("ID", m_id)
            .Attrs(shown.rule)
            .Attr("DBMatchTextMaxID", shown.dbMatchTextMaxId)
            .Attr("MatchTextMaxID", shown.matchTextMaxId);
        rules::WriteMatchTexts(doc, shown.matchTexts);
    }
    ListMatchLocations();
    ListAllTicketCategories(doc);
}

void CProcessingRules::Insert() {
    // Read before the transaction starts, so a bad form fails without opening one.
    EditedRule posted = ReadPosted(*m_request);
    Rule& rule = posted.rule;
    CDbTransaction transaction(Db());
    // A new rule goes last: after a highest index of 7 it gets 8, and the first rule of all gets
    // 1.
    rule.orderIndex = kMaxOrder.One(Db()).value_or(0) + 1;
    rule.hitCount = 0;
    kInsert.Execute(Db(), rule.description, rule.isEnabled, rule.prePost, rule.actionType,
                    rule.actionId, rule.orderIndex, rule.hitCount);
    // The match texts refer to the rule by this id, so it is fetched before they are inserted.
    m_id = LastInsertId(Db());
    rules::InsertMatchTexts(Db(), rules::MatchTable::Processing, m_id, posted.matchTexts);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::Update() {
    if (m_id == 0) rules::FailGeneric();
    const EditedRule posted = ReadPosted(*m_request);
    const Rule& rule = posted.rule;
    // A save is all or nothing: a failure part way leaves the stored rule as it was.
    CDbTransaction transaction(Db());
    // Order index and hit count are not among the values, so editing a rule keeps its place and
    // its count.
    if (kUpdate.Execute(Db(), rule.description, rule.isEnabled, rule.prePost, rule.actionType,
                        rule.actionId, m_id) == 0)
        rules::FailGeneric();
    rules::SaveMatchTexts(Db(), rules::MatchTable::Processing, m_id, posted.matchTexts,
                          posted.dbMatchTextMaxId);
    transaction.Commit();
    NotifyAndInvalidate();
}

void CProcessingRules::List() {
    CXMLDocument& doc = PageDoc();
    // The sort choice reaches the query as parameters built from kSortColumns and the direction.
    for (const ListRow& row :
         kList.All(Db(), rules::SortSlots(kSortColumns, m_sortBy, m_sortAscending)))
        CXMLChild(doc, "ProcessingRule").Attrs(row);
    // Returns the sort in force with the rows, so the page can tell how they are ordered.
    CXMLChild(doc, "ProcessingRules")
        .Attr("SortBy", m_sortBy)
        .Attr("SortAscending", m_sortAscending);
}
