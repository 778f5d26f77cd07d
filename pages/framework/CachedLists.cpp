// The fragment builder of the cached lists and the lists read through the table records.
#include "pages/framework/CachedLists.h"

#include <cstring>

#include "db/ODBCQuery.h"

CFragment::CFragment(const char* root) {
    m_doc.AddElement(root);
    m_doc.SavePosition("top");
}

int CFragment::Add(const char* element, bool first) {
    if (!first) {
        m_doc.AddElement(element, nullptr, false, true);
        return m_doc.GetChild();
    }
    m_doc.SavePosition("tail");
    m_doc.RestorePosition("top");
    m_doc.AddElement(element, nullptr, true, true);
    const int added = m_doc.GetChild();
    m_doc.RestorePosition("tail");
    return added;
}

void CopyCut(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n < text.size()) {
        // Step back to the lead byte of a character that would be split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string CutText(std::string_view text, size_t bytes) {
    size_t n = text.size() < bytes ? text.size() : bytes;
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

namespace {

// One attribute of a list element and the record field it shows.
template <class Member>
struct Column {
    const char* name;
    Member member;
};
// Older compilers deduce no template arguments for an aggregate by themselves.
template <class Member>
Column(const char*, Member) -> Column<Member>;

// Runs the record's List statement and keeps one row per id; each element gets "ID" and then the
// columns' attributes in order.
template <class Rec, class... Members>
std::string LoadRecords(CODBCQuery& q, std::map<int32_t, Rec>& rows, const char* root,
                        const char* element, int32_t Rec::*id, Column<Members>... columns) {
    CFragment f(root);
    Rec row;
    row.List(q);
    for (;;) {
        // Driver leaves a bound buffer untouched for NULL: start each row from a clean record.
        row = Rec{};
        if (q.Fetch() != 0) break;
        rows.insert_or_assign(row.*id, row);
        const int e = f.Add(element);
        f.Attr(e, "ID", row.*id);
        (f.Attr(e, columns.name, row.*columns.member), ...);
    }
    return f.Text();
}

}  // namespace

std::string LoadTicketStates(CODBCQuery& q, std::map<int32_t, TTicketStates>& rows) {
    return LoadRecords(q, rows, "TicketStates", "State", &TTicketStates::m_TicketStateID,
                       Column{"Description", &TTicketStates::m_Description},
                       Column{"HtmlColor", &TTicketStates::m_HTMLColorName});
}

std::string LoadOutboundMsgStates(CODBCQuery& q, std::map<int32_t, TOutboundMessageStates>& rows) {
    return LoadRecords(q, rows, "OutboundMsgStates", "State",
                       &TOutboundMessageStates::m_OutboundMsgStateID,
                       Column{"Description", &TOutboundMessageStates::m_MessageStateName});
}

std::string LoadTicketPriorities(CODBCQuery& q, std::map<int32_t, TPriorities>& rows) {
    return LoadRecords(q, rows, "TicketPriorities", "Priority", &TPriorities::m_PriorityID,
                       Column{"Description", &TPriorities::m_Name});
}

std::string LoadMessageSourceTypes(CODBCQuery& q, std::map<int32_t, TMessageSourceTypes>& rows) {
    return LoadRecords(q, rows, "MessageSourceTypes", "SourceType",
                       &TMessageSourceTypes::m_MessageSourceTypeID,
                       Column{"Description", &TMessageSourceTypes::m_Description});
}

std::string LoadLogSeverities(CODBCQuery& q, std::map<int32_t, TLogSeverity>& rows) {
    return LoadRecords(q, rows, "LogSeverities", "LogSeverity", &TLogSeverity::m_LogSeverityID,
                       Column{"Description", &TLogSeverity::m_Description});
}

std::string LoadLogEntryTypes(CODBCQuery& q, std::map<int32_t, TLogEntryTypes>& rows) {
    return LoadRecords(q, rows, "LogEntryTypes", "LogEntryType", &TLogEntryTypes::m_LogEntryTypeID,
                       Column{"Description", &TLogEntryTypes::m_TypeDescrip});
}

std::string LoadPersonalDataTypes(CODBCQuery& q, std::map<int32_t, TPersonalDataTypes>& rows) {
    return LoadRecords(q, rows, "PersonalDataTypes", "PersonalDataType",
                       &TPersonalDataTypes::m_PersonalDataTypeID,
                       Column{"Description", &TPersonalDataTypes::m_TypeName},
                       Column{"BuiltIn", &TPersonalDataTypes::m_BuiltIn});
}

std::string LoadAutoActionTypes(CODBCQuery& q, std::map<int32_t, TAutoActionTypes>& rows) {
    return LoadRecords(q, rows, "AutoActionTypes", "AutoActionType",
                       &TAutoActionTypes::m_AutoActionTypeID,
                       Column{"Description", &TAutoActionTypes::m_TypeName},
                       Column{"BuiltIn", &TAutoActionTypes::m_BuiltIn});
}

std::string LoadAutoActionEvents(CODBCQuery& q, std::map<int32_t, TAutoActionEvents>& rows) {
    return LoadRecords(q, rows, "AutoActionEvents", "AutoActionEvent",
                       &TAutoActionEvents::m_AutoActionEventID,
                       Column{"Description", &TAutoActionEvents::m_EventName},
                       Column{"BuiltIn", &TAutoActionEvents::m_BuiltIn});
}

std::string LoadTicketCategories(CODBCQuery& q, std::map<int32_t, TTicketCategories>& rows) {
    return LoadRecords(q, rows, "TicketCategories", "TicketCategory",
                       &TTicketCategories::m_TicketCategoryID,
                       Column{"Description", &TTicketCategories::m_Description},
                       Column{"BuiltIn", &TTicketCategories::m_BuiltIn});
}

std::string LoadTicketBoxOwners(CODBCQuery& q, std::map<int32_t, TTicketBoxOwners>& rows) {
    return LoadRecords(q, rows, "TicketBoxOwners", "TicketBoxOwner",
                       &TTicketBoxOwners::m_TicketBoxOwnerID,
                       Column{"Description", &TTicketBoxOwners::m_Description});
}

std::string LoadAutoMessages(CODBCQuery& q, std::map<int32_t, TAutoMessages>& rows) {
    return LoadRecords(q, rows, "AutoMessages", "AutoMessage", &TAutoMessages::m_AutoMessageID,
                       Column{"Description", &TAutoMessages::m_Description});
}

std::string LoadAutoResponses(CODBCQuery& q, std::map<int32_t, TAutoResponses>& rows) {
    return LoadRecords(q, rows, "AutoResponses", "AutoResponse", &TAutoResponses::m_AutoResponseID,
                       Column{"Description", &TAutoResponses::m_Description});
}

std::string LoadAgeAlerts(CODBCQuery& q, std::map<int32_t, TAgeAlerts>& rows) {
    return LoadRecords(q, rows, "AgeAlerts", "AgeAlert", &TAgeAlerts::m_AgeAlertID,
                       Column{"Description", &TAgeAlerts::m_Description});
}

std::string LoadWaterMarkAlerts(CODBCQuery& q, std::map<int32_t, TWaterMarkAlerts>& rows) {
    return LoadRecords(q, rows, "WaterMarkAlerts", "WaterMarkAlert",
                       &TWaterMarkAlerts::m_WaterMarkAlertID,
                       Column{"Description", &TWaterMarkAlerts::m_Description});
}

std::string LoadObjectTypes(CODBCQuery& q, std::map<int32_t, TObjectTypes>& rows) {
    return LoadRecords(q, rows, "ObjectTypes", "ObjectType", &TObjectTypes::m_ObjectTypeID,
                       Column{"Description", &TObjectTypes::m_Description});
}

std::string LoadTicketBoxViewTypes(CODBCQuery& q, std::map<int32_t, TTicketBoxViewTypes>& rows) {
    return LoadRecords(q, rows, "TicketBoxViewTypes", "TicketBoxViewType",
                       &TTicketBoxViewTypes::m_TicketBoxViewTypeID,
                       Column{"Name", &TTicketBoxViewTypes::m_Name});
}

std::string LoadAlertMethods(CODBCQuery& q, std::map<int32_t, TAlertMethods>& rows) {
    return LoadRecords(q, rows, "AlertMethods", "AlertMethod", &TAlertMethods::m_AlertMethodID,
                       Column{"Name", &TAlertMethods::m_Description});
}

std::string LoadAlertEvents(CODBCQuery& q, std::map<int32_t, TAlertEvents>& rows) {
    return LoadRecords(q, rows, "AlertEvents", "AlertEvent", &TAlertEvents::m_AlertEventID,
                       Column{"Name", &TAlertEvents::m_Description},
                       Column{"NeedTicketBoxID", &TAlertEvents::m_NeedTicketBoxID});
}

std::string LoadStyleSheets(CODBCQuery& q, std::map<int32_t, TStyleSheets>& rows) {
    return LoadRecords(q, rows, "StyleSheets", "Style", &TStyleSheets::m_StyleSheetID,
                       Column{"Name", &TStyleSheets::m_Name});
}
