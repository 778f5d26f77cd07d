// Ticket-box owners: plain named rows edited in place. Built-in rows keep their name and the
// default owner (an id of 0 or less) cannot be deleted.
#include "pages/tickets/TicketBoxOwners.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/TicketBoxOwners.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

[[noreturn]] void Fail(int code, const char* text) {
    ORV_THROW(code, text, 0, "TicketBoxOwners");
}

}  // namespace

int CTicketBoxOwners::Run(PageEntry_t& entry) {
    RequireAdmin();
    const bool posted = m_request->IsXMLRequest();
    if (m_request->PageName() == "editticketboxowner") {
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

void CTicketBoxOwners::List() {
    CODBCQuery& query = *m_request->m_statement;
    TTicketBoxOwners row;
    row.List(query);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxOwners", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("TicketBoxOwner", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.m_TicketBoxOwnerID);
        doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
    }
    doc.LeaveElement();
}

void CTicketBoxOwners::Show(PageEntry_t& entry) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    TTicketBoxOwners row;
    if (id == 0) {
        entry.title = "New Ticket Box Owner";
    } else {
        row.m_TicketBoxOwnerID = id;
        if (row.Query(*m_request->m_statement) != 0) row.m_Description[0] = '\0';
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxOwner", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
}

void CTicketBoxOwners::Save() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    char description[51] = {};
    m_request->GetXMLFormBuffer("Description", description, sizeof description - 1, false);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    int32_t other = 0;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindParam(description);
    query.BindCol(other);
    query.Execute(
        "SELECT TicketBoxOwnerID FROM TicketBoxOwners WHERE TicketBoxOwnerID<>? AND Description=?");
    if (query.Fetch() == 0) Fail(1540, "That TicketBox Owner already exists!");

    if (id != 0) {
        query.Initialize(1, 0);
        query.BindParam(description);
        query.BindParam(key);
        if (query.Execute("UPDATE TicketBoxOwners SET Description=? WHERE BuiltIn=0 AND "
                          "TicketBoxOwnerID=?") == 100 ||
            query.GetRowCount() != 1)
            Fail(1540, "Unable to edit the TicketBox Owner, it may no longer exist.");
    } else {
        TTicketBoxOwners row;
        std::memcpy(row.m_Description, description, sizeof description);
        row.Insert(query);
    }
    InvalidateTicketBoxOwners(false);
}

void CTicketBoxOwners::Delete() {
    std::string selection;
    m_request->GetXMLFormString("SELECTID", selection, false);
    const std::vector<int> ids = ParseFormIdList(selection, "SELECTID");
    CODBCQuery& query = *m_request->m_statement;
    for (int id : ids) {
        if (id <= 0) Fail(771, "This is the default TicketBox Owner and can't be deleted!");
        const int32_t key = id;
        query.Initialize(1, 0);
        query.BindParam(key);
        query.Execute("DELETE FROM TicketBoxOwners WHERE TicketBoxOwnerID=?");
    }
    InvalidateTicketBoxOwners(false);
}
