// CChangeTicket: the move and merge dialogs, moving a message thread, copying one message and
// merging tickets, and the answer that tells the browser which view shows the result.
#include "pages/tickets/ChangeTicket.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "db/records/InboundMessages.h"
#include "db/records/OutboundMessages.h"
#include "db/records/TicketBoxViews.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kMergeFailure = 777;
// View type of a ticket box's own list, which every agent may open.
constexpr int kBoxListViewType = 6;

// Views that show an owned ticket. The owner's own box, or the ticket's box where that shows
// owned tickets: the OR sits inside the agent's views.
constexpr const char* kOwnedViews =
    "SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews WHERE AgentID=? AND "
    "(AgentBoxID=? OR (TicketBoxID=? AND ShowOwnedItems=1))";
constexpr const char* kOwnedClosedViews =
    "SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews WHERE AgentID=? AND "
    "ShowClosedItems=1 AND (AgentBoxID=? OR (TicketBoxID=? AND ShowOwnedItems=1))";
constexpr const char* kBoxViews =
    "SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews WHERE AgentID=? AND "
    "TicketBoxID=?";
constexpr const char* kBoxClosedViews =
    "SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews WHERE AgentID=? AND "
    "TicketBoxID=? AND ShowClosedItems=1";

}  // namespace

CChangeTicket::CChangeTicket(CISAPIData* request) : CXMLDataClass(request), m_source(request, 0) {}

void CChangeTicket::SetMessage(int messageId, bool inbound) {
    m_messageId = messageId;
    m_inbound = inbound;
}

int CChangeTicket::Run(PageEntry_t&) {
    if (!m_request->IsXMLRequest()) {
        ShowDialog();
        return 0;
    }
    std::string mergeIds;
    if (m_request->GetURLString("MergeID", mergeIds, true))
        Merge();
    else
        Move();
    return 0;
}

std::string CChangeTicket::ReadText(const char* name) {
    std::string value;
    if (m_request->GetURLString(name, value, true)) return value;
    if (m_request->IsXMLRequest() && m_request->GetXMLFormString(name, value, true)) return value;
    m_request->GetFormString(name, value, false);
    return value;
}

int CChangeTicket::ReadInt(const char* name) {
    int value = 0;
    if (m_request->GetURLInt(name, value, true)) return value;
    if (m_request->IsXMLRequest() && m_request->GetXMLFormInt(name, value, true)) return value;
    m_request->GetFormInt(name, value, false);
    return value;
}

void CChangeTicket::ReadMessageParameters() {
    m_messageId = ReadInt("MsgID");
    m_inbound = ReadText("MsgType") == "inbound";
}

void CChangeTicket::ShowDialog() {
    CXMLDocument& doc = PageDoc();
    std::string tickets;
    if (m_request->GetURLString("ticketID", tickets, true)) {
        doc.AddElement("srcTicket", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", tickets);
        doc.SetAttribute(element, "ISMULTIPLE", tickets.find(',') != std::string::npos ? 1 : 0);
        // The subjects name the tickets in the dialog; tickets the agent may not read stay
        // numbers.
        doc.EnterElement();
        for (int id : ParseFormIdList(tickets, "ticketID")) {
            CTicket ticket(m_request, id);
            try {
                ticket.Query();
            } catch (const CORVException&) {
                continue;
            }
            doc.AddElement("Ticket", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "ID", id);
            doc.SetAttribute(doc.GetChild(), "Subject", ticket.m_Subject);
        }
        doc.LeaveElement();
        return;
    }

    ReadMessageParameters();
    FindSourceTicket();
    CollectThread();
    const int live = m_source.GetMessageCount(true);
    doc.AddElement("Thread", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "TicketID", m_source.m_TicketID);
    doc.SetAttribute(doc.GetChild(), "Count", static_cast<int>(m_thread.size()));
    // Moving every message would leave an empty ticket behind: no new ticket for it then.
    if (static_cast<int>(m_thread.size()) == live)
        doc.AddElement("DisableNew", nullptr, false, true);
}

int CChangeTicket::FindSourceTicket() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = m_messageId, ticketId = 0;
    SQLLEN length = 0;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindCol(ticketId, &length);
    q.Execute(m_inbound ? "SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?"
                        : "SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?");
    const bool found = q.Fetch() == 0 && length > 0;
    q.Close();
    if (!found) ORV_THROW(kTicketFailure, "The source message no longer exists", 1, "");
    m_source.m_TicketID = ticketId;
    return ticketId;
}

