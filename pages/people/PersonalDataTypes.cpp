// Contact property types: list, edit, save with a unique name, and delete with every value of
// the type. The cached list of types is reloaded before the next request.
#include "pages/people/PersonalDataTypes.h"

#include <cstring>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/PersonalDataTypes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

int CPersonalDataTypes::Run(PageEntry_t& entry) {
    RequireAdmin();
    const bool posted = m_request->IsXMLRequest();
    if (m_request->PageName() == "editpersonaldatatype") {
        if (posted)
            Save();
        else
            Edit(entry);
    } else if (posted) {
        Delete();
    } else {
        List();
    }
    return 0;
}

void CPersonalDataTypes::List() {
    CODBCQuery& query = *m_request->m_statement;
    TPersonalDataTypes row;
    row.List(query);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("PersonalDataTypes", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        if (row.m_BuiltIn) continue;
        doc.AddElement("PersonalDataType", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.m_PersonalDataTypeID);
        doc.SetAttribute(doc.GetChild(), "Description", row.m_TypeName);
    }
    doc.LeaveElement();
}

void CPersonalDataTypes::Edit(PageEntry_t& entry) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    TPersonalDataTypes row;
    if (id == 0) {
        entry.title = "New Property";
    } else {
        row.m_PersonalDataTypeID = id;
        if (row.Query(*m_request->m_statement) != 0) row.m_TypeName[0] = '\0';
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("PersonalDataType", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", row.m_TypeName);
}

void CPersonalDataTypes::Save() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    char name[65] = {};
    m_request->GetXMLFormBuffer("Description", name, sizeof name - 1, false);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t typeId = id;
    int32_t other = 0;
    query.Initialize(1, 0);
    query.BindParam(typeId);
    query.BindParam(name);
    query.BindCol(other);
    query.Execute(
        "SELECT PersonalDataTypeID FROM PersonalDataTypes WHERE PersonalDataTypeID<>? AND "
        "TypeName=?");
    if (query.Fetch() == 0) ORV_THROW(1540, "The property description must be unique.", 1, "");

    if (id != 0) {
        query.Initialize(1, 0);
        query.BindParam(name);
        query.BindParam(typeId);
        if (query.Execute("UPDATE PersonalDataTypes SET TypeName=? WHERE BuiltIn=0 AND "
                          "PersonalDataTypeID=?") == 100 ||
            query.GetRowCount() != 1)
            ORV_THROW(1540, "Unable to edit property, the property may no longer exist.", 1, "");
    } else {
        TPersonalDataTypes row;
        std::memcpy(row.m_TypeName, name, sizeof name);
        row.m_BuiltIn = 0;
        row.Insert(query);
    }
    InvalidatePersonalDataTypes(false);
}

void CPersonalDataTypes::Delete() {
    std::string selection;
    m_request->GetXMLFormString("SELECTID", selection, false);
    CORVString list(selection);
    list.ResetListPos();
    CODBCQuery& query = *m_request->m_statement;
    int id = 0;
    // The cache is marked stale however the loop ends: ids before a failing one are gone.
    struct Invalidate {
        CPersonalDataTypes* page;
        ~Invalidate() { page->InvalidatePersonalDataTypes(false); }
    } invalidate{this};
    while (list.GetNextInt(id)) {
        if (id <= 0) ORV_THROW(771, "A property ID must be specified", 1, "");
        TPersonalDataTypes row;
        row.m_PersonalDataTypeID = id;
        if (row.Query(query) != 0 || row.m_BuiltIn) continue;
        const int32_t typeId = id;
        query.Initialize(1, 0);
        query.BindParam(typeId);
        query.Execute("DELETE FROM PersonalData WHERE PersonalDataTypeID=?");
        query.Initialize(1, 0);
        query.BindParam(typeId);
        query.Execute("DELETE FROM PersonalDataTypes WHERE PersonalDataTypeID=?");
    }
}
