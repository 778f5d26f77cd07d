// Custom ticket fields: list, show with the per-box settings, save (name, then the settings
// of every box replaced as a whole) and delete with every value, setting and list column.
#include "pages/tickets/TicketFields.h"

#include <vector>

#include "domain/TicketFieldFns.h"
#include "foundation/XMLScope.h"
#include "pages/tickets/TicketFields.sql.h"
#include "runtime/ISAPIData.h"

namespace {

const LookupTable kFields{
    .source = "TicketFields",
    .listElement = "TicketFields",
    .rowElement = "TicketField",
    .newTitle = "New Ticket Field",
    .existsText = "That Ticket Field already exists!",
    .goneText = "Unable to edit the Ticket Field, it may no longer exist.",
    .showId = true,
    .descriptionLimit = kNameLimit,
    .list = kList,
    .description = kDescription,
    .otherNamed = kOtherNamed,
    .rename = kRename,
    .add = &kAdd,
};

}  // namespace

CTicketFields::CTicketFields(CISAPIData* request) : CLookupTablePage(request, kFields) {}

void CTicketFields::ShowMore(int id) {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope boxes(doc, "TicketFieldTicketBoxes");
        for (const BoxSetting& s : kBoxSettings.All(Db(), id))
            CXMLChild(doc, "TicketFieldTicketBox").Attrs(s);
    }
    ListTicketBoxNames(doc);
}

// The whole form is read before the old settings go, so a missing field keeps them.
void CTicketFields::SaveMore(int id) {
    std::vector<BoxSetting> settings;
    for (int boxId : kBoxListForm.Read(*m_request).boxIds) {
        BoxSetting& s = settings.emplace_back(kBoxSettingForm.Read(*m_request, boxId));
        s.ticketBoxId = boxId;
    }
    kDropBoxSettings.Execute(Db(), id);
    for (const BoxSetting& s : settings)
        kAddBoxSetting.Execute(Db(), s.ticketBoxId, id, s.isRequired, s.isViewed, s.setDefault,
                               s.defaultValue);
}

void CTicketFields::DeleteOne(int id) {
    domain::DropTicketFieldValues(Db(), id);
    for (const auto& statement : kDeletes) statement.Execute(Db(), id);
}
