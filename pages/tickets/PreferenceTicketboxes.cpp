// Subscriptions to ticket boxes: one type-6 view of the box per subscribed agent.
#include "pages/tickets/PreferenceTicketboxes.h"

#include "db/Statement.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.h"
#include "pages/framework/AccessCache.h"
#include "pages/tickets/PreferenceTicketboxes.sql.h"
#include "runtime/PageMap.h"

namespace {

// Unlike the agent boxes, no row is left out here, since a ticket box is not an agent's own.
// Rights are applied later, in Offered.
std::vector<CSubscriptionPage::Offer> BoxCandidates(CODBCConn& db, int agentID) {
    std::vector<CSubscriptionPage::Offer> offers;
    for (const CPrefTicketBoxRow& r : kBoxes.All(db, agentID))
        offers.push_back(
            {r.m_TicketBoxID, r.m_OpenItems, r.m_Subscribed > 0, r.m_Name, r.m_Description});
    return offers;
}

// Save compares the posted ids with this list, so an id missing here would be subscribed again.
std::vector<int> WatchedBoxes(CODBCConn& db, int agentID) {
    std::vector<int> ids;
    for (const CSubscriptionPage::WatchedBox& box : kWatchedBoxes.All(db, agentID))
        ids.push_back(box.id);
    return ids;
}

// The leading true makes Run read the agent through kAgentForm instead of kOwnAgentForm.
const CSubscriptionPage::Kind kBoxKind{
    true,
    kObjectTicketBox,
    "PublicTicketBox",
    "TicketBoxID",
    "Name",
    "Description",
    BoxCandidates,
    WatchedBoxes,
    [](CODBCConn& db, int agentID, int id) {
        // Save calls this only for a box not yet watched, which keeps it to one view per agent and
        // box.
        kAddView.Execute(db, agentID, id, kViewTicketBox, kSortDate);
    },
    [](CODBCConn& db, int agentID, int id) { kDeleteViews.Execute(db, agentID, id); },
};

}  // namespace

CPreferenceTicketboxes::CPreferenceTicketboxes(CISAPIData* request)
    : CSubscriptionPage(request, kBoxKind) {}
