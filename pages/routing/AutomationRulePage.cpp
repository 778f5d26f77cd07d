// The shared run of the automation rule pages: list, edit, save, counter reset and delete over
// the record descriptor of the rule's table, so that each rule kind is only a table of names.
#include "pages/routing/AutomationRulePage.h"

#include <climits>
#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/RecordIO.h"
#include "foundation/BaseUtils.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AdminRequest.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/AutomationRulePage.sql.h"
#include "pages/routing/RuleFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

using namespace automation;

namespace {

// The subject as the edit page always showed it: cut to the width of the old column.
constexpr size_t kSubjectBytes = 100;

const RecColumn_t& Column(const RecTable_t& table, const char* name) {
    for (unsigned i = 0; i < table.columnCount; ++i)
        if (std::strcmp(table.columns[i].name, name) == 0) return table.columns[i];
    CORVString text;
    text.Format("No column %s in %s", name, table.name);
    ORV_THROW(kErrInvalid, text, 1, "");
}

template <typename T>
T& At(void* row, unsigned offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(row) + offset);
}

int IntOf(void* row, const RecColumn_t& c) {
    if (c.kind == RK_BIT || c.kind == RK_TINYINT) return At<unsigned char>(row, c.offset);
    return At<int32_t>(row, c.offset);
}

void SetInt(void* row, const RecColumn_t& c, int value) {
    if (c.kind == RK_BIT || c.kind == RK_TINYINT)
        At<unsigned char>(row, c.offset) = static_cast<unsigned char>(value);
    else
        At<int32_t>(row, c.offset) = value;
}

// Minutes per unit: 0 minutes, 1 hours, 2 days; any other unit counts as minutes.
int MinutesPerUnit(int unit) {
    return unit == 1 ? 60 : unit == 2 ? 1440 : 1;
}

bool Holds(const RecTable_t& table, void* row, const FieldWhen_t& when) {
    if (when.column == nullptr) return true;
    return (IntOf(row, Column(table, when.column)) == when.value) == when.equal;
}

// What an alert watches (a ticket box or a category) and whom it tells: an address when the
// method is 2 (e-mail), else an agent or a group.
constexpr int kMethodEmail = 2;
const FormField_t kAlertTargetFields[] = {
    {"AlertOnTypeID", "AlertOnTypeID", FR_INT},
    {"AlertOnID", "AlertOnTbID", FR_INT, {{"AlertOnTypeID", true, 0}}},
    {"AlertOnID", "AlertOnTcID", FR_INT, {{"AlertOnTypeID", false, 0}}},
    {"AlertMethodID", "AlertMethod", FR_INT},
    {"EmailAddress", "EmailAddress", FR_TEXT, {{"AlertMethodID", true, kMethodEmail}}},
    {"FromEmailAddress", "FromEmailAddress", FR_TEXT, {{"AlertMethodID", true, kMethodEmail}}},
    {"AlertToTypeID", "AlertToTypeID", FR_INT, {{"AlertMethodID", false, kMethodEmail}}},
    {"AlertToID",
     "Agent",
     FR_INT,
     {{"AlertMethodID", false, kMethodEmail}, {"AlertToTypeID", true, 0}}},
    {"AlertToID",
     "Group",
     FR_INT,
     {{"AlertMethodID", false, kMethodEmail}, {"AlertToTypeID", false, 0}}},
};

const FormField_t kSendFields[] = {
    {"Description", "Description", FR_TEXT},
    {"IsEnabled", "IsEnabled", FR_BYTE},
    {"SendToTypeID", "SendToTypeID", FR_INT},
    {"SendToID", "SendToTbID", FR_INT, {{"SendToTypeID", true, 0}}},
    {"SendToID", "SendToTcID", FR_INT, {{"SendToTypeID", false, 0}}},
    {"WhenToSendFreq", "WhenToSendFreq", FR_INT},
    {"WhenToSendVal", "WhenToSendVal", FR_MINUTES},
    {"WhenToSendTypeID", "WhenToSendTypeID", FR_INT},
    {"SrToSendID", "SrToSendID", FR_INT},
    {"SendFromTypeID", "SendFromTypeID", FR_INT},
};

