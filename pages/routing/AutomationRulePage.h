// The page template behind the administrators' automation rules (age and watermark alerts,
// automatic messages and responses): one list key and one edit key per rule kind, told apart by a
// descriptor that names the table, the form fields, the texts and the statements of the kind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "db/Statement.h"
#include "pages/framework/ListEditPage.h"

struct RecTable_t;

namespace automation {

enum FieldRead : unsigned char {
    FR_INT,      // decimal integer
    FR_BYTE,     // one byte (bits and flags)
    FR_TEXT,     // text up to the column's width; longer is refused, not cut
    FR_MINUTES,  // integer in the unit of the descriptor's unit column, stored in minutes
};

// A form field is read only when both conditions hold on the row read so far; a condition with
// a null column always holds.
struct FieldWhen_t {
    const char* column = nullptr;
    bool equal = true;
    int value = 0;
};

struct FormField_t {
    const char* column;
    const char* field;
    FieldRead read;
    FieldWhen_t when[2] = {};
};

struct ColumnValue_t {
    const char* column;
    int value;
};

// What a kind shares with its family. Alerts (age, watermark) read what they watch and whom they
// tell after their own fields; sends (automatic messages and responses) read whom, when and what
// they send before theirs, and count failed and all sends besides hits.
enum class RuleFamily : unsigned char { Alert, Send };

// In a kind's edit attributes: where the attributes every kind of its family writes go.
inline constexpr const char* kFamilyHead = "(family head)";
inline constexpr const char* kFamilyTail = "(family tail)";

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

struct RuleKind_t {
    const RecTable_t& (*table)();
    const char* editKey;
    const char* listElement;
    const char* rowElement;
    const char* newTitle;
    // The kind's own fields: a send kind reads them after its family's, an alert kind before.
    std::span<const FormField_t> form;
    RuleFamily family;
    const char* minutesColumn;  // stored in minutes, shown in the unit of unitColumn
    const char* unitColumn;
    const char* const* editAttributes;  // null-terminated; with kFamilyHead and kFamilyTail
    unsigned lists;
    const ColumnValue_t* defaults;  // of a new rule beyond the family's; null-terminated by column
    const CStatement<int32_t(int32_t, std::string)>& duplicate;  // (own id, description)
    const CStatement<void(int32_t)>& reset;
    const CStatement<void(int32_t)>* deleteSent;  // null when the engine keeps no sent rows
    const char* noun;           // "age alert": the failure texts name the rule with it
    const char* duplicateText;  // null: "That <noun> already exists!"
    void (CXMLDataClass::*invalidate)(bool now);
};

}  // namespace automation

// The work of every rule page; the derived page owns its zeroed record and hands it in.
class CAutomationRulePage : public CListEditPage {
protected:
    CAutomationRulePage(CISAPIData* request, const automation::RuleKind_t& kind, void* row)
        : CListEditPage(request, kind.editKey), m_kind(kind), m_row(row) {}
    // Back to the zeroed record.
    virtual void ClearRow() = 0;

private:
    // The forms post without an action; only resetting the hit counts names one.
    AdminTarget_t ReadTarget() override;
    bool RunEditAction(std::string_view action) override;
    bool RunListAction(std::string_view action) override;
    void List() override;
    void Show() override;
    // Saves the posted rule: a new one for ID 0.
    void Update() override;
    void Reset();
    void DeleteSelected();
    void ReadForm();
    void ReadFields(std::span<const automation::FormField_t> fields);
    void WriteEditXML();
    void WriteEditAttribute(int element, const char* name);
    void WriteColumnAttribute(int element, const char* column);

    const automation::RuleKind_t& m_kind;
    void* m_row;  // not owned
};

// A rule page over the zeroed record of its table; each kind's page names only its descriptor.
template <typename Record>
class CAutomationRule : public CAutomationRulePage {
protected:
    CAutomationRule(CISAPIData* request, const automation::RuleKind_t& kind)
        : CAutomationRulePage(request, kind, &m_rule) {}
    void ClearRow() override { m_rule = Record{}; }

private:
    Record m_rule;
};
