// CChangeTicket: the move and merge dialogs, moving a message thread, copying one message and
// merging tickets, and the answer that tells the browser which view shows the result.
#include "pages/tickets/ChangeTicket.h"

#include <algorithm>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TBVInfo.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/tickets/ChangeTicket.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// How each merge action picks the ticket the others go into: the newest of those named, or the
// one the agent chose in the dialog.
enum class MergeInto { NewestNamed, Chosen };
const CKeyMap<MergeInto> kMergeActions{
    {"merge", MergeInto::NewestNamed},
    {"mergeExist", MergeInto::Chosen},
};

}  // namespace

CChangeTicket::CChangeTicket(CISAPIData* request) : CXMLDataClass(request), m_source(Actor(), 0) {}

void CChangeTicket::SetMessage(int messageId, bool inbound) {
    m_messageId = messageId;
    m_inbound = inbound;
}

int CChangeTicket::Run(PageEntry_t& entry) {
    if (!m_request->IsXMLRequest()) {
        // The page's own title names its other dialog, the move of a message.
        const std::optional<std::string> tickets = kDialogForm.Read(*m_request).tickets;
        if (tickets) entry.title = "Merge Tickets";
        ShowDialog(tickets);
        return 0;
    }
    if (const std::optional<std::string> merged = kMergeSwitch.Read(*m_request).mergeIds)
        Merge(*merged);
    else
        Move();
    return 0;
}

void CChangeTicket::ReadMessageParameters() {
    const MessageForm message = kMessageForm.Read(*m_request);
    m_messageId = message.id;
    m_inbound = message.type == "inbound";
}

void CChangeTicket::ShowDialog(const std::optional<std::string>& merged) {
    CXMLDocument& doc = PageDoc();
    if (merged) {
        const std::string& tickets = *merged;
        CXMLScope source(doc, "srcTicket");
        source.Attr("ID", tickets)
            .Attr("ISMULTIPLE", tickets.find(',') != std::string::npos ? 1 : 0);
        // The subjects name the tickets in the dialog; tickets the agent may not read stay
        // numbers. The level and the refusal tell the dialog, before it asks anything, whether a
        // ticket he names may receive the change.
        for (int id : ParseFormIdList(tickets, "ticketID")) {
            domain::CTicket ticket(Actor(), id);
            try {
                ticket.Query();
            } catch (const CORVException&) {
                continue;
            }
            CXMLChild element(doc, "Ticket");
            element.Attr("ID", id)
                .Attr("Subject", ticket.Row().Subject)
                .Attr("AccessLevel", ticket.AccessLevel());
            if (const std::optional<std::string> refusal = ticket.RefusalToReceive(0))
                element.Attr("Refusal", *refusal);
        }
        return;
    }

    ReadMessageParameters();
    FindSourceTicket();
    m_source.RequireRead(true);
    CollectThread();
    CXMLChild(doc, "Thread")
        .Attr("TicketID", m_source.Id())
        .Attr("Count", static_cast<int>(m_thread.size()));
    // Moving every message would leave an empty ticket behind: no new ticket for it then. With
    // no note either, the ticket goes to the trash, which the dialog says before.
    if (!m_source.KeepsAMessageWithout(m_thread)) {
        doc.AddElement("DisableNew", nullptr, false, true);
        if (m_source.GetNoteCount() == 0) doc.AddElement("TrashesSource", nullptr, false, true);
    }
}

int CChangeTicket::FindSourceTicket() {
    // A message without a ticket is as gone as a deleted one.
    const std::optional<int32_t> ticketId = (m_inbound ? kInboundTicket : kOutboundTicket)
                                                .One(Db(), m_messageId)
                                                .value_or(std::nullopt);
    if (!ticketId) ORV_THROW(kTicketFailure, "The source message no longer exists", 1, "");
    m_source.SetId(*ticketId);
    return *ticketId;
}

void CChangeTicket::CollectThread() {
    m_thread = m_source.ThreadOf({m_messageId, m_inbound});
}

void CChangeTicket::MoveThread() {
    m_source.MoveThread({m_messageId, m_inbound}, m_destTicketId,
                        domain::CTicket::WhenEmptied::Keep, m_receiver);
}

void CChangeTicket::CopyMessage() {
    m_source.CopyMessage(m_messageId, m_inbound, m_destTicketId, m_receiver);
}