// After ID, per family.
const char* const kAlertListAttributes[] = {"Description", "HitCount",    "DateCreated",
                                            "DateEdited",  "CreatedByID", "EditedByID",
                                            "IsEnabled",   nullptr};
const char* const kSendListAttributes[] = {"Description", "HitCount",   "FailCount",   "TotalCount",
                                           "DateCreated", "DateEdited", "CreatedByID", "EditedByID",
                                           "IsEnabled",   nullptr};

const char* const kAlertEditHead[] = {"Description", "HitCount", nullptr};
const char* const kAlertEditTail[] = {"AlertOnTypeID",    "AlertOnID",     "AlertToTypeID",
                                      "AlertToID",        "AlertMethodID", "EmailAddress",
                                      "FromEmailAddress", "DateCreated",   "DateEdited",
                                      "CreatedByID",      "EditedByID",    nullptr};
const char* const kSendEditHead[] = {
    "Description",      "HitCount", "FailCount",  "TotalCount",     "SentPercent",
    "SendToTypeID",     "SendToID", "IsEnabled",  "WhenToSendFreq", "WhenToSendVal",
    "WhenToSendTypeID", "SrToSend", "SrToSendID", "SendFromTypeID", nullptr};
const char* const kSendEditTail[] = {"DateCreated", "DateEdited",    "CreatedByID",
                                     "EditedByID",  "SendToPercent", nullptr};

const ColumnValue_t kAlertDefaults[] = {
    {"IsEnabled", 1}, {"HitCount", 0}, {"AlertMethodID", 1}, {"AlertToTypeID", 0}, {nullptr, 0}};
const ColumnValue_t kSendDefaults[] = {{"IsEnabled", 1},        {"SendToPercent", 100},
                                       {"WhenToSendVal", 2},    {"WhenToSendFreq", 2},
                                       {"WhenToSendTypeID", 1}, {"SendFromTypeID", 0},
                                       {"HitCount", 0},         {"FailCount", 0},
                                       {"TotalCount", 0},       {nullptr, 0}};

[[noreturn]] void Fail(int code, const char* text, int log) {
    ORV_THROW(code, text, log, "");
}

// A failure text with the rule kind's noun in place of %s.
[[noreturn]] void Fail(int code, const char* format, const RuleKind_t& kind, int log) {
    CORVString text;
    text.Format(format, kind.noun);
    ORV_THROW(code, text, log, "");
}

[[noreturn]] void BadField(const char* field) {
    CORVString text;
    text.Format("The value of the field %s is not valid.", field);
    ORV_THROW(kErrRequiredValue, text, 1, "");
}

}  // namespace

AdminTarget_t CAutomationRulePage::ReadTarget() {
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    if (OnEditPage() && target.action == "resetHitCount") return target;
    return PostedTarget(target.id);
}

bool CAutomationRulePage::RunEditAction(std::string_view action) {
    static const CActionMap<CAutomationRulePage> kActions{
        {"resetHitCount", &CAutomationRulePage::Reset}};
    return kActions.Run(*this, action) || CListEditPage::RunEditAction(action);
}

bool CAutomationRulePage::RunListAction(std::string_view action) {
    static const CActionMap<CAutomationRulePage> kActions{
        {"delete", &CAutomationRulePage::DeleteSelected}};
    return kActions.Run(*this, action);
}

void CAutomationRulePage::List() {
    const RecTable_t& table = m_kind.table();
    CODBCQuery& query = Db().StatementQuery();
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, m_kind.listElement);
        ClearRow();
        RecList(query, m_row, table, table.lists[0]);
        const bool alert = m_kind.family == RuleFamily::Alert;
        while (query.Fetch() == 0) {
            CXMLChild row(doc, m_kind.rowElement);
            row.Attr("ID", IntOf(m_row, table.columns[0]));
            for (const char* const* name = alert ? kAlertListAttributes : kSendListAttributes;
                 *name; ++name)
                WriteColumnAttribute(row.Element(), *name);
        }
    }
    ListAgentNames(0, 0);
}

