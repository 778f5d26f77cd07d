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

// Runs the record's List statement and keeps one row per id; write sets the element's
// attributes.
template <class Rec, class Write>
std::string LoadRecords(CODBCQuery& q, std::map<int32_t, Rec>& rows, const char* root,
                        const char* element, int32_t Rec::*id, Write write) {
    CFragment f(root);
    Rec row;
    row.List(q);
    for (;;) {
        // Driver leaves a bound buffer untouched for NULL: start each row from a clean record.
        row = Rec{};
        if (q.Fetch() != 0) break;
        rows.insert_or_assign(row.*id, row);
        write(f, f.Add(element), row);
    }
    return f.Text();
}

}  // namespace

std::string LoadTicketStates(CODBCQuery& q, std::map<int32_t, TTicketStates>& rows) {
    return LoadRecords(q, rows, "TicketStates", "State", &TTicketStates::m_TicketStateID,
                       [](CFragment& f, int e, const TTicketStates& r) {
                           f.Attr(e, "ID", r.m_TicketStateID);
                           f.Attr(e, "Description", r.m_Description);
                           f.Attr(e, "HtmlColor", r.m_HTMLColorName);
                       });
}

std::string LoadOutboundMsgStates(CODBCQuery& q, std::map<int32_t, TOutboundMessageStates>& rows) {
    return LoadRecords(q, rows, "OutboundMsgStates", "State",
                       &TOutboundMessageStates::m_OutboundMsgStateID,
                       [](CFragment& f, int e, const TOutboundMessageStates& r) {
                           f.Attr(e, "ID", r.m_OutboundMsgStateID);
                           f.Attr(e, "Description", r.m_MessageStateName);
                       });
}

std::string LoadTicketPriorities(CODBCQuery& q, std::map<int32_t, TPriorities>& rows) {
    return LoadRecords(q, rows, "TicketPriorities", "Priority", &TPriorities::m_PriorityID,
                       [](CFragment& f, int e, const TPriorities& r) {
                           f.Attr(e, "ID", r.m_PriorityID);
                           f.Attr(e, "Description", r.m_Name);
                       });
}