void CChangeTicket::CollectThread() {
    CODBCQuery& q = *m_request->m_statement;
    std::multimap<MessageKey, MessageKey> replies;
    {
        int32_t ticket = m_source.m_TicketID, id = 0, inbound = 0, replyTo = 0, replyInbound = 0;
        SQLLEN replyLen = 0, replyInboundLen = 0;
        q.Initialize(1, 0);
        q.BindParam(ticket);
        q.BindParam(ticket);
        q.BindCol(id);
        q.BindCol(inbound);
        q.BindCol(replyTo, &replyLen);
        q.BindCol(replyInbound, &replyInboundLen);
        q.Execute(
            "SELECT InboundMessageID,1,ReplyToMsgID,ReplyToIDIsInbound FROM InboundMessages WHERE "
            "TicketID = ? UNION SELECT OutboundMessageID,0,ReplyToMsgID,ReplyToIDIsInbound FROM "
            "OutboundMessages WHERE TicketID = ? ");
        while (q.Fetch() == 0) {
            const MessageKey parent{replyLen > 0 ? replyTo : 0,
                                    replyInboundLen > 0 && replyInbound != 0};
            replies.emplace(parent, MessageKey{id, inbound != 0});
        }
        q.Close();
    }

    // Depth first, each message once: replies that point at each other end the walk.
    m_thread.clear();
    std::set<MessageKey> listed;
    std::vector<MessageKey> pending{{m_messageId, m_inbound}};
    while (!pending.empty()) {
        const MessageKey key = pending.back();
        pending.pop_back();
        if (!listed.insert(key).second) continue;
        m_thread.push_back(key);
        auto [first, last] = replies.equal_range(key);
        std::vector<MessageKey> children;
        for (auto it = first; it != last; ++it) children.push_back(it->second);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void CChangeTicket::UpdateTicketIds(const char* table, const char* keyColumn,
                                    const std::vector<int32_t>& ids) {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t destination = m_destTicketId;
    ExecuteInIdBatches(
        q, std::string("UPDATE ") + table + " SET TicketID=? WHERE " + keyColumn + " IN ", ids,
        [&] { q.BindParam(destination); });
}

void CChangeTicket::MoveThread() {
    CODBCQuery& q = *m_request->m_statement;
    const int agent = SessionAgentID();
    const int source = m_source.m_TicketID;
    std::vector<int32_t> inbound, outbound;
    for (const MessageKey& key : m_thread) (key.inbound ? inbound : outbound).push_back(key.id);

    // A half-moved thread would split a conversation over two tickets with history that claims
    // otherwise.
    CDbTransaction transaction(q);
    for (int32_t id : inbound) {
        AddTicketHistoryInboundMsgRemoved(q, source, agent, id);
        AddTicketHistoryInboundMsgAdded(q, m_destTicketId, agent, id);
    }
    UpdateTicketIds("InboundMessages", "InboundMessageID", inbound);
    for (int32_t id : outbound) {
        AddTicketHistoryOutboundMsgRemoved(q, source, agent, id);
        AddTicketHistoryOutboundMsgAdded(q, m_destTicketId, agent, id);
    }
    UpdateTicketIds("OutboundMessages", "OutboundMessageID", outbound);
    transaction.Commit();
}

void CChangeTicket::CopyMessage() {
    CODBCQuery& q = *m_request->m_statement;
    const int agent = SessionAgentID();
    // The message row again, in the destination ticket.
    const auto copyRow = [&](auto& message) {
        if (message.Query(q) != 0)
            ORV_THROW(kTicketFailure, "The source message no longer exists", 1, "");
        message.m_TicketID = m_destTicketId;
        return message.Insert(q);
    };
    int32_t copyId = 0;
    if (m_inbound) {
        TInboundMessages message;
        message.m_InboundMessageID = m_messageId;
        copyId = copyRow(message);
    } else {
        TOutboundMessages message;
        message.m_OutboundMessageID = m_messageId;
        copyId = copyRow(message);
    }
    // The copy shares the original's attachment rows and files.
    const int32_t original = m_messageId;
    q.Initialize(1, 0);
    q.BindParam(copyId);
    q.BindParam(original);
    q.Execute(m_inbound
                  ? "INSERT INTO InboundMessageAttachments (InboundMessageID, AttachmentID) "
                    "SELECT ?, AttachmentID FROM InboundMessageAttachments WHERE "
                    "InboundMessageID=?"
                  : "INSERT INTO OutboundMessageAttachments (OutboundMessageID, AttachmentID) "
                    "SELECT ?, AttachmentID FROM OutboundMessageAttachments WHERE "
                    "OutboundMessageID=?");
    if (m_inbound)
        AddTicketHistoryInboundMsgAdded(q, m_destTicketId, agent, copyId);
    else
        AddTicketHistoryOutboundMsgAdded(q, m_destTicketId, agent, copyId);

    if (m_source.IsActivityEnabled(kActivityCopiedMessage))
        m_source.LogAgentActivity(agent, kActivityCopiedMessage, m_messageId, m_source.m_TicketID,
                                  copyId, m_inbound ? "1" : "0",
                                  std::to_string(m_destTicketId).c_str());
}

void CChangeTicket::Move() {
    ReadMessageParameters();
    m_destTicketId = ReadInt("DestTicketID");
    std::string showDest;
    int view = 0;
    m_request->GetURLString("ChangeTicketShowDest", showDest, false);
    m_request->GetURLInt("ChangeTicketBoxView", view, false);
    FindSourceTicket();
    m_source.RequireDelete(true);
    m_source.Lock(false);
    CTicket destination(m_request, m_destTicketId);
    destination.RequireEdit(true);

    CollectThread();
    MoveThread();
    if (m_source.GetMessageCount(false) == 0 && m_source.GetNoteCount() == 0)
        m_source.Delete(false);

    CXMLDocument& doc = PageDoc();
    doc.AddElement("DestTicket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_destTicketId);
    GenerateViewXML(m_destTicketId, view, showDest == "true");
}

void CChangeTicket::Merge() {
    std::string action;
    if (!m_request->GetURLString("Action", action, true)) return;
    std::string text;
    m_request->GetURLString("MergeID", text, false);
    std::vector<int> ids;
    for (int id : ParseFormIdList(text, "MergeID"))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);

    int destination = 0;
    if (action == "merge") {
        if (text.find(',') != std::string::npos && !ids.empty())
            destination = *std::max_element(ids.begin(), ids.end());
    } else if (action == "mergeExist") {
        destination = ReadInt("destTicketId");
    }
    if (destination <= 0) ORV_THROW(kTicketFailure, "Destination TicketID not defined!", 0, "");
    int view = 0;
    m_request->GetURLInt("ChangeTicketBoxView", view, false);

    CTicket target(m_request, destination);
    target.RequireEdit(true);
    // A merged ticket leaves the lists as a deleted one does: it takes the right to delete it.
    // Every right is checked before the first merge, so a refusal changes nothing.
    for (int id : ids) {
        if (id == destination) continue;
        CTicket ticket(m_request, id);
        ticket.RequireDelete(true);
    }
    for (int id : ids) {
        if (id == destination) continue;
        CTicket ticket(m_request, id);
        if (!ticket.Merge(destination, true))
            ORV_THROW(kMergeFailure, "Ticket Merge operation failed with unknown error!", 1, "");
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("DestTicket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", destination);
    GenerateViewXML(destination, view, true);
}

void CChangeTicket::GenerateViewXML(int destTicketId, int currentViewId, bool showDest) {
    CODBCQuery& q = *m_request->m_statement;
    int id = currentViewId;
    int type = kBoxListViewType;
    if (!showDest) {
        // A view id of 0 or below stands for a box's own list, which has no row.
        if (currentViewId > 0) {
            TTicketBoxViews view;
            view.m_TicketBoxViewID = currentViewId;
            type = view.Query(q) == 0 ? view.m_TicketBoxViewTypeID : 0;
        }
    } else {
        TTickets ticket;
        ticket.m_TicketID = destTicketId;
        if (ticket.Query(q) != 0) ticket = TTickets();
        const int owner = ticket.m_OwnerID, box = ticket.m_TicketBoxID,
                  state = ticket.m_TicketStateID;
        const char* sql = nullptr;
        bool byOwner = true;
        if (owner > 0)
            sql = state > kTicketClosed ? kOwnedViews : kOwnedClosedViews;
        else if (owner < 0 || state < kTicketClosed)
            sql = kOwnedClosedViews;
        else {
            sql = state > kTicketClosed ? kBoxViews : kBoxClosedViews;
            byOwner = false;
        }
        id = 0;
        type = kBoxListViewType;
        if (ticket.m_TicketID == destTicketId && destTicketId > 0) {
            const int32_t agent = SessionAgentID(), ownerId = owner, boxId = box;
            int32_t viewId = 0, viewType = 0;
            SQLLEN typeLen = 0;
            q.Initialize(1, 0);
            q.BindParam(agent);
            if (byOwner) q.BindParam(ownerId);
            q.BindParam(boxId);
            q.BindCol(viewId);
            q.BindCol(viewType, &typeLen);
            q.Execute(sql);
            bool chosen = false;
            while (q.Fetch() == 0) {
                const int rowType = typeLen > 0 ? viewType : 0;
                if (viewId == currentViewId) {
                    id = viewId;
                    type = rowType;
                    break;
                }
                // The box's own list is the last resort: any other view that shows the ticket
                // takes its place.
                if (!chosen || type == kBoxListViewType) {
                    id = viewId;
                    type = rowType;
                    chosen = true;
                }
            }
            q.Close();
        }
        if (id == 0) {
            id = -box;
            type = kBoxListViewType;
        }
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxView", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", id);
    doc.SetAttribute(doc.GetChild(), "TYPE", type);
}
