// Ticket-box owners: plain named rows edited in place. Built-in rows keep their name and the
// default owner (an id of 0 or less) cannot be deleted.
#include "pages/tickets/TicketBoxOwners.h"

#include "pages/tickets/TicketBoxOwners.sql.h"

namespace {

const LookupTable kOwners{
    .source = "TicketBoxOwners",
    .listElement = "TicketBoxOwners",
    .rowElement = "TicketBoxOwner",
    .newTitle = "New TicketBox Owner",
    .existsText = "That TicketBox Owner already exists!",
    .goneText = "Unable to edit the TicketBox Owner, it may no longer exist.",
    .showId = false,
    .descriptionLimit = kNameLimit,
    .list = kList,
    .description = kDescription,
    .otherNamed = kOtherNamed,
    .rename = kRename,
    .add = &kAdd,
};

}  // namespace

CTicketBoxOwners::CTicketBoxOwners(CISAPIData* request) : CLookupTablePage(request, kOwners) {}

void CTicketBoxOwners::DeleteOne(int id) {
    if (id <= 0) Fail(kErrInvalid, "This is the default TicketBox Owner and can't be deleted!");
    kDelete.Execute(Db(), id);
}

void CTicketBoxOwners::Changed() {
    InvalidateTicketBoxOwners(false);
}
