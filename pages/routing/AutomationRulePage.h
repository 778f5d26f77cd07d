// The page template behind the administrators' automation rules (age and watermark alerts,
// automatic messages and responses): one list key and one edit key per rule kind, told apart by a
// descriptor that names the kind's row, its form fields, attributes, texts and statements.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "db/Statement.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ListEditPage.h"

class CXMLChild;
// The rows of the rule tables (db/rows/Rows.h, included where the template is defined).
struct AgeAlertsRow;
struct WaterMarkAlertsRow;
struct AutoMessagesRow;
struct AutoResponsesRow;

namespace automation {

// What a kind shares with its family. Alerts (age, watermark) read what they watch and whom they
// tell after their own fields; sends (automatic messages and responses) read whom, when and what
// they send before theirs, and count failed and all sends besides hits.
enum class RuleFamily : unsigned char { Alert, Send };

// A column of the rule's row that a form field is read into; the member's type picks the reader:
// an integer, a byte (bits and flags) or a text no longer than the column (longer is refused,
// not cut).
template <class Row>
using FormColumn =
    std::variant<int32_t Row::*, bool Row::*, unsigned char Row::*, std::string Row::*>;

// A form field is read only when both conditions hold on the row read so far; a condition with
// no column always holds.
template <class Row>
struct FieldWhen {
    int32_t Row::*column = nullptr;
    bool equal = true;
    int value = 0;
};

template <class Row>
struct FormField {
    const char* field;
    FormColumn<Row> column;
    FieldWhen<Row> when[2] = {};
};

// An attribute of the edit or list element: a column's value, or a value worked out from the
// row. The kind's minutes column is shown in the unit of its unit column.
enum class Computed : unsigned char { None, SentPercent, ResponseSubject };

template <class Row>
struct Attribute {
    const char* name;
    std::variant<int32_t Row::*, bool Row::*, unsigned char Row::*, std::string Row::*,
                 std::optional<TIMESTAMP_STRUCT> Row::*>
        column;
    Computed computed = Computed::None;
};

// A value of a new rule.
template <class Row>
struct ColumnValue {
    std::variant<int32_t Row::*, bool Row::*> column;
    int value;
};

// Reference lists written after the edit row, always in this order.
enum RuleList : unsigned {
    RL_AGENTS = 1,
    RL_GROUPS = 2,
    RL_TICKETBOXES = 4,
    RL_CATEGORIES = 8,
    RL_ALERTMETHODS = 16,
    RL_HEADERS = 32,
    RL_FOOTERS = 64,
};

template <class Row>
struct RuleStatements {
    const CStatement<Row()>& list;  // every rule, by description
    const CRowWriter<Row>& insert;
    const CRowWriter<Row>& update;  // under the row's key
    const CStatement<void(int32_t)>& remove;
    const CStatement<int32_t(int32_t, std::string)>& duplicate;  // (own id, description)
    const CStatement<void(int32_t)>& reset;
    const CStatement<void(int32_t)>* deleteSent;  // null when the engine keeps no sent rows
};

template <class Row>
struct RuleKind {
    const char* listElement;
    const char* rowElement;
    const char* newTitle;
    int32_t Row::*key;
    // The kind's own fields: a send kind reads them after its family's, an alert kind before.
    std::span<const FormField<Row>> form;
    int32_t Row::*minutes;  // stored in minutes, shown in the unit of unit; null for none
    int32_t Row::*unit;
    // The edit element's attributes: the family's head, these, the family's tail, then closing.
    std::span<const Attribute<Row>> ownAttributes;
    std::span<const Attribute<Row>> closingAttributes;
    unsigned lists;
    std::span<const ColumnValue<Row>> defaults;  // of a new rule beyond the family's
    RuleStatements<Row> statements;
    const char* noun;           // "age alert": the failure texts name the rule with it
    const char* duplicateText;  // null: "That <noun> already exists!"
    void (CXMLDataClass::*invalidate)(bool now);
};

}  // namespace automation

// The work of every rule page over the typed row of its table; each kind's page names only its
// descriptor.
template <class Row, automation::RuleFamily Family>
class CAutomationRule : public CListEditPage {
protected:
    CAutomationRule(CISAPIData* request, const automation::RuleKind<Row>& kind)
        : CListEditPage(request), m_kind(kind) {}

private:
    // The forms post without an action; only resetting the hit counts names one.
    AdminTarget_t ReadTarget() override;
    // The edit page's own actions, answered before the saves every edit page has.
    static const CActionMap<CAutomationRule>& EditActions();
    bool RunEditAction(std::string_view action) override;
    bool RunListAction(std::string_view action) override;
    void List() override;
    void Show() override;
    // Saves the posted rule: a new one for ID 0.
    void Update() override;
    void Reset();
    void DeleteSelected();
    void ReadForm(Row& rule) const;
    void ReadFields(Row& rule, std::span<const automation::FormField<Row>> fields) const;
    void WriteEditXML(const Row& rule);
    void WriteAttributes(CXMLChild& element, const Row& rule,
                         std::span<const automation::Attribute<Row>> attributes);

    const automation::RuleKind<Row>& m_kind;
};

extern template class CAutomationRule<AgeAlertsRow, automation::RuleFamily::Alert>;
extern template class CAutomationRule<WaterMarkAlertsRow, automation::RuleFamily::Alert>;
extern template class CAutomationRule<AutoMessagesRow, automation::RuleFamily::Send>;
extern template class CAutomationRule<AutoResponsesRow, automation::RuleFamily::Send>;