void CAutomationRulePage::WriteColumnAttribute(int element, const char* name) {
    CXMLDocument& doc = PageDoc();
    const RecColumn_t& c = Column(m_kind.table(), name);
    switch (c.kind) {
        case RK_CHAR:
            doc.SetAttribute(element, name, &At<char>(m_row, c.offset));
            break;
        case RK_TIMESTAMP: {
            CORVString text;
            GetDateTimeString(&At<TIMESTAMP_STRUCT>(m_row, c.offset),
                              At<SQLLEN>(m_row, c.indicator), &text, true, true);
            doc.SetAttribute(element, name, text.c_str());
            break;
        }
        default:
            doc.SetAttribute(element, name, IntOf(m_row, c));
    }
}

void CAutomationRulePage::Show() {
    const RecTable_t& table = m_kind.table();
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    ClearRow();
    if (id != 0) {
        SetInt(m_row, table.columns[0], id);
        // A rule deleted meanwhile shows as an empty row.
        if (RecQuery(Db().StatementQuery(), m_row, table) != 0) ClearRow();
    } else {
        m_entry->title = m_kind.newTitle;
        const bool alert = m_kind.family == RuleFamily::Alert;
        for (const ColumnValue_t* defaults :
             {alert ? kAlertDefaults : kSendDefaults, m_kind.defaults})
            for (const ColumnValue_t* d = defaults; d->column; ++d)
                SetInt(m_row, Column(table, d->column), d->value);
        // Defaults are given as the form shows them; the row holds minutes like a stored rule,
        // or a new rule would offer "0 days" in place of two.
        if (m_kind.minutesColumn) {
            const RecColumn_t& minutes = Column(table, m_kind.minutesColumn);
            const int unit = IntOf(m_row, Column(table, m_kind.unitColumn));
            SetInt(m_row, minutes, IntOf(m_row, minutes) * MinutesPerUnit(unit));
        }
    }
    WriteEditXML();
}

void CAutomationRulePage::WriteEditXML() {
    CXMLDocument& doc = PageDoc();
    const int element = CXMLChild(doc, m_kind.rowElement).Element();
    const bool alert = m_kind.family == RuleFamily::Alert;
    for (const char* const* name = m_kind.editAttributes; *name; ++name) {
        if (*name == kFamilyHead || *name == kFamilyTail) {
            const char* const* part = *name == kFamilyHead
                                          ? (alert ? kAlertEditHead : kSendEditHead)
                                          : (alert ? kAlertEditTail : kSendEditTail);
            for (; *part; ++part) WriteEditAttribute(element, *part);
        } else {
            WriteEditAttribute(element, *name);
        }
    }
    if (m_kind.lists & RL_AGENTS) ListAgentNames(0, 0);
    if (m_kind.lists & RL_GROUPS) ListGroupNames();
    if (m_kind.lists & RL_TICKETBOXES) ListTicketBoxNames(doc);
    if (m_kind.lists & RL_CATEGORIES) ListAllTicketCategories(doc);
    if (m_kind.lists & RL_ALERTMETHODS) ListAlertMethods();
    if (m_kind.lists & RL_HEADERS) ListTicketBoxHeaders();
    if (m_kind.lists & RL_FOOTERS) ListTicketBoxFooters();
    if (!alert) ListStdResponseChoices();
}

void CAutomationRulePage::WriteEditAttribute(int element, const char* name) {
    const RecTable_t& table = m_kind.table();
    CXMLDocument& doc = PageDoc();
    if (std::strcmp(name, "SentPercent") == 0) {
        const int hits = IntOf(m_row, Column(table, "HitCount"));
        const int total = IntOf(m_row, Column(table, "TotalCount"));
        doc.SetAttribute(element, name, total == 0 ? 0 : static_cast<int>(hits * 100LL / total));
    } else if (std::strcmp(name, "SrToSend") == 0) {
        const int32_t srId = IntOf(m_row, Column(table, "SrToSendID"));
        std::string subject = " ";
        // A response deleted meanwhile shows as an empty subject.
        if (srId != 0)
            subject = Utf8Prefix(kResponseSubject.One(Db(), srId).value_or(""), kSubjectBytes);
        doc.SetAttribute(element, name, subject);
    } else if (m_kind.minutesColumn && std::strcmp(name, m_kind.minutesColumn) == 0) {
        const int unit = IntOf(m_row, Column(table, m_kind.unitColumn));
        doc.SetAttribute(element, name, IntOf(m_row, Column(table, name)) / MinutesPerUnit(unit));
    } else {
        WriteColumnAttribute(element, name);
    }
}

