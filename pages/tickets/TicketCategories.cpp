// Ticket categories: list, show, add with an access object, rename, and delete of unused
// categories with their object and its access rows. The cached list is reloaded at once.
#include "pages/tickets/TicketCategories.h"

#include "db/ODBCQuery.h"
#include "domain/Access.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "pages/framework/AgentCategories.h"
#include "pages/tickets/TicketCategories.sql.h"

namespace {

constexpr int kDefaultCategory = 1;

const LookupTable kCategories{
    .source = "TicketCategories",
    .listElement = "TicketCategoryNames",
    .rowElement = "TicketCategory",
    .newTitle = "New Ticket Category",
    .existsText = "That ticket category already exists!",
    .goneText = "Unable to edit the ticket category, it may no longer exist.",
    .showId = true,
    .descriptionLimit = kNameLimit,
    .list = kList,
    .description = kDescription,
    .otherNamed = kOtherNamed,
    .rename = kRename,
};

}  // namespace

CTicketCategories::CTicketCategories(CISAPIData* request)
    : CLookupTablePage(request, kCategories) {}

// Each agent's visible categories follow a new category in the same transaction.
int CTicketCategories::Add(const std::string& description) {
    CDbTransaction transaction(Db());
    const int32_t objectId =
        domain::AddAccessObject(Db(), kObjectTicketCategory, NewObjectRights::FollowDefaults);
    kAdd.Execute(Db(), description, objectId);
    const int32_t id = LastInsertId(Db());
    domain::CompleteAccessObject(Db(), objectId, id);
    RefreshAgentTicketCategories(Db());
    transaction.Commit();
    return id;
}

void CTicketCategories::CheckRename(int id) {
    if (id == kDefaultCategory)
        Fail(kErrInvalid, "This is the default ticket category and can't be edited!");
}

void CTicketCategories::DeleteOne(int id) {
    if (id == kDefaultCategory)
        Fail(kErrInvalid, "This is the default ticket category and can't be deleted!");
    if (kTickets.One(Db(), id).value_or(0) > 0)
        Fail(kErrInvalid, "This ticket category is assigned to Tickets and can't be deleted!");
    const std::optional<int32_t> objectId = kObjectOf.One(Db(), id);
    if (!objectId) Fail(kErrInvalid, CORVString(5u).c_str());

    // One transaction per category: a later id that fails leaves this one deleted.
    CDbTransaction transaction(Db());
    kDelete.Execute(Db(), id);
    domain::RemoveAccessObject(Db(), *objectId);
    RefreshAgentTicketCategories(Db());
    transaction.Commit();
}

void CTicketCategories::Changed() {
    InvalidateTicketCategories(true);
}
