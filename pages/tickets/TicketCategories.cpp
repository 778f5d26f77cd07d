// Ticket categories: list, show, add with an access object, rename, and delete of unused
// categories with their object and its access rows. The cached list is reloaded at once.
#include "pages/tickets/TicketCategories.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/TicketCategories.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int32_t kObjectTicketCategory = 6;
constexpr int kDefaultCategory = 1;

[[noreturn]] void Fail(int code, const char* text) {
    ORV_THROW(code, text, 0, "TicketCategories");
}

}  // namespace

int CTicketCategories::Run(PageEntry_t& entry) {
    RequireAdmin();
    const bool posted = m_request->IsXMLRequest();
    if (m_request->PageName() == "editticketcategory") {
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

void CTicketCategories::List() {
    CODBCQuery& query = *m_request->m_statement;
    TTicketCategories row;
    row.List(query);
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketCategoryNames", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("TicketCategory", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.m_TicketCategoryID);
        doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
    }
    doc.LeaveElement();
}

void CTicketCategories::Show(PageEntry_t& entry) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    TTicketCategories row;
    if (id == 0) {
        entry.title = "New Ticket Category";
    } else {
        row.m_TicketCategoryID = id;
        if (row.Query(*m_request->m_statement) != 0) row.m_Description[0] = '\0';
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketCategory", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
    doc.SetAttribute(doc.GetChild(), "ID", id);
}

void CTicketCategories::Save() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    TTicketCategories row;
    m_request->GetXMLFormBuffer("Description", row.m_Description, sizeof row.m_Description - 1,
                                false);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    int32_t other = 0;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindParam(row.m_Description);
    query.BindCol(other);
    query.Execute(
        "SELECT TicketCategoryID FROM TicketCategories WHERE TicketCategoryID<>? AND "
        "Description=?");
    if (query.Fetch() == 0) Fail(1540, "That ticket category already exists!");

    if (id == 0) {
        // Each agent's visible categories follow a new category in the same transaction.
        CDbTransaction transaction(query);
        query.Initialize(1, 0);
        query.BindParam(kObjectTicketCategory);
        query.Execute("INSERT INTO Objects (ObjectTypeID) VALUES (?)");
        row.m_ObjectID = query.GetLastInsertID();
        row.m_BuiltIn = 0;
        row.Insert(query);

        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        SQLLEN nowLen = sizeof now;
        query.Initialize(1, 0);
        query.BindParam(row.m_TicketCategoryID);
        query.BindParam(now, &nowLen);
        query.BindParam(row.m_ObjectID);
        query.Execute("UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?");
        RefreshAgentTicketCategories(query);
        transaction.Commit();
    } else if (id == kDefaultCategory) {
        Fail(771, "This is the default ticket category and can't be edited!");
    } else {
        query.Initialize(1, 0);
        query.BindParam(row.m_Description);
        query.BindParam(key);
        if (query.Execute("UPDATE TicketCategories SET Description=? WHERE BuiltIn=0 AND "
                          "TicketCategoryID=?") == 100 ||
            query.GetRowCount() != 1)
            Fail(1540, "Unable to edit the ticket category, it may no longer exist.");
    }
    InvalidateTicketCategories(true);
}

void CTicketCategories::Delete() {
    std::string selection;
    m_request->GetXMLFormString("SELECTID", selection, false);
    const std::vector<int> ids = ParseFormIdList(selection, "SELECTID");
    CODBCQuery& query = *m_request->m_statement;
    for (int id : ids) {
        if (id == kDefaultCategory)
            Fail(771, "This is the default ticket category and can't be deleted!");
        const int32_t key = id;

        // Tickets in the trash count too: they still name the category.
        int32_t tickets = 0;
        query.Initialize(1, 0);
        query.BindParam(key);
        query.BindCol(tickets);
        query.Execute("SELECT COUNT(TicketID) FROM Tickets WHERE TicketCategoryID=?");
        if (query.Fetch() != 0) Fail(771, CORVString(5u).c_str());
        if (tickets > 0)
            Fail(771, "This ticket category is assigned to Tickets and can't be deleted!");

        int32_t objectId = 0;
        query.Initialize(1, 0);
        query.BindParam(key);
        query.BindCol(objectId);
        query.Execute("SELECT ObjectID FROM TicketCategories WHERE TicketCategoryID=?");
        if (query.Fetch() != 0) Fail(771, CORVString(5u).c_str());

        // One transaction per category: a later id that fails leaves this one deleted.
        CDbTransaction transaction(query);
        query.Initialize(1, 0);
        query.BindParam(key);
        query.Execute("DELETE FROM TicketCategories WHERE TicketCategoryID=?");
        query.Initialize(1, 0);
        query.BindParam(objectId);
        query.Execute("DELETE FROM AccessControl WHERE ObjectID=?");
        query.Initialize(1, 0);
        query.BindParam(objectId);
        query.Execute("DELETE FROM Objects WHERE ObjectID=?");
        RefreshAgentTicketCategories(query);
        transaction.Commit();
    }
    InvalidateTicketCategories(true);
}