void CChangeTicket::Move() {
    ReadMessageParameters();
    m_destTicketId = kDestinationForm.Read(*m_request).id;
    const MoveForm form = kMoveForm.Read(*m_request);
    FindSourceTicket();
    m_source.RequireDelete(true);
    // Before the agent is asked anything.
    domain::CTicket(Actor(), m_destTicketId).RequireReceiving(m_source.Id());

    // A ticket left with nothing goes to the trash: never without the agent's word for it.
    using Outcome = domain::CTicket::MoveOutcome;
    const Outcome outcome =
        m_source.MoveThread({m_messageId, m_inbound}, m_destTicketId,
                            form.confirmed == 1 ? domain::CTicket::WhenEmptied::Trash
                                                : domain::CTicket::WhenEmptied::Ask);
    if (outcome == Outcome::WouldEmpty) {
        CORVString text;
        text.Format(
            "Ticket %d has no other messages and no notes: moving these sends it to the trash. "
            "Move them anyway?",
            m_source.Id());
        CXMLChild(PageDoc(), "ConfirmTrash").Attr("TicketID", m_source.Id()).Text(text.str());
        return;
    }
    const bool trashed = outcome == Outcome::MovedAndTrashed;
    CXMLChild(PageDoc(), "SourceTicket").Attr("ID", m_source.Id()).Attr("Trashed", trashed ? 1 : 0);
    CXMLChild(PageDoc(), "DestTicket").Attr("ID", m_destTicketId);
    GenerateViewXML(m_destTicketId, form.view, form.showDest == "true");
}

void CChangeTicket::Merge(const std::string& text) {
    const std::optional<std::string> given = kMergeForm.Read(*m_request).action;
    if (!given) return;
    const std::string& action = *given;
    std::vector<int> ids;
    for (int id : ParseFormIdList(text, "MergeID"))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);

    int destination = 0;
    if (const MergeInto* into = kMergeActions.Find(action)) {
        if (*into == MergeInto::Chosen)
            destination = kMergeDestinationForm.Read(*m_request).id;
        else if (text.find(',') != std::string::npos && !ids.empty())
            destination = *std::max_element(ids.begin(), ids.end());
    }
    if (destination <= 0) ORV_THROW(kTicketFailure, "Destination TicketID not defined!", 0, "");
    const int view = kViewForm.Read(*m_request).view;

    domain::CTicket(Actor(), destination).RequireReceiving(0);
    // A merged ticket leaves the lists as a deleted one does: it takes the right to delete it.
    // Every right is checked before the first merge, so a refusal changes nothing.
    for (int id : ids) {
        if (id == destination) continue;
        domain::CTicket(Actor(), id).RequireDelete(true);
    }
    for (int id : ids) {
        if (id == destination) continue;
        domain::CTicket ticket(Actor(), id);
        if (!ticket.Merge(destination, true))
            ORV_THROW(kErrMerge, "Ticket Merge operation failed with unknown error!", 1, "");
    }

    CXMLChild(PageDoc(), "DestTicket").Attr("ID", destination);
    GenerateViewXML(destination, view, true);
}

void CChangeTicket::GenerateViewXML(int destTicketId, int currentViewId, bool showDest) {
    int id = currentViewId;
    int type = kViewTicketBox;
    if (!showDest) {
        // A view id of 0 or below stands for a box's own list, which has no row.
        if (currentViewId > 0) type = kViewType.One(Db(), currentViewId).value_or(0);
    } else {
        const std::optional<PlaceRow> place =
            destTicketId > 0 ? kPlace.One(Db(), destTicketId) : std::nullopt;
        const PlaceRow ticket = place.value_or(PlaceRow{});
        const int32_t agent = SessionAgentID();
        std::vector<ViewRow> views;
        if (place) {
            if (ticket.owner > 0)
                views = (ticket.state > kTicketClosed ? kOwnedViews : kOwnedClosedViews)
                            .All(Db(), agent, ticket.owner, ticket.box);
            else if (ticket.owner < 0 || ticket.state < kTicketClosed)
                views = kOwnedClosedViews.All(Db(), agent, ticket.owner, ticket.box);
            else
                views = (ticket.state > kTicketClosed ? kBoxViews : kBoxClosedViews)
                            .All(Db(), agent, ticket.box);
        }
        id = 0;
        type = kViewTicketBox;
        bool chosen = false;
        for (const ViewRow& view : views) {
            if (view.id == currentViewId) {
                id = view.id;
                type = view.type;
                break;
            }
            // The box's own list is the last resort: any other view that shows the ticket
            // takes its place.
            if (!chosen || type == kViewTicketBox) {
                id = view.id;
                type = view.type;
                chosen = true;
            }
        }
        if (id == 0) {
            id = -ticket.box;
            type = kViewTicketBox;
        }
    }
    CXMLChild(PageDoc(), "TicketBoxView").Attr("ID", id).Attr("TYPE", type);
}
