// CTicketBoxView: the left pane. For each agent box the agent has views of, its views with
// their item counts and the box's folders; then the ticket boxes the agent has views of, with
// ticket counts, watermark status and unread counts.
#pragma once

#include <sql.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pages/framework/UnreadCounts.h"
#include "pages/framework/XMLDataClass.h"

class CTicketBoxView : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void WriteTicketBoxList();
    void ListPrivateViews();
    void ListMyFolders(int agentID);
    void ListPublicViews();
    int GetFolderUnreadCount(int ownerID, bool showClosed, int folderID);
    int GetBoxUnreadCount(int ticketBoxID, bool showClosed, bool showOwned, int unreadMode);

    // Row of the agent-box views.
    struct AgentViewRow {
        int32_t TicketBoxViewID = 0;
        int32_t AgentBoxID = 0;
        int32_t TicketBoxViewTypeID = 0;
        bool ShowClosedItems = false;
        auto Columns() {
            return std::tie(TicketBoxViewID, AgentBoxID, TicketBoxViewTypeID, ShowClosedItems);
        }
    };

private:
    // Rows of the agent's views of agent boxes; other agents' approvals views are dropped.
    void QueryAgentViews(std::vector<AgentViewRow>& rows, bool& ownApprovals, bool& ownNotes);

    bool m_myTickets = false;    // SP_ENABLE_MY_TICKETS
    bool m_publicBoxes = false;  // SP_ENABLE_PUBLIC_TICKET_BOXES
    bool m_agentViews = false;   // SP_ENABLE_AGENT_VIEWS
    CUnreadCutoff m_cutoff;
};
