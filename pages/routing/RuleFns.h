// What the routing-rule and processing-rule pages share: the request's rule id and action, the
// list's sort order, renumbering and reordering of an ordered rule table, and a rule's match
// texts (posted form, stored rows, saving and their XML).
#pragma once

#include <string>
#include <vector>

#include "db/Statement.h"
#include "pages/framework/AdminRequest.h"

class CISAPIData;
class CODBCConn;
class CXMLDocument;

namespace rules {

// The rule id and action as every administration page reads them, with the URL's "Action"
// as a last resort.
AdminTarget_t ReadRuleTarget(const CISAPIData& request);

// The slots "{sort}" (a listed column) and "{dir}" (ASC or DESC) of a rule list; an index outside
// the list sorts by the first column ascending.
CSqlBuilder SortSlots(const CColumnList& columns, int sortBy, int sortAscending);
// A sample fill of those slots, for declaring a list statement.
CSqlBuilder SortSample(const CColumnList& columns);
// The optional URL integers "SortBy" and "SortAscending"; a missing one keeps its value.
void ReadSortParams(const CISAPIData& request, int& sortBy, int& sortAscending);

// An ordered rule table: its rule ids in order, and setting one rule's index (index, rule).
struct RuleTable {
    const CStatement<int32_t()>& ordered;
    const CStatement<void(int32_t, int32_t)>& setOrder;
};
// Numbers the rules 0, 1, 2, ... in their current order.
void Renumber(CODBCConn& db, const RuleTable& table);
// Gives the rule posted in XML-form field "ruleorder<i>" the index i, for i = 0, 1, ... while
// the field is present; rules not named keep their index.
void Reorder(const CISAPIData& request, CODBCConn& db, const RuleTable& table);

// One match text: its id (posted or stored), text, location code and regex flag.
struct MatchTextRow {
    int id = 0;
    std::string text;
    unsigned char location = 0;
    unsigned char isRegEx = 0;
};

enum class MatchTable { Routing, Processing };

// "MatchTextCollection" (a strict id list) and its "MatchText%d", "MatchLocation%d", "IsRegEX%d"
// fields (all required); maxId grows to the largest posted id + 1.
std::vector<MatchTextRow> ReadMatchTexts(const CISAPIData& request, int& maxId);
// The rule's stored rows; maxId becomes the largest id + 1 (0 with none).
std::vector<MatchTextRow> LoadMatchTexts(CODBCConn& db, MatchTable table, int ruleId, int& maxId);
// Inserts every row for the rule (posted ids are not kept).
void InsertMatchTexts(CODBCConn& db, MatchTable table, int ruleId,
                      const std::vector<MatchTextRow>& rows);
// Deletes stored rows whose ids were not posted, updates posted rows whose id is stored and
// below dbMaxId, inserts the rest.
void SaveMatchTexts(CODBCConn& db, MatchTable table, int ruleId,
                    const std::vector<MatchTextRow>& posted, int dbMaxId);
// One "MatchText" child of the current element per row, its text as CDATA where possible.
void WriteMatchTexts(CXMLDocument& doc, const std::vector<MatchTextRow>& rows);

// The generic failure (kErrInvalid) of a rule that is missing or was not changed.
[[noreturn]] void FailGeneric();

}  // namespace rules
