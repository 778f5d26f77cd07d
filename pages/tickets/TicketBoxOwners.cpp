// Ticket-box owners: plain named rows edited in place. Built-in rows keep their name and the
// default owner (an id of 0 or less) cannot be deleted.
#include "pages/tickets/TicketBoxOwners.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

struct OwnerRow {
    int32_t id = 0;
    std::string description;
    auto Columns() { return std::tie(id, description); }
};

const CStatement<OwnerRow()> kList{
    "TicketBoxOwners.List",
    "SELECT TicketBoxOwnerID,Description FROM TicketBoxOwners ORDER BY Description"};
const CStatement<std::string(int32_t)> kDescription{
    "TicketBoxOwners.Description",
    "SELECT Description FROM TicketBoxOwners WHERE TicketBoxOwnerID=?"};
const CStatement<int32_t(int32_t, std::string)> kOtherNamed{
    "TicketBoxOwners.OtherNamed",
    "SELECT TicketBoxOwnerID FROM TicketBoxOwners WHERE TicketBoxOwnerID<>? AND Description=?"};
const CStatement<void(std::string, int32_t)> kRename{
    "TicketBoxOwners.Rename",
    "UPDATE TicketBoxOwners SET Description=? WHERE BuiltIn=0 AND TicketBoxOwnerID=?"};
const CStatement<void(std::string)> kAdd{"TicketBoxOwners.Add",
                                         "INSERT INTO TicketBoxOwners (Description) VALUES (?)"};
const CStatement<void(int32_t)> kDelete{"TicketBoxOwners.Delete",
                                        "DELETE FROM TicketBoxOwners WHERE TicketBoxOwnerID=?"};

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
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxOwners", nullptr, false, true);
    doc.EnterElement();
    for (const OwnerRow& row : kList.All(Db())) {
        doc.AddElement("TicketBoxOwner", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.id);
        doc.SetAttribute(doc.GetChild(), "Description", row.description.c_str());
    }
    doc.LeaveElement();
}

void CTicketBoxOwners::Show(PageEntry_t& entry) {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    std::string description;
    if (id == 0)
        entry.title = "New TicketBox Owner";
    else
        description = kDescription.One(Db(), id).value_or("");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxOwner", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Description", description.c_str());
}

void CTicketBoxOwners::Save() {
    int id = 0;
    m_request->GetURLInt("ID", id, false);
    std::string description;
    m_request->GetXMLFormString("Description", description, false);
    if (description.size() > 49) description.resize(49);

    if (kOtherNamed.One(Db(), id, description)) Fail(1540, "That TicketBox Owner already exists!");
    if (id != 0) {
        if (kRename.Run(Db(), description, id) != 1)
            Fail(1540, "Unable to edit the TicketBox Owner, it may no longer exist.");
    } else {
        kAdd.Run(Db(), description);
    }
    InvalidateTicketBoxOwners(false);
}

void CTicketBoxOwners::Delete() {
    std::string selection;
    m_request->GetXMLFormString("SELECTID", selection, false);
    for (int id : ParseFormIdList(selection, "SELECTID")) {
        if (id <= 0) Fail(771, "This is the default TicketBox Owner and can't be deleted!");
        kDelete.Run(Db(), id);
    }
    InvalidateTicketBoxOwners(false);
}
