// The shared run of the automation rule pages: list, edit, save, counter reset and delete over
// the typed row of the rule's table, so that each rule kind is only a table of names and members.
#include "pages/routing/AutomationRulePage.h"

#include <climits>
#include <cstring>
#include <string>
#include <type_traits>

#include "db/ODBCQuery.h"
#include "db/rows/Rows.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/AutomationRulePage.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

using namespace automation;

namespace {

// The subject as the edit page always showed it: cut to the width of the old column.
constexpr size_t kSubjectCharacters = 100;

// The typed texts of the rules by form field, each with the label its page shows.
const struct {
    const char* field;
    // A reference, so each entry uses the shared limit itself and no copy that could drift from
    // it.
    const TextLimit& limit;
} kTextLimits[] = {
    {"Description", kDescriptionLimit},      {"EmailAddress", kToAddressLimit},
    {"FromEmailAddress", kFromAddressLimit}, {"ReplyToAddress", kReplyToAddressLimit},
    {"ReplyToName", kReplyToNameLimit},
};

const TextLimit& TextLimitOf(const char* field) {
    for (const auto& t : kTextLimits)
        if (std::strcmp(t.field, field) == 0) return t.limit;
    // A text field missing from the table is held to the description's limit. Give a new text
    // column its own entry unless that limit suits it.
    return kDescriptionLimit;
}

// Minutes per unit: 0 minutes, 1 hours, 2 days; any other unit counts as minutes.
int MinutesPerUnit(int unit) {
    // A value of 3 stands for 3, 180 or 4320 minutes with unit 0, 1 or 2. The result is at least
    // 1, so callers can divide by it.
    return unit == 1 ? 60 : unit == 2 ? 1440 : 1;
}

// A new rule's value into its column (a switch is set by any value but 0).
template <class Row>
void Set(Row& rule, const ColumnValue<Row>& value) {
    std::visit(
        [&](auto member) {
            // The cast follows the type of the member held by the variant: for a bool column 1
            // becomes true, for an integer column the number stays as it is.
            rule.*member =
                static_cast<std::remove_reference_t<decltype(rule.*member)>>(value.value);
        },
        value.column);
}

template <class Row>
bool Holds(const Row& rule, const FieldWhen<Row>& when) {
    if (when.column == nullptr) return true;
    // The flag equal turns the test round: {column, true, 0} holds when the column is 0, {column,
    // false, 0} when it is anything else.
    return (rule.*when.column == when.value) == when.equal;
}

// What the kinds of a family share: the fields read with the kind's own (an alert after them, a
// send before), the list element's attributes after ID, the head and tail of the edit element's
// attributes and the values of a new rule.
template <class Row, RuleFamily Family>
struct FamilyTables;

// What an alert watches (a ticket box or a category) and whom it tells: an address when the
// method is 2 (e-mail), else an agent or a group.
constexpr int kMethodEmail = 2;

template <class Row>
struct FamilyTables<Row, RuleFamily::Alert> {
    // The order matters, since each condition looks at a column that an earlier entry has filled.
    // Pairs such as AlertOnTbID and AlertOnTcID share one column under opposite conditions, so
    // just one of them is read. With method 2 the two addresses are read and AlertToTypeID, Agent
    // and Group are skipped; with method 1 and AlertToTypeID 1 the recipient comes from Group.
    static inline const automation::FormField<Row> fields[] = {
        {"AlertOnTypeID", &Row::AlertOnTypeID},
        {"AlertOnTbID", &Row::AlertOnID, {{&Row::AlertOnTypeID, true, 0}}},
        {"AlertOnTcID", &Row::AlertOnID, {{&Row::AlertOnTypeID, false, 0}}},
        {"AlertMethod", &Row::AlertMethodID},
        {"EmailAddress", &Row::EmailAddress, {{&Row::AlertMethodID, true, kMethodEmail}}},
        {"FromEmailAddress", &Row::FromEmailAddress, {{&Row::AlertMethodID, true, kMethodEmail}}},
        {"AlertToTypeID", &Row::AlertToTypeID, {{&Row::AlertMethodID, false, kMethodEmail}}},
        {"Agent",
         &Row::AlertToID,
         {{&Row::AlertMethodID, false, kMethodEmail}, {&Row::AlertToTypeID, true, 0}}},
        {"Group",
         &Row::AlertToID,
         {{&Row::AlertMethodID, false, kMethodEmail}, {&Row::AlertToTypeID, false, 0}}},
    };
    // ID is not in this table because List writes it first, through the kind's key.
    static inline const Attribute<Row> list[] = {
        {"Description", &Row::Description}, {"HitCount", &Row::HitCount},
        {"DateCreated", &Row::DateCreated}, {"DateEdited", &Row::DateEdited},
        {"CreatedByID", &Row::CreatedByID}, {"EditedByID", &Row::EditedByID},
        {"IsEnabled", &Row::IsEnabled},
    };
    static inline const Attribute<Row> head[] = {
        {"Description", &Row::Description},
        {"HitCount", &Row::HitCount},
    };
    static inline const Attribute<Row> tail[] = {
        {"AlertOnTypeID", &Row::AlertOnTypeID},
        {"AlertOnID", &Row::AlertOnID},
        {"AlertToTypeID", &Row::AlertToTypeID},
        {"AlertToID", &Row::AlertToID},
        {"AlertMethodID", &Row::AlertMethodID},
        {"EmailAddress", &Row::EmailAddress},
        {"FromEmailAddress", &Row::FromEmailAddress},
        {"DateCreated", &Row::DateCreated},
        {"DateEdited", &Row::DateEdited},
        {"CreatedByID", &Row::CreatedByID},
        {"EditedByID", &Row::EditedByID},
    };
    // Method 1 is not the e-mail method and recipient type 0 selects the Agent field, so a new
    // alert starts out as one for an agent.
    static inline const ColumnValue<Row> defaults[] = {
        {&Row::IsEnabled, 1},
        {&Row::HitCount, 0},
        {&Row::AlertMethodID, 1},
        {&Row::AlertToTypeID, 0},
    };
};

template <class Row>
struct FamilyTables<Row, RuleFamily::Send> {
    // WhenToSendFreq must stay ahead of WhenToSendVal: ReadFields turns the value into minutes
    // with the unit already in the row. In the other order, 2 days would be stored as 2 minutes,
    // because the unit would still be 0. SendFromTypeID is read here so that a kind's own fields
    // can depend on it.
    static inline const automation::FormField<Row> fields[] = {
        {"Description", &Row::Description},
        {"IsEnabled", &Row::IsEnabled},
        {"SendToTypeID", &Row::SendToTypeID},
        {"SendToTbID", &Row::SendToID, {{&Row::SendToTypeID, true, 0}}},
        {"SendToTcID", &Row::SendToID, {{&Row::SendToTypeID, false, 0}}},
        {"WhenToSendFreq", &Row::WhenToSendFreq},
        {"WhenToSendVal", &Row::WhenToSendVal},
        {"WhenToSendTypeID", &Row::WhenToSendTypeID},
        {"SrToSendID", &Row::SrToSendID},
        {"SendFromTypeID", &Row::SendFromTypeID},
    };
    static inline const Attribute<Row> list[] = {
        {"Description", &Row::Description}, {"HitCount", &Row::HitCount},
        {"FailCount", &Row::FailCount},     {"TotalCount", &Row::TotalCount},
        {"DateCreated", &Row::DateCreated}, {"DateEdited", &Row::DateEdited},
        {"CreatedByID", &Row::CreatedByID}, {"EditedByID", &Row::EditedByID},
        {"IsEnabled", &Row::IsEnabled},
    };
    // The computed entries have an empty column, which is a null member pointer. WriteAttributes
    // has to deal with them before it reads through the column.
    static inline const Attribute<Row> head[] = {
        {"Description", &Row::Description},
        {"HitCount", &Row::HitCount},
        {"FailCount", &Row::FailCount},
        {"TotalCount", &Row::TotalCount},
        {"SentPercent", {}, Computed::SentPercent},
        {"SendToTypeID", &Row::SendToTypeID},
        {"SendToID", &Row::SendToID},
        {"IsEnabled", &Row::IsEnabled},
        {"WhenToSendFreq", &Row::WhenToSendFreq},
        {"WhenToSendVal", &Row::WhenToSendVal},
        {"WhenToSendTypeID", &Row::WhenToSendTypeID},
        {"SrToSend", {}, Computed::ResponseSubject},
        {"SrToSendID", &Row::SrToSendID},
        {"SendFromTypeID", &Row::SendFromTypeID},
    };
    static inline const Attribute<Row> tail[] = {
        {"DateCreated", &Row::DateCreated},     {"DateEdited", &Row::DateEdited},
        {"CreatedByID", &Row::CreatedByID},     {"EditedByID", &Row::EditedByID},
        {"SendToPercent", &Row::SendToPercent},
    };
    // Value 2 with unit 2 means two days. Show turns it into 2880 minutes once all defaults are
    // set, so the figure here must stay in the unit, not in minutes.
    static inline const ColumnValue<Row> defaults[] = {
        {&Row::IsEnabled, 1},      {&Row::SendToPercent, 100},  {&Row::WhenToSendVal, 2},
        {&Row::WhenToSendFreq, 2}, {&Row::WhenToSendTypeID, 1}, {&Row::SendFromTypeID, 0},
        {&Row::HitCount, 0},       {&Row::FailCount, 0},        {&Row::TotalCount, 0},
    };
};

// A column's value as an attribute: numbers and switches as integers, a time as its text.
void WriteValue(CXMLChild& element, const char* name, int32_t value) {
    element.Attr(name, value);
}
void WriteValue(CXMLChild& element, const char* name, bool value) {
    element.Attr(name, value ? 1 : 0);
}
void WriteValue(CXMLChild& element, const char* name, unsigned char value) {
    element.Attr(name, static_cast<int>(value));
}
void WriteValue(CXMLChild& element, const char* name, const std::string& value) {
    element.Attr(name, value);
}
void WriteValue(CXMLChild& element, const char* name, const std::optional<TIMESTAMP_STRUCT>& at) {
    element.Attr(name, DateAndTimeText(at));
}

// Marked noreturn because ORV_THROW leaves by exception, so callers need no return after it.
// Callers pass log 0 for a duplicate description, which a user can correct, and 1 for the other
// failures.
[[noreturn]] void Fail(int code, const char* text, int log) {
    ORV_THROW(code, text, log, "");
}

// A failure text with the rule kind's noun in place of %s.
[[noreturn]] void Fail(int code, const char* format, const char* noun, int log) {
    CORVString text;
    text.Format(format, noun);
    ORV_THROW(code, text, log, "");
}

// ReadFields calls this for a number that would overflow once converted to minutes.
[[noreturn]] void BadField(const char* field) {
    CORVString text;
    text.Format("The value of the field %s is not valid.", field);
    ORV_THROW(kErrRequiredValue, text, 1, "");
}

}  // namespace

