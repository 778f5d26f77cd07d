// The left pane's tree of views and ticket boxes. It changes nothing except creating the
// agent's own approvals and notes views when they are missing.
#include "pages/tickets/TicketBoxView.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.h"
#include "domain/TicketReadRule.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/UnreadCounts.h"
#include "pages/tickets/ListedTicket.h"
#include "pages/tickets/TicketBoxView.sql.h"
#include "runtime/ISAPIData.h"

namespace {

using Clock = std::chrono::steady_clock;

using AgentViewRow = CTicketBoxView::AgentViewRow;

}  // namespace

int CTicketBoxView::Run(PageEntry_t&) {
    std::string value;
    GetServerParameter(SP_ENABLE_MY_TICKETS, value, "0");
    m_myTickets = std::atoi(value.c_str()) != 0;
    GetServerParameter(SP_ENABLE_PUBLIC_TICKET_BOXES, value, "0");
    m_publicBoxes = std::atoi(value.c_str()) != 0;
    GetServerParameter(SP_ENABLE_AGENT_VIEWS, value, "0");
    m_agentViews = std::atoi(value.c_str()) != 0;
    WriteTicketBoxList();
    return 0;
}

void CTicketBoxView::WriteTicketBoxList() {
    CXMLScope list(PageDoc(), "TicketBoxList");
    CORVString url;
    url.Format("%sticketboxlist.orv?OutputXML=1", m_request->m_urlSubDir.c_str());
    list.Attr("URL", url.c_str());
    ListPrivateViews();
    ListPublicViews();
}

void CTicketBoxView::QueryAgentViews(std::vector<AgentViewRow>& rows, bool& ownApprovals,
                                     bool& ownNotes) {
    const int agent = SessionAgentID();
    rows.clear();
    ownApprovals = ownNotes = false;
    for (const AgentViewRow& row : kAgentViews.All(Db(), agent)) {
        const bool own = row.AgentBoxID == agent;
        if (row.TicketBoxViewTypeID == kViewApprovals) {
            if (!own) continue;
            ownApprovals = true;
        }
        if (own && row.TicketBoxViewTypeID == kViewNotes) ownNotes = true;
        rows.push_back(row);
    }
}

void CTicketBoxView::ListPrivateViews() {
    const auto start = Clock::now();
    CXMLDocument& doc = PageDoc();
    const int agent = SessionAgentID();

    std::vector<AgentViewRow> rows;
    bool ownApprovals = false, ownNotes = false;
    QueryAgentViews(rows, ownApprovals, ownNotes);
    for (auto [seen, add] :
         {std::pair{ownApprovals, &kAddApprovalsView}, std::pair{ownNotes, &kAddNotesView}}) {
        if (seen) continue;
        add->Execute(Db(), agent, agent);
        QueryAgentViews(rows, ownApprovals, ownNotes);
    }

    // One "Agent" per agent box, entered while its views are written.
    std::optional<CXMLScope> agentBox;
    int currentBox = -1;
    for (const AgentViewRow& row : rows) {
        const bool own = row.AgentBoxID == agent;
        if (row.AgentBoxID != currentBox) {
            agentBox.reset();
            currentBox = row.AgentBoxID;
            agentBox.emplace(doc, "Agent");
            std::string name;
            GetAgentName(row.AgentBoxID, name);
            agentBox->Attr("Name", name)
                .Attr("ID", row.AgentBoxID)
                .Attr("LoggedOnAgent", own ? "1" : "0")
                .Attr("Status", GetAccessLevel(kObjectAgent, row.AgentBoxID) >=
                                        (own ? kAccessView : kAccessChange)
                                    ? 0
                                    : 1);
        }
        CXMLScope box(doc, "TicketBox");
        box.Attr("ViewID", row.TicketBoxViewID);
        if (row.TicketBoxViewTypeID == kViewMyTickets) {
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            box.Attr("TypeID", row.TicketBoxViewTypeID);
            const bool unreadOn = own ? m_myTickets : m_agentViews;
            box.Attr("unread_count",
                     unreadOn ? GetFolderUnreadCount(row.AgentBoxID, row.ShowClosedItems, 0) : -1);
            box.Attr("Count",
                     domain::CountTicketsInView(Db(), kViewMyTickets, 0, row.AgentBoxID, false,
                                                row.ShowClosedItems, 0, SessionReader()));
            ListMyFolders(row.AgentBoxID);
        } else if (row.TicketBoxViewTypeID == kViewAlerts) {
            const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
            const AlertCount alerts = kAlertCounts
                                          .One(Db(), CSqlBuilder().Fragment("readable", readable),
                                               row.AgentBoxID, readable.Values())
                                          .value_or(AlertCount{});
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            box.Attr("Count", alerts.count);
            if (own) {
                box.Attr("Bold", alerts.unviewed > 0 ? 1 : 0);
                box.Attr("unread_count", m_myTickets ? alerts.unviewed : -1);
            }
            box.Attr("TypeID", row.TicketBoxViewTypeID);
        } else {
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            box.Attr("Count", domain::CountItemsInView(Db(), row.TicketBoxViewTypeID,
                                                       row.AgentBoxID, SessionReader()));
            box.Attr("TypeID", row.TicketBoxViewTypeID);
        }
    }
    agentBox.reset();
    ListLog("CTicketBoxView::ListPrivateViews AgentID: %d - Elapsed: %lld", agent,
            MillisSince(start));
}