void CAutomationRulePage::ReadForm() {
    if (m_kind.family == RuleFamily::Send) ReadFields(kSendFields);
    ReadFields(m_kind.form);
    if (m_kind.family == RuleFamily::Alert) ReadFields(kAlertTargetFields);
}

void CAutomationRulePage::ReadFields(std::span<const FormField_t> fields) {
    const RecTable_t& table = m_kind.table();
    const CISAPIData& r = *m_request;
    for (const FormField_t& f : fields) {
        if (!Holds(table, m_row, f.when[0]) || !Holds(table, m_row, f.when[1])) continue;
        const RecColumn_t& c = Column(table, f.column);
        switch (f.read) {
            case FR_TEXT: {
                std::string text;
                r.GetXMLFormString(f.field, text, false);
                if (text.size() > c.width) BadField(f.field);
                std::memcpy(&At<char>(m_row, c.offset), text.c_str(), text.size() + 1);
                break;
            }
            case FR_BYTE: {
                unsigned char value = 0;
                r.GetXMLFormByte(f.field, value, false);
                SetInt(m_row, c, value);
                break;
            }
            case FR_INT:
            case FR_MINUTES: {
                int value = 0;
                r.GetXMLFormInt(f.field, value, false);
                if (f.read == FR_MINUTES) {
                    const int per = MinutesPerUnit(IntOf(m_row, Column(table, m_kind.unitColumn)));
                    if (value > INT_MAX / per || value < INT_MIN / per) BadField(f.field);
                    value *= per;
                }
                SetInt(m_row, c, value);
                break;
            }
        }
    }
}

void CAutomationRulePage::Update() {
    const RecTable_t& table = m_kind.table();
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    ClearRow();
    ReadForm();

    const std::string description = &At<char>(m_row, Column(table, "Description").offset);
    if (m_kind.duplicate.One(Db(), id, description)) {
        if (m_kind.duplicateText) Fail(kErrConflict, m_kind.duplicateText, 0);
        Fail(kErrConflict, "That %s already exists!", m_kind, 0);
    }
    CODBCQuery& query = Db().StatementQuery();
    const int agent = SessionAgentID();
    SetInt(m_row, Column(table, "EditedByID"), agent);
    if (id != 0) {
        SetInt(m_row, table.columns[0], id);
        const RecColumn_t& edited = Column(table, "DateEdited");
        GetTimeStamp(&At<TIMESTAMP_STRUCT>(m_row, edited.offset));
        At<SQLLEN>(m_row, edited.indicator) = sizeof(TIMESTAMP_STRUCT);
        if (RecUpdate(query, m_row, table) != 1)
            Fail(kErrConflict, "Unable to edit the %s, it may no longer exist.", m_kind, 1);
    } else {
        SetInt(m_row, Column(table, "CreatedByID"), agent);
        if (RecInsert(query, m_row, table) == 0)
            Fail(kErrConflict, "Unable to insert the %s.", m_kind, 1);
    }
    (this->*m_kind.invalidate)(false);
}

void CAutomationRulePage::Reset() {
    if (m_kind.reset.Run(Db(), m_id) != 1)
        Fail(kErrConflict, "Unable to reset the %s counts.", m_kind, 1);
    (this->*m_kind.invalidate)(false);
}

void CAutomationRulePage::DeleteSelected() {
    const RecTable_t& table = m_kind.table();
    std::string text;
    m_request->GetXMLFormString("SELECTID", text, false);
    for (const int id : ParseFormIdList(text, "SELECTID")) {
        if (id <= 0) Fail(kErrInvalid, "This is the default %s and can't be deleted!", m_kind, 1);
        // A rule and its sent rows go together; rules deleted before a failing one stay deleted.
        CDbTransaction transaction(Db());
        if (m_kind.deleteSent) m_kind.deleteSent->Run(Db(), id);
        ClearRow();
        SetInt(m_row, table.columns[0], id);
        if (RecDelete(Db().StatementQuery(), m_row, table) != 1)
            Fail(kErrConflict, "Unable to delete the %s.", m_kind, 1);
        transaction.Commit();
    }
    (this->*m_kind.invalidate)(false);
}