template <class Row, RuleFamily Family>
const CActionMap<CAutomationRule<Row, Family>>& CAutomationRule<Row, Family>::EditActions() {
    // Built once per instantiation, on the first call. ReadTarget and RunEditAction both use this
    // map, so an action added here is both let through and run.
    static const CActionMap<CAutomationRule> kActions{{"resetHitCount", &CAutomationRule::Reset}};
    return kActions;
}

template <class Row, RuleFamily Family>
AdminTarget_t CAutomationRule<Row, Family>::ReadTarget() {
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    // The posted action is kept only on the edit page and only if the map knows it. In every other
    // case the target is made by PostedTarget from the ID alone.
    if (OnEditPage() && EditActions().Find(target.action)) return target;
    return PostedTarget(target.id);
}

template <class Row, RuleFamily Family>
bool CAutomationRule<Row, Family>::RunEditAction(std::string_view action) {
    // The kind's map is asked first; the base class gets the action only when Dispatch returns
    // false.
    return EditActions().Dispatch(*this, action) || CListEditPage::RunEditAction(action);
}

template <class Row, RuleFamily Family>
bool CAutomationRule<Row, Family>::RunListAction(std::string_view action) {
    // The member function is named through the template's own class, so each rule kind has its own
    // map.
    static const CActionMap<CAutomationRule> kActions{{"delete", &CAutomationRule::DeleteSelected}};
    return kActions.Dispatch(*this, action);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::List() {
    CXMLDocument& doc = PageDoc();
    {
        // The inner block closes the list element before the agent names are written, which makes
        // them its sibling and not its child.
        CXMLScope list(doc, m_kind.listElement);
        for (const Row& rule : m_kind.statements.list.All(Db())) {
            CXMLChild element(doc, m_kind.rowElement);
            element.Attr("ID", rule.*m_kind.key);
            WriteAttributes(element, rule, FamilyTables<Row, Family>::list);
        }
    }
    // The rows give their creator and editor as IDs only, so the names follow as a separate list.
    ListAgentNames(0, 0);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::Show() {
    using Tables = FamilyTables<Row, Family>;
    // ID 0 asks for a new rule. Only that path sets the title and the defaults; a stored rule is
    // shown with the values it has.
    const int id = kIdField.Read(*m_request).id;
    Row rule{};
    if (id != 0) {
        // A rule deleted meanwhile shows as an empty row.
        rule = Row::ById(Db(), id).value_or(Row{});
    } else {
        m_entry->title = m_kind.newTitle;
        // The family's defaults go in first, so that those of the kind can replace them.
        for (const ColumnValue<Row>& value : Tables::defaults) Set(rule, value);
        for (const ColumnValue<Row>& value : m_kind.defaults) Set(rule, value);
        // Defaults are given as the form shows them; the row holds minutes like a stored rule,
        // or a new rule would offer "0 days" in place of two.
        if (m_kind.minutes) rule.*m_kind.minutes *= MinutesPerUnit(rule.*m_kind.unit);
    }
    // From here stored and new rules are alike: both hold minutes, which WriteAttributes divides
    // back into the unit.
    WriteEditXML(rule);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::WriteEditXML(const Row& rule) {
    using Tables = FamilyTables<Row, Family>;
    CXMLDocument& doc = PageDoc();
    {
        // The block ends the edit element before the reference lists, so they stand beside it.
        CXMLChild element(doc, m_kind.rowElement);
        WriteAttributes(element, rule, Tables::head);
        WriteAttributes(element, rule, m_kind.ownAttributes);
        WriteAttributes(element, rule, Tables::tail);
        WriteAttributes(element, rule, m_kind.closingAttributes);
    }
    // The kind's flags are bits tested one by one: automatic messages pass 1 + 4 + 8 = 13 and get
    // agents, ticket boxes and categories. The order of these lines fixes the order of the lists,
    // whatever order the flags were combined in.
    if (m_kind.lists & RL_AGENTS) ListAgentNames(0, 0);
    if (m_kind.lists & RL_GROUPS) ListGroupNames();
    if (m_kind.lists & RL_TICKETBOXES) ListTicketBoxNames(doc);
    if (m_kind.lists & RL_CATEGORIES) ListAllTicketCategories(doc);
    if (m_kind.lists & RL_ALERTMETHODS) ListAlertMethods();
    if (m_kind.lists & RL_HEADERS) ListTicketBoxHeaders();
    if (m_kind.lists & RL_FOOTERS) ListTicketBoxFooters();
    // Both send kinds need the standard responses to choose from, so this list depends on the
    // family and has no flag.
    if constexpr (Family == RuleFamily::Send) ListStdResponseChoices();
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::WriteAttributes(CXMLChild& element, const Row& rule,
                                                   std::span<const Attribute<Row>> attributes) {
    for (const Attribute<Row>& a : attributes) {
        // For alerts this branch is not instantiated, so their rows need no TotalCount or
        // SrToSendID members.
        if constexpr (Family == RuleFamily::Send) {
            if (a.computed == Computed::SentPercent) {
                const int32_t total = rule.TotalCount;
                // 100LL makes the product 64 bits wide, as 30,000,000 hits times 100 would not fit
                // in 32. The division drops the fraction, so 2 of 3 gives 66, and a rule that has
                // sent nothing shows 0 instead of dividing by zero.
                element.Attr(a.name,
                             total == 0 ? 0 : static_cast<int>(rule.HitCount * 100LL / total));
                continue;
            }
            if (a.computed == Computed::ResponseSubject) {
                // With no response chosen (SrToSendID 0) the attribute is a single space, which
                // differs from the empty text of a deleted response.
                std::string subject = " ";
                // A response deleted meanwhile shows as an empty subject.
                if (rule.SrToSendID != 0)
                    subject = Utf8FirstCharacters(
                        kResponseSubject.One(Db(), rule.SrToSendID).value_or(""),
                        kSubjectCharacters);
                element.Attr(a.name, subject);
                continue;
            }
        }
        // get_if gives null for a column of any other type, so only integer members are compared
        // with the kind's minutes member.
        const auto* number = std::get_if<int32_t Row::*>(&a.column);
        if (m_kind.minutes && number && *number == m_kind.minutes) {
            // This reverses the conversion in ReadFields: 4320 minutes with unit 2 show as 3. The
            // division drops a remainder, so 1500 minutes would show as 1 day.
            element.Attr(a.name, rule.*m_kind.minutes / MinutesPerUnit(rule.*m_kind.unit));
            continue;
        }
        // The visit picks the WriteValue overload that fits the member's type; a new column type
        // needs an overload of its own.
        std::visit([&](auto member) { WriteValue(element, a.name, rule.*member); }, a.column);
    }
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::ReadForm(Row& rule) const {
    using Tables = FamilyTables<Row, Family>;
    // The family fields of a send come first because the kind's fields may depend on them, as the
    // reply address does on SendFromTypeID. The alert family's conditions use only columns from
    // its own table, so that table can come last.
    if constexpr (Family == RuleFamily::Send) ReadFields(rule, Tables::fields);
    ReadFields(rule, m_kind.form);
    if constexpr (Family == RuleFamily::Alert) ReadFields(rule, Tables::fields);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::ReadFields(
    Row& rule, std::span<const automation::FormField<Row>> fields) const {
    const CISAPIData& r = *m_request;
    for (const automation::FormField<Row>& f : fields) {
        // Both conditions are tested against the row as filled so far. A skipped field is left
        // alone, so in a save it keeps the value of the fresh row.
        if (!Holds(rule, f.when[0]) || !Holds(rule, f.when[1])) continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(rule.*member)>;
                // The branch is chosen at compile time from the member's type, so a table entry
                // needs no mark for its reader.
                if constexpr (std::is_same_v<T, std::string>) {
                    std::string text;
                    r.GetXMLFormString(f.field, text, false);
                    // The length check comes before the assignment, so a text that is too long
                    // never reaches the row.
                    FitText(text, TextLimitOf(f.field), f.field);
                    rule.*member = std::move(text);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    int value = 0;
                    r.GetXMLFormInt(f.field, value, false);
                    // A kind without a minutes column has null here, which no real member equals,
                    // so its numbers are stored as posted.
                    if (member == m_kind.minutes) {
                        const int per = MinutesPerUnit(rule.*m_kind.unit);
                        // The range is checked before multiplying because a signed overflow is
                        // undefined. With days, 1491308 is the largest value accepted: times 1440
                        // it gives 2147483520, and one day more would pass INT_MAX.
                        if (value > INT_MAX / per || value < INT_MIN / per) BadField(f.field);
                        value *= per;
                    }
                    rule.*member = value;
                } else {  // a bit or a byte
                    unsigned char value = 0;
                    r.GetXMLFormByte(f.field, value, false);
                    // For a bool member any value but 0 becomes true; for a byte member the number
                    // is kept.
                    rule.*member = static_cast<T>(value);
                }
            },
            f.column);
    }
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::Update() {
    const RuleStatements<Row>& statements = m_kind.statements;
    const int id = kIdField.Read(*m_request).id;
    // The row starts empty and is filled from the form alone; the stored rule is not loaded first.
    // Columns outside the form tables therefore hold initial values here, which matters when the
    // update statement is changed.
    Row rule{};
    ReadForm(rule);

    // Checked before anything is written. The rule's own ID goes along with the description so
    // that saving a rule under its unchanged description can be told from a real duplicate.
    if (statements.duplicate.One(Db(), id, rule.Description)) {
        if (m_kind.duplicateText) Fail(kErrConflict, m_kind.duplicateText, 0);
        Fail(kErrConflict, "That %s already exists!", m_kind.noun, 0);
    }
    const int agent = SessionAgentID();
    // Set for new rules too, so a new rule has the same agent as creator and editor.
    rule.EditedByID = agent;
    if (id != 0) {
        // The key comes from the ID field, not from the form tables, and the update statement
        // finds its row by it.
        rule.*m_kind.key = id;
        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        rule.DateEdited = now;
        // Any count but 1 is a failure, as when the rule was deleted while its form was open. Fail
        // throws, so the cache is invalidated only after a successful write.
        if (statements.update.Execute(Db(), rule) != 1)
            Fail(kErrConflict, "Unable to edit the %s, it may no longer exist.", m_kind.noun, 1);
    } else {
        rule.CreatedByID = agent;
        if (statements.insert.Execute(Db(), rule) == 0)
            Fail(kErrConflict, "Unable to insert the %s.", m_kind.noun, 1);
    }
    (this->*m_kind.invalidate)(false);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::Reset() {
    // Works on the page's m_id, not on the form's ID field, and reads no other field: unsaved
    // edits in the form are not stored by a reset.
    if (m_kind.statements.reset.Execute(Db(), m_id) != 1)
        Fail(kErrConflict, "Unable to reset the %s counts.", m_kind.noun, 1);
    (this->*m_kind.invalidate)(false);
}

template <class Row, RuleFamily Family>
void CAutomationRule<Row, Family>::DeleteSelected() {
    const RuleStatements<Row>& statements = m_kind.statements;
    const std::string text = kSelectedField.Read(*m_request).text;
    // Each ID is handled in a transaction of its own, opened and committed within one pass of the
    // loop.
    for (const int id : ParseFormIdList(text, "SELECTID")) {
        // Refused before the transaction opens, so neither the rule nor its sent rows are touched.
        // The exception also ends the loop, and later IDs are not tried.
        if (id <= 0)
            Fail(kErrInvalid, "This is the default %s and can't be deleted!", m_kind.noun, 1);
        // A rule and its sent rows go together; rules deleted before a failing one stay deleted.
        CDbTransaction transaction(Db());
        // The count is not checked, since a rule that has sent nothing has no such rows. The
        // pointer is null for kinds without sent rows.
        if (statements.deleteSent) statements.deleteSent->Execute(Db(), id);
        if (statements.remove.Execute(Db(), id) != 1)
            Fail(kErrConflict, "Unable to delete the %s.", m_kind.noun, 1);
        // Reached only when exactly one rule was removed; a failure above leaves by exception
        // before the commit.
        transaction.Commit();
    }
    (this->*m_kind.invalidate)(false);
}

// The template's members are defined in this file only, and the header declares these instances
// extern. A new rule kind needs a line in both places, or its page will not link.
template class CAutomationRule<AgeAlertsRow, RuleFamily::Alert>;
template class CAutomationRule<WaterMarkAlertsRow, RuleFamily::Alert>;
template class CAutomationRule<AutoMessagesRow, RuleFamily::Send>;
template class CAutomationRule<AutoResponsesRow, RuleFamily::Send>;
