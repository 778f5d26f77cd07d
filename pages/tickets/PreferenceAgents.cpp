// Subscriptions to boxes: the offered list with open counts, and saving the posted set as the
// difference to the current views (seven default views per agent box, one view per ticket box).
#include "pages/tickets/PreferenceAgents.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/tickets/PreferenceAgents.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Of the ids 7, 0 and -3, only 7 is returned. Repeated ids stay in the list, so callers have to
// cope with them.
std::vector<int> ParseSubscriptionIds(const std::string& text) {
    // Read by the one strict rule; ids below 1 name no agent or box and are passed over.
    std::vector<int> ids = ParseFormIdList(text, "IDCollection");
    std::erase_if(ids, [](int id) { return id <= 0; });
    return ids;
}

int CSubscriptionPage::Run(PageEntry_t&) {
    // The form is read over the session's own agent id, and the kind picks which of the two forms
    // does the reading.
    AgentForm agent{SessionAgentID()};
    (m_kind.selectIdRequired ? kAgentForm : kOwnAgentForm).ReadInto(*m_request, agent);
    m_agentID = agent.agentId;
    // This runs before either branch, so viewing the list needs the same change right on the agent
    // as saving it. Both branches then work on m_agentID, not on the session's agent.
    RequireAccess(kObjectAgent, m_agentID, kAccessChange);
    if (m_request->IsXMLRequest())
        Save();
    else
        List();
    return 0;
}

// The administrator test looks at the session, while the view right is looked up for the agent
// being edited. A box already subscribed stays offered even when that right is gone, so the list
// still shows it. The access level is looked up last, only when the two cheaper tests fail.
std::vector<CSubscriptionPage::Offer> CSubscriptionPage::Offered() {
    const bool admin = SessionIsAdmin();
    const int objectType = m_kind.objectType;
    std::vector<Offer> offered;
    for (Offer& offer : m_kind.candidates(Db(), m_agentID))
        if (admin || offer.subscribed ||
            domain::CAccessLevels::Instance().Level(Db(), m_agentID, objectType, offer.id) >=
                kAccessView)
            offered.push_back(std::move(offer));
    return offered;
}

void CSubscriptionPage::List() {
    const Kind& kind = m_kind;
    CXMLDocument& doc = PageDoc();
    for (const Offer& offer : Offered()) {
        CXMLScope row(doc, kind.element);
        row.Attr(kind.idAttribute, offer.id)
            .Attr("OpenItems", offer.openItems)
            .Attr("IsSubscribed", offer.subscribed ? 1 : 0);
        doc.AddElement(kind.firstElement, offer.first.c_str(), false, true);
        doc.AddElement(kind.secondElement, offer.second.c_str(), false, true);
    }
}

// With 3 and 5 watched, 3, 5 and 8 offered, and 5, 8 and 9 posted, box 8 is subscribed, 9 is
// ignored as not offered, 3 is unsubscribed and the views of 5 stay as they are.
void CSubscriptionPage::Save() {
    const std::vector<int> wanted =
        ParseSubscriptionIds(kSubscriptionForm.Read(*m_request).collection);
    std::vector<int> current = m_kind.subscribed(Db(), m_agentID);
    std::vector<int> offered;
    for (const Offer& offer : Offered()) offered.push_back(offer.id);

    // The agent's own box is never offered nor counted as watched, so it is never touched.
    bool changed = false;
    for (int id : wanted) {
        // The posted ids come from the browser, so each is held against the offered list before a
        // view is created.
        if (Contains(current, id) || !Contains(offered, id)) continue;
        m_kind.subscribe(Db(), m_agentID, id);
        // Adding the id here makes a second occurrence in the posted list count as watched, so its
        // views are not created twice.
        current.push_back(id);
        changed = true;
    }
    // Removal does not consult the offered list: a watched box that is missing from the posted ids
    // is dropped either way. If no ids were posted, all watched boxes go.
    for (int id : current) {
        if (Contains(wanted, id)) continue;
        m_kind.unsubscribe(Db(), m_agentID, id);
        changed = true;
    }
    CXMLChild(PageDoc(), "RefreshLeftPane").Attr("Value", changed ? 1 : 0);
}

namespace {

// One remaining view is enough to count as subscribed, even though subscribing creates a whole
// set.
std::vector<CSubscriptionPage::Offer> AgentCandidates(CODBCConn& db, int agentID) {
    std::vector<CSubscriptionPage::Offer> offers;
    for (const CPrefAgentRow& r : kAgents.All(db, agentID))
        if (r.m_AgentID != agentID && r.m_AgentID != 0)
            offers.push_back({r.m_AgentID, r.m_OpenItems, r.m_Views > 0, r.m_Name, r.m_LoginName});
    return offers;
}

// Without the filter on the agent's own id, Save would delete the agent's own views whenever the
// posted list lacks that id.
std::vector<int> WatchedAgents(CODBCConn& db, int agentID) {
    std::vector<int> ids;
    for (const CSubscriptionPage::WatchedBox& box : kWatchedAgents.All(db, agentID))
        if (box.id != agentID) ids.push_back(box.id);
    return ids;
}

// Pages keep a reference to this object, so it must outlive them, which its static storage
// ensures. The values follow the field order of Kind.
const CSubscriptionPage::Kind kAgentKind{
    false,
    kObjectAgent,
    "AgentTicketBox",
    "AgentID",
    "Name",
    "Login",
    AgentCandidates,
    WatchedAgents,
    [](CODBCConn& db, int agentID, int id) {
        domain::CreateDefaultTicketBoxViews(db, agentID, id);
    },
    [](CODBCConn& db, int agentID, int id) { domain::DeleteTicketBoxViews(db, agentID, id); },
};

}  // namespace

CPreferenceAgents::CPreferenceAgents(CISAPIData* request)
    : CSubscriptionPage(request, kAgentKind) {}