std::string LoadMessageSourceTypes(CODBCQuery& q, std::map<int32_t, TMessageSourceTypes>& rows) {
    return LoadRecords(q, rows, "MessageSourceTypes", "SourceType",
                       &TMessageSourceTypes::m_MessageSourceTypeID,
                       [](CFragment& f, int e, const TMessageSourceTypes& r) {
                           f.Attr(e, "ID", r.m_MessageSourceTypeID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadLogSeverities(CODBCQuery& q, std::map<int32_t, TLogSeverity>& rows) {
    return LoadRecords(q, rows, "LogSeverities", "LogSeverity", &TLogSeverity::m_LogSeverityID,
                       [](CFragment& f, int e, const TLogSeverity& r) {
                           f.Attr(e, "ID", r.m_LogSeverityID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadLogEntryTypes(CODBCQuery& q, std::map<int32_t, TLogEntryTypes>& rows) {
    return LoadRecords(q, rows, "LogEntryTypes", "LogEntryType", &TLogEntryTypes::m_LogEntryTypeID,
                       [](CFragment& f, int e, const TLogEntryTypes& r) {
                           f.Attr(e, "ID", r.m_LogEntryTypeID);
                           f.Attr(e, "Description", r.m_TypeDescrip);
                       });
}

std::string LoadPersonalDataTypes(CODBCQuery& q, std::map<int32_t, TPersonalDataTypes>& rows) {
    return LoadRecords(q, rows, "PersonalDataTypes", "PersonalDataType",
                       &TPersonalDataTypes::m_PersonalDataTypeID,
                       [](CFragment& f, int e, const TPersonalDataTypes& r) {
                           f.Attr(e, "ID", r.m_PersonalDataTypeID);
                           f.Attr(e, "Description", r.m_TypeName);
                           f.Attr(e, "BuiltIn", r.m_BuiltIn);
                       });
}

std::string LoadAutoActionTypes(CODBCQuery& q, std::map<int32_t, TAutoActionTypes>& rows) {
    return LoadRecords(q, rows, "AutoActionTypes", "AutoActionType",
                       &TAutoActionTypes::m_AutoActionTypeID,
                       [](CFragment& f, int e, const TAutoActionTypes& r) {
                           f.Attr(e, "ID", r.m_AutoActionTypeID);
                           f.Attr(e, "Description", r.m_TypeName);
                           f.Attr(e, "BuiltIn", r.m_BuiltIn);
                       });
}

std::string LoadAutoActionEvents(CODBCQuery& q, std::map<int32_t, TAutoActionEvents>& rows) {
    return LoadRecords(q, rows, "AutoActionEvents", "AutoActionEvent",
                       &TAutoActionEvents::m_AutoActionEventID,
                       [](CFragment& f, int e, const TAutoActionEvents& r) {
                           f.Attr(e, "ID", r.m_AutoActionEventID);
                           f.Attr(e, "Description", r.m_EventName);
                           f.Attr(e, "BuiltIn", r.m_BuiltIn);
                       });
}

std::string LoadTicketCategories(CODBCQuery& q, std::map<int32_t, TTicketCategories>& rows) {
    return LoadRecords(q, rows, "TicketCategories", "TicketCategory",
                       &TTicketCategories::m_TicketCategoryID,
                       [](CFragment& f, int e, const TTicketCategories& r) {
                           f.Attr(e, "ID", r.m_TicketCategoryID);
                           f.Attr(e, "Description", r.m_Description);
                           f.Attr(e, "BuiltIn", r.m_BuiltIn);
                       });
}

std::string LoadTicketBoxOwners(CODBCQuery& q, std::map<int32_t, TTicketBoxOwners>& rows) {
    return LoadRecords(q, rows, "TicketBoxOwners", "TicketBoxOwner",
                       &TTicketBoxOwners::m_TicketBoxOwnerID,
                       [](CFragment& f, int e, const TTicketBoxOwners& r) {
                           f.Attr(e, "ID", r.m_TicketBoxOwnerID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadAutoMessages(CODBCQuery& q, std::map<int32_t, TAutoMessages>& rows) {
    return LoadRecords(q, rows, "AutoMessages", "AutoMessage", &TAutoMessages::m_AutoMessageID,
                       [](CFragment& f, int e, const TAutoMessages& r) {
                           f.Attr(e, "ID", r.m_AutoMessageID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadAutoResponses(CODBCQuery& q, std::map<int32_t, TAutoResponses>& rows) {
    return LoadRecords(q, rows, "AutoResponses", "AutoResponse", &TAutoResponses::m_AutoResponseID,
                       [](CFragment& f, int e, const TAutoResponses& r) {
                           f.Attr(e, "ID", r.m_AutoResponseID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadAgeAlerts(CODBCQuery& q, std::map<int32_t, TAgeAlerts>& rows) {
    return LoadRecords(q, rows, "AgeAlerts", "AgeAlert", &TAgeAlerts::m_AgeAlertID,
                       [](CFragment& f, int e, const TAgeAlerts& r) {
                           f.Attr(e, "ID", r.m_AgeAlertID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadWaterMarkAlerts(CODBCQuery& q, std::map<int32_t, TWaterMarkAlerts>& rows) {
    return LoadRecords(q, rows, "WaterMarkAlerts", "WaterMarkAlert",
                       &TWaterMarkAlerts::m_WaterMarkAlertID,
                       [](CFragment& f, int e, const TWaterMarkAlerts& r) {
                           f.Attr(e, "ID", r.m_WaterMarkAlertID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadObjectTypes(CODBCQuery& q, std::map<int32_t, TObjectTypes>& rows) {
    return LoadRecords(q, rows, "ObjectTypes", "ObjectType", &TObjectTypes::m_ObjectTypeID,
                       [](CFragment& f, int e, const TObjectTypes& r) {
                           f.Attr(e, "ID", r.m_ObjectTypeID);
                           f.Attr(e, "Description", r.m_Description);
                       });
}

std::string LoadTicketBoxViewTypes(CODBCQuery& q, std::map<int32_t, TTicketBoxViewTypes>& rows) {
    return LoadRecords(q, rows, "TicketBoxViewTypes", "TicketBoxViewType",
                       &TTicketBoxViewTypes::m_TicketBoxViewTypeID,
                       [](CFragment& f, int e, const TTicketBoxViewTypes& r) {
                           f.Attr(e, "ID", r.m_TicketBoxViewTypeID);
                           f.Attr(e, "Name", r.m_Name);
                       });
}

std::string LoadAlertMethods(CODBCQuery& q, std::map<int32_t, TAlertMethods>& rows) {
    return LoadRecords(q, rows, "AlertMethods", "AlertMethod", &TAlertMethods::m_AlertMethodID,
                       [](CFragment& f, int e, const TAlertMethods& r) {
                           f.Attr(e, "ID", r.m_AlertMethodID);
                           f.Attr(e, "Name", r.m_Description);
                       });
}

std::string LoadAlertEvents(CODBCQuery& q, std::map<int32_t, TAlertEvents>& rows) {
    return LoadRecords(q, rows, "AlertEvents", "AlertEvent", &TAlertEvents::m_AlertEventID,
                       [](CFragment& f, int e, const TAlertEvents& r) {
                           f.Attr(e, "ID", r.m_AlertEventID);
                           f.Attr(e, "Name", r.m_Description);
                           f.Attr(e, "NeedTicketBoxID", r.m_NeedTicketBoxID);
                       });
}

std::string LoadStyleSheets(CODBCQuery& q, std::map<int32_t, TStyleSheets>& rows) {
    return LoadRecords(q, rows, "StyleSheets", "Style", &TStyleSheets::m_StyleSheetID,
                       [](CFragment& f, int e, const TStyleSheets& r) {
                           f.Attr(e, "ID", r.m_StyleSheetID);
                           f.Attr(e, "Name", r.m_Name);
                       });
}
