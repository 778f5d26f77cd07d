// Ticket-box owners: plain named rows edited in place. Built-in rows keep their name and the
// default owner (an id of 0 or less) cannot be deleted.
#include "pages/tickets/TicketBoxOwners.h"

namespace {

const CStatement<LookupRow()> kList{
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

const LookupTable kOwners{
    .source = "TicketBoxOwners",
    .editPage = "editticketboxowner",
    .listElement = "TicketBoxOwners",
    .rowElement = "TicketBoxOwner",
    .newTitle = "New Ticket Box Owner",
    .existsText = "That TicketBox Owner already exists!",
    .goneText = "Unable to edit the TicketBox Owner, it may no longer exist.",
    .showId = false,
    .descriptionLimit = CutTo(49),
    .list = kList,
    .description = kDescription,
    .otherNamed = kOtherNamed,
    .rename = kRename,
};

}  // namespace

CTicketBoxOwners::CTicketBoxOwners(CISAPIData* request) : CLookupTablePage(request, kOwners) {}

int CTicketBoxOwners::Add(const std::string& description) {
    kAdd.Run(Db(), description);
    return LastInsertId(Db());
}

void CTicketBoxOwners::DeleteOne(int id) {
    if (id <= 0) Fail(kErrInvalid, "This is the default TicketBox Owner and can't be deleted!");
    kDelete.Run(Db(), id);
}

void CTicketBoxOwners::Changed() {
    InvalidateTicketBoxOwners(false);
}
