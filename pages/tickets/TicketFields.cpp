// Custom ticket fields: list, show with the per-box settings, save (name, then the settings
// of every box replaced as a whole) and delete with every value, setting and list column.
#include "pages/tickets/TicketFields.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/TicketFields.h"
#include "db/records/TicketFieldsTicketBox.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

[[noreturn]] void Fail(int code, const char* text) {
    ORV_THROW(code, text, 0, "TicketFields");
}

std::string Numbered(const char* name, int n) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%d", name, n);
    return text;
}

}  // namespace

int CTicketFields::Run(PageEntry_t& entry) {
    RequireAdmin();
    const bool posted = m_request->IsXMLRequest();
    if (m_request->PageName() == "editticketfield") {
        if (posted)
            Save();
        else
            Show(entry);
    } else if (posted) {
        Delete();
    } else {
        List();
    }
    return 0;
}

void CTicketFields::List() {
    CODBCQuery& query = *m_request->m_statement;
    TTicketFields row;
    row.List(query);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketFields", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("TicketField", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.m_TicketFieldID);
        doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
    }
    doc.LeaveElement();
}

void CTicketFields::Show(PageEntry_t& entry) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    CODBCQuery& query = *m_request->m_statement;
    TTicketFields field;
    if (id == 0) {
        entry.title = "New Ticket Field";
    } else {
        field.m_TicketFieldID = id;
        if (field.Query(query) != 0) field.m_Description[0] = '\0';
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketField", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", field.m_Description);
    doc.SetAttribute(doc.GetChild(), "ID", id);

    const int32_t key = id;
    TTicketFieldsTicketBox s;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindCol(s.m_TicketBoxID, &s.m_TicketBoxIDLen);
    query.BindColBit(s.m_IsRequired, &s.m_IsRequiredLen);
    query.BindColBit(s.m_IsViewed, &s.m_IsViewedLen);
    query.BindColBit(s.m_SetDefault, &s.m_SetDefaultLen);
    query.BindCol(s.m_DefaultValue, sizeof s.m_DefaultValue, &s.m_DefaultValueLen);
    query.Execute(
        "SELECT TicketBoxID,IsRequired,IsViewed,SetDefault,DefaultValue FROM "
        "TicketFieldsTicketBox WHERE TicketFieldID=?");
    doc.AddElement("TicketFieldTicketBoxes", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        if (s.m_DefaultValueLen < 0) s.m_DefaultValue[0] = '\0';
        doc.AddElement("TicketFieldTicketBox", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "TBID", s.m_TicketBoxID);
        doc.SetAttribute(e, "IsRequired", s.m_IsRequired);
        doc.SetAttribute(e, "IsViewed", s.m_IsViewed);
        doc.SetAttribute(e, "SetDefault", s.m_SetDefault);
        doc.SetAttribute(e, "DefaultValue", s.m_DefaultValue);
    }
    doc.LeaveElement();
    ListTicketBoxNames(doc);
}

void CTicketFields::Save() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    TTicketFields field;
    m_request->GetXMLFormBuffer("Description", field.m_Description, sizeof field.m_Description - 1,
                                false);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    int32_t other = 0;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindParam(field.m_Description);
    query.BindCol(other);
    query.Execute(
        "SELECT TicketFieldID FROM TicketFields WHERE TicketFieldID<>? AND Description=?");
    if (query.Fetch() == 0) Fail(1540, "That Ticket Field already exists!");

    if (id != 0) {
        query.Initialize(1, 0);
        query.BindParam(field.m_Description);
        query.BindParam(key);
        if (query.Execute("UPDATE TicketFields SET Description=? WHERE TicketFieldID=?") == 100 ||
            query.GetRowCount() != 1)
            Fail(1540, "Unable to edit the Ticket Field, it may no longer exist.");
        field.m_TicketFieldID = id;
    } else {
        field.Insert(query);
    }

    // The whole form is read before the old settings go, so a missing field keeps them.
    std::string collection;
    m_request->GetXMLFormString("TFCollection", collection, true);
    std::vector<TTicketFieldsTicketBox> settings;
    for (int boxId : ParseFormIdList(collection, "TFCollection")) {
        TTicketFieldsTicketBox& s = settings.emplace_back();
        s.m_TicketBoxID = boxId;
        s.m_TicketFieldID = field.m_TicketFieldID;
        m_request->GetXMLFormByte(Numbered("IsRequired", boxId).c_str(), s.m_IsRequired, false);
        m_request->GetXMLFormByte(Numbered("IsViewed", boxId).c_str(), s.m_IsViewed, false);
        m_request->GetXMLFormByte(Numbered("SetDefault", boxId).c_str(), s.m_SetDefault, false);
        m_request->GetXMLFormBuffer(Numbered("DefaultValue", boxId).c_str(), s.m_DefaultValue,
                                    sizeof s.m_DefaultValue - 1, false);
        s.m_IsRequired = s.m_IsRequired ? 1 : 0;
        s.m_IsViewed = s.m_IsViewed ? 1 : 0;
        s.m_SetDefault = s.m_SetDefault ? 1 : 0;
    }

    query.Initialize(1, 0);
    query.BindParam(field.m_TicketFieldID);
    query.Execute("DELETE FROM TicketFieldsTicketBox WHERE TicketFieldID = ?");
    for (const TTicketFieldsTicketBox& s : settings) {
        query.Initialize(1, 0);
        query.BindParam(s.m_TicketBoxID);
        query.BindParam(s.m_TicketFieldID);
        query.BindParamBit(s.m_IsRequired);
        query.BindParamBit(s.m_IsViewed);
        query.BindParamBit(s.m_SetDefault);
        query.BindParam(s.m_DefaultValue);
        query.Execute(
            "INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,"
            "SetDefault,DefaultValue) VALUES(?,?,?,?,?,?)");
    }
}

void CTicketFields::Delete() {
    std::string selection;
    m_request->GetXMLFormString("SELECTID", selection, false);
    const std::vector<int> ids = ParseFormIdList(selection, "SELECTID");
    CODBCQuery& query = *m_request->m_statement;
    static const char* const kDeletes[] = {
        "DELETE FROM TicketFieldsTicket WHERE TicketFieldID=?",
        "DELETE FROM TicketFieldsTicketBox WHERE TicketFieldID=?",
        "DELETE FROM TicketFieldViews WHERE TicketFieldID=?",
        "DELETE FROM TicketFields WHERE TicketFieldID=?",
    };
    for (int id : ids) {
        const int32_t key = id;
        for (const char* sql : kDeletes) {
            query.Initialize(1, 0);
            query.BindParam(key);
            query.Execute(sql);
        }
    }
}
