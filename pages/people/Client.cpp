// CClient: the desktop client's and the telephony plug-in's requests. Every value that comes
// with the request is bound or parsed to integers before it reaches a statement.
#include "pages/people/Client.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/Contact.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/Client.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Alerts of these events carry their subject alone; the others name the event first.
constexpr int kSubjectOnlyEvents[] = {9, 10};

// The empty subject is tested first, so even an event listed in kSubjectOnlyEvents falls back to
// its event name when it has no subject. With the subject "Printer", event 9 gives "Printer",
// while an event 3 called "New ticket" gives "New ticket :: Printer".
std::string AlertText(int eventId, const std::string& event, const std::string& subject) {
    if (subject.empty()) return event;
    if (std::find(std::begin(kSubjectOnlyEvents), std::end(kSubjectOnlyEvents), eventId) !=
        std::end(kSubjectOnlyEvents))
        return subject;
    return event + " :: " + subject;
}

// An action name becomes reachable by its row here. Run ignores what Dispatch reports, so a name
// without a row still ends in a normal return of 0.
const CActionMap<CClient> kActions{
    {"alerts_delete", &CClient::DeleteAlerts},     {"alerts_delete_all", &CClient::DeleteAllAlerts},
    {"alerts_list", &CClient::ListAlerts},         {"contact_search", &CClient::FindContactByPhone},
    {"contact_details", &CClient::ContactDetails}, {"ticket_search", &CClient::TicketSearch},
};

}  // namespace

int CClient::Run(PageEntry_t& entry) {
    const std::string action = kActionField.Read(*m_request).action;
    // Set before the dispatch because TicketSearch writes its redirect through this pointer, which
    // is good only while Run is working on the entry.
    m_entry = &entry;
    kActions.Dispatch(*this, action);
    return 0;
}

// The right to delete is checked before the posted list is parsed. The rule of readable alerts is
// part of the statement itself, so an id the agent may not read matches no row even if it was
// posted.
void CClient::DeleteAlerts() {
    const int32_t agent = SessionAgentID();
    RequireAlertDelete(agent);
    const std::vector<int> all = ParseFormIdList(kSelectForm.Read(*m_request).list, "selectId");
    const std::vector<int32_t> ids(all.begin(), all.end());
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    // One statement runs per batch, with as many placeholders as the batch has ids. The slots are
    // built anew each time because the last batch can be shorter than the others.
    ForEachIdBatch(ids, [&](IdSpan batch) {
        CSqlBuilder slots;
        slots.Placeholders("ids", batch.size()).Fragment("readable", readable);
        kDeleteSome.Execute(Db(), slots, agent, batch, readable.Values());
    });
}

void CClient::DeleteAllAlerts() {
    const int32_t agent = SessionAgentID();
    RequireAlertDelete(agent);
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    kDeleteAll.Execute(Db(), CSqlBuilder().Fragment("readable", readable), agent,
                       readable.Values());
}

// Counts first, then reads the rows under the same rule and the same lower bound, so that Total
// and the Alert elements speak of the same set.
void CClient::ListAlerts() {
    const int maxId = kMaxIdField.Read(*m_request).maxId;
    const int32_t agent = SessionAgentID(), above = maxId;
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    const AlertCounts counts = kAlertCounts
                                   .One(Db(), CSqlBuilder().Fragment("readable", readable), above,
                                        above, agent, readable.Values())
                                   .value_or(AlertCounts{});

    CXMLDocument& doc = PageDoc();
    CXMLScope alerts(doc, "Alerts");
    // Written before the early return below, so a client with nothing new still gets its counts
    // and MaxID.
    alerts.Attr("AgentID", agent)
        .Attr("Total", counts.total)
        .Attr("Unread", counts.unread)
        .Attr("MaxID", counts.newest);
    if (counts.total <= 0) return;

    // The count just read serves as the row limit of this statement.
    const std::vector<AlertRow> rows =
        kAlerts.All(Db(), CSqlBuilder().Integer("top", counts.total).Fragment("readable", readable),
                    agent, above, readable.Values());
    // Rows are numbered from 1 to compare with FirstRow: when FirstRow is 11, the rows 1 to 10 are
    // read and skipped.
    for (size_t row = 1; row <= rows.size(); ++row) {
        if (static_cast<int>(row) < FirstRow()) continue;
        const AlertRow& alert = rows[row - 1];
        CORVString date;
        GetDateTimeString(alert.created, &date, true, true);
        // A session without an agent (id 0) has no read marks of its own, so its alerts go out as
        // viewed.
        CXMLChild(doc, "Alert")
            .Attr("ID", alert.id)
            .Attr("Viewed", agent == 0 ? 1 : alert.viewed)
            .Attr("DateCreated", date.c_str())
            .Attr("AlertEventID", alert.eventId)
            .Attr("TicketID", alert.ticketId)
            .Attr("AlertEventName", alert.event)
            .Attr("Subject", AlertText(alert.eventId, alert.event, alert.subject));
    }
}

// The answer has three cases: -1 when the actor may not view contacts, 0 when no number was posted
// or none matched, and otherwise the contact's id. A missing right is thus an answer here and not
// an exception, unlike in ContactDetails.
void CClient::FindContactByPhone() {
    int contactId = -1;
    if (domain::CContact::Level(Actor()) >= kAccessView) {
        contactId = 0;
        const std::string phone = kPhoneField.Read(*m_request).phone;
        if (!phone.empty()) {
            // Wildcards in the request match themselves only.
            CORVString pattern(phone);
            // Must come before the "%" is added, or that wildcard would be escaped too and only
            // whole numbers would match. Posted digits "4321" become the pattern "4321%".
            pattern.EscapeLikePattern();
            pattern += "%";
            // The outer optional says whether a row was found, the inner one whether its contact
            // is set; a row without a contact leaves the 0 in place.
            if (const auto found = kContactOfPhone.One(Db(), std::string(pattern.c_str()));
                found && *found)
                contactId = **found;
        }
    }
    CXMLChild(PageDoc(), "Contact").Attr("ContactID", contactId);
}

void CClient::ContactDetails() {
    domain::CContact::Require(Actor(), kAccessView);
    const int contactId = kContactField.Read(*m_request).contactId;
    // An id that names no contact is not an error: the element is still written, with the posted
    // ID and the empty fields of a default row.
    const ContactCardRow contact = kContact.One(Db(), contactId).value_or(ContactCardRow{});
    std::string address;
    // The second query is needed only when the contact names a default address; otherwise the
    // attribute stays empty.
    if (contact.defaultAddressId > 0)
        address = kContactAddress.One(Db(), contactId, contact.defaultAddressId).value_or("");

    CXMLChild(PageDoc(), "Contact")
        .Attr("ID", contactId)
        .Attrs(contact)
        .Attr("DefaultEmailAddress", address);
}

void CClient::TicketSearch() {
    const int ticketId = kTicketField.Read(*m_request).ticketId;
    // Inside "rightpane", '$' stands for the '&' of the inner page's parameters.
    const std::string url =
        "tidewell.orv?rightpane=ticketsearchresults.orv$action=search$hideleft=1$ticketid=" +
        std::to_string(ticketId) + "$MAXLINES=100$nocancel=1&ck_agentid=0";
    // For ticket 57 the inner part ends in "$ticketid=57$MAXLINES=100$nocancel=1". The one real
    // '&' after it ends the rightpane value, so ck_agentid goes to the outer page.
    m_entry->SetRedirect(url.c_str());
}
