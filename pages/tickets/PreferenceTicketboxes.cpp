// Subscriptions to ticket boxes: one type-6 view of the box per subscribed agent.
#include "pages/tickets/PreferenceTicketboxes.h"

#include "db/Statement.h"
#include "pages/framework/AccessCache.h"
#include "runtime/PageMap.h"
#include "services/TBVInfo.h"

namespace {

const CStatement<CPrefTicketBoxRow(int32_t)> kBoxes{
    "PreferenceTicketboxes.Boxes",
    "SELECT TicketBoxID, Name, Description,(SELECT COUNT(*) FROM Ticketboxviews WHERE "
    "TicketBoxID = TicketBoxes.TicketBoxID AND AgentID=?),(SELECT COUNT(*) FROM Tickets "
    "WHERE IsDeleted=0 AND TicketStateID > 1 AND OwnerID=0 AND TicketBoxID = "
    "TicketBoxes.TicketBoxID) FROM TicketBoxes ORDER BY Name"};

const CStatement<CSubscriptionPage::WatchedBox(int32_t)> kWatchedBoxes{
    "PreferenceTicketboxes.Watched",
    "SELECT DISTINCT TicketBoxViews.TicketBoxID, TicketBoxes.Name FROM TicketBoxViews INNER "
    "JOIN TicketBoxes ON TicketBoxViews.TicketBoxID = TicketBoxes.TicketBoxID WHERE "
    "TicketBoxViews.AgentID = ? AND TicketBoxViews.TicketBoxID <> 0 ORDER BY "
    "TicketBoxes.Name "};

const CStatement<void(int32_t, int32_t, int32_t, int32_t)> kAddView{
    "PreferenceTicketboxes.AddView",
    "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,"
    "SortAscending) VALUES (?,?,?,?,1)"};

const CStatement<void(int32_t, int32_t)> kDeleteViews{
    "PreferenceTicketboxes.DeleteViews",
    "DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?"};

constexpr int32_t kSortByDate = 2;

}  // namespace

const CSubscriptionPage::Kind& CPreferenceTicketboxes::Describe() const {
    static const Kind kind{true,          kObjectTicketBox, "PublicTicketBox",
                           "TicketBoxID", "Name",           "Description"};
    return kind;
}

std::vector<CSubscriptionPage::Offer> CPreferenceTicketboxes::Candidates() {
    std::vector<Offer> offers;
    for (const CPrefTicketBoxRow& r : kBoxes.All(Db(), m_agentID))
        offers.push_back(
            {r.m_TicketBoxID, r.m_OpenItems, r.m_Subscribed > 0, r.m_Name, r.m_Description});
    return offers;
}

std::vector<int> CPreferenceTicketboxes::Subscribed() {
    std::vector<int> ids;
    for (const WatchedBox& box : kWatchedBoxes.All(Db(), m_agentID)) ids.push_back(box.id);
    return ids;
}

void CPreferenceTicketboxes::Subscribe(int id) {
    kAddView.Run(Db(), m_agentID, id, kViewTicketBox, kSortByDate);
}

void CPreferenceTicketboxes::Unsubscribe(int id) {
    kDeleteViews.Run(Db(), m_agentID, id);
}
