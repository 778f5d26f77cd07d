// The alert subscription pages of the administrators. A subscription names an event, a method
// and one recipient (an agent, a group or an address), optionally limited to one ticket box.
#include "pages/routing/AlertConfig.h"

#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.h"
#include "pages/routing/AlertConfig.sql.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Events about one agent's own tickets and messages: a ticket box means nothing to them.
bool IsBoxlessEvent(int eventId) {
    // Both ends count: 12, 13 and 14 are boxless, 11 and 15 are not.
    return eventId >= 12 && eventId <= 14;
}

// The first id of the URL list "SelectID", 0 when absent.
int SelectedId(const CISAPIData& request) {
    const std::optional<std::string> text = kSelectedField.Read(request).text;
    // The 0 for an absent field carries meaning for both callers: Show then loads no subscription,
    // and Update inserts a new one.
    return text ? FirstFormId(*text, "SelectID") : 0;
}

}  // namespace

bool CAlertConfig::RunListAction(std::string_view action) {
    static const CActionMap<CAlertConfig> kActions{{"delete", &CAlertConfig::Delete}};
    return kActions.Dispatch(*this, action);
}

void CAlertConfig::Delete() {
    const std::string text = kDeleteField.Read(*m_request).text;
    // Each id is deleted by its own statement and the row count is not looked at, so an id that
    // matches no row is passed over, unlike in Update, which insists on exactly one row.
    for (int id : ParseFormIdList(text, "SelectID")) kDelete.Execute(Db(), id);
}

void CAlertConfig::List() {
    CXMLDocument& doc = PageDoc();
    for (const Alert& alert : kList.All(Db())) {
        CXMLChild element(doc, "Alert");
        element.Attr("ID", alert.id)
            .Attr("AlertEventName", AlertEventName(*m_request->m_cache, alert.eventId));
        // Stays "Unknown" when the method is not in the cache, so the subscription is still listed
        // and can be selected for deletion.
        std::string name = "Unknown";
        {
            AlertMethodsRow method;
            if (m_request->m_cache->m_AlertMethods.Find(alert.methodId, method))
                name = method.Description;
        }
        element.Attr("AlertMethodName", name);

        std::string recipient;
        // An id of 0 means that kind of recipient is not set. The agent is tried first, then the
        // group, and the address is what remains: agent 0 with group 4 shows the name of group 4
        // followed by " (Group)".
        if (alert.agentId != 0) {
            GetAgentName(alert.agentId, recipient);
        } else if (alert.groupId != 0) {
            GetGroupName(alert.groupId, recipient);
            recipient += " (Group)";
        } else {
            recipient = alert.emailAddress;
        }
        element.Attr("Recipient", recipient).Attr("FromEmailAddress", alert.fromEmailAddress);

        std::string box;
        // Box 0 means no limit to one box, which is worth saying only where a box could apply:
        // event 5 shows "Any TicketBox", event 13 an empty name. A box id whose name is not found
        // shows "Unknown".
        if (alert.ticketBoxId != 0) {
            if (!GetTicketBoxName(alert.ticketBoxId, box)) box = "Unknown";
        } else if (!IsBoxlessEvent(alert.eventId)) {
            box = "Any TicketBox";
        }
        element.Attr("TicketBoxName", box);
    }
}

void CAlertConfig::Show() {
    Alert row;
    const int id = SelectedId(*m_request);
    if (id != 0) {
        const std::optional<Alert> stored = kOne.One(Db(), id);
        // An id was asked for but its row is gone, for example deleted from another browser
        // window. Falling through would show the form for a new subscription instead.
        if (!stored) {
            CORVString text;
            text.Format("The specified alert (%d) no longer exists in the database", id);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
        row = *stored;
    }
    CXMLDocument& doc = PageDoc();
    // Without a loaded subscription no Alert element is written, and the page carries just the
    // choices for an empty form.
    if (row.id != 0) {
        AlertEventsRow event;
        // An event that is not in the cache counts as needing no ticket box; event must not be
        // read unless it was found.
        const bool known = m_request->m_cache->m_AlertEvents.Find(row.eventId, event);
        CXMLChild(doc, "Alert")
            .Attrs(row)
            .Attr("NeedTicketBoxID", known && event.NeedTicketBoxID ? 1 : 0);
    }
    ListAlertMethods();
    ListAlertEvents();
    ListAgentNames(0, 0);
    ListGroupNames();
    // Adds the choice with ID 0, the value that List shows as "Any TicketBox".
    AppendTicketBoxNamesWithAny(*m_request->m_cache, PageDoc());

    std::string address;
    GetServerParameter(SP_SYSTEM_EMAIL, address, "");
    CXMLChild(doc, "SystemEmailAddress").Text(address, true);
}

void CAlertConfig::Update() {
    const CISAPIData& r = *m_request;
    Alert row;
    kAlertHead.ReadInto(r, row);
    // The posted kind decides which one recipient field is read: none means the address, "Agent"
    // the agent, and any other value the group. The other recipient members keep their initial
    // values, which List relies on when it picks the recipient to show.
    const std::optional<std::string> agentOrGroup = kKindField.Read(r).kind;
    if (!agentOrGroup) {
        kAddressForm.ReadInto(r, row);
    } else if (*agentOrGroup == "Agent") {
        kAgentField.ReadInto(r, row);
    } else {
        kGroupField.ReadInto(r, row);
    }
    const int id = SelectedId(*m_request);

    // Runs before both the insert and the update. The sender address is not passed to the check,
    // so a subscription that differs from a stored one in that alone is not told apart from it.
    if (kSame.One(Db(), id, row.agentId, row.eventId, row.methodId, row.emailAddress,
                  row.ticketBoxId, row.groupId))
        ThrowDuplicateAlert();
    if (id == 0) {
        kInsert.Execute(Db(), row.eventId, row.methodId, row.agentId, row.groupId, row.ticketBoxId,
                        row.emailAddress, row.fromEmailAddress);
        return;
    }
    // The id is bound last, after the column values. A count other than one, as when the
    // subscription was deleted while its form was open, is reported instead of passing as saved.
    if (kUpdate.Execute(Db(), row.eventId, row.methodId, row.agentId, row.groupId, row.ticketBoxId,
                        row.emailAddress, row.fromEmailAddress, id) != 1)
        ORV_THROW(kErrInvalid, "Unable to save alert", 1, "");
}