void CTicketBoxView::ListMyFolders(int agentID) {
    const auto start = Clock::now();
    CXMLDocument& doc = PageDoc();
    const std::vector<FolderRow> folders = kFolders.All(Db(), agentID);
    const bool own = agentID == SessionAgentID();
    const bool unreadOn = own ? m_myTickets : m_agentViews;
    {
        CXMLScope list(doc, "myfolders");
        for (const FolderRow& f : folders) {
            CXMLScope folder(doc, "folder");
            folder.Attr("id", f.id);
            doc.AddElement("ticketcount",
                           domain::CountTicketsInView(Db(), f.type, 0, f.agentBox, false,
                                                      f.showClosed, f.id, SessionReader()));
            doc.AddElement("unreadticketcount",
                           unreadOn ? GetFolderUnreadCount(agentID, f.showClosed, f.id) : -1);
            doc.AddElement("ownerid", agentID);
            doc.AddElement("name", f.name.c_str(), false, true);
        }
    }
    ListLog("CTicketBoxView::ListMyFolders AgentID: %d - Elapsed: %lld", agentID,
            MillisSince(start));
}

void CTicketBoxView::ListPublicViews() {
    const auto start = Clock::now();
    CXMLDocument& doc = PageDoc();
    const int agent = SessionAgentID();
    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    CSqlBuilder slots;
    slots.Fragment("readable", readable);
    for (const PublicRow& r : kPublicViews.All(Db(), slots, readable.Values(), agent)) {
        CXMLScope box(doc, "TicketBox");
        box.Attr("ViewID", r.viewId);
        AddTicketBoxNameAttrib("Name", r.boxId);
        box.Attr("TypeID", kViewTicketBox);
        if (GetAccessLevel(kObjectTicketBox, r.boxId) >= kAccessView) {
            box.Attr("Count", r.count);
            box.Attr("Status", r.watermark == 1 ? 2 : r.watermark == 2 ? 3 : 0);
        } else {
            box.Attr("Count", 0);
            box.Attr("Status", 1);
        }
        box.Attr("unread_count",
                 m_publicBoxes ? GetBoxUnreadCount(r.boxId, r.showClosed, r.showOwned, r.unreadMode)
                               : -1);
    }
    ListLog("CTicketBoxView::ListPublicViews AgentID: %d - Elapsed: %lld", agent,
            MillisSince(start));
}

int CTicketBoxView::GetFolderUnreadCount(int ownerID, bool showClosed, int folderID) {
    const CSqlFragment unread = UnreadTicketCondition(m_cutoff.Rule(*this, ownerID, false));
    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    CSqlBuilder slots;
    slots.Integer("open", showClosed ? 0 : 1)
        .Fragment("readable", readable)
        .Fragment("unread", unread);
    return kFolderUnread.One(Db(), slots, ownerID, folderID, readable.Values(), unread.Values())
        .value_or(0);
}

int CTicketBoxView::GetBoxUnreadCount(int ticketBoxID, bool showClosed, bool showOwned,
                                      int unreadMode) {
    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    const CSqlFragment unread =
        UnreadTicketCondition(m_cutoff.Rule(*this, SessionAgentID(), unreadMode != 0));
    CSqlBuilder slots;
    slots.Integer("open", showClosed ? 0 : 1)
        .Text("owned", showOwned ? SqlText("") : kUnownedOnly)
        .Fragment("readable", readable)
        .Fragment("unread", unread);
    return kBoxUnread.One(Db(), slots, ticketBoxID, readable.Values(), unread.Values()).value_or(0);
}
