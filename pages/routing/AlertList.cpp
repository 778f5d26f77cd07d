// The alert inbox. Another agent's inbox needs what his other personal views need; only the owner
// sees which alerts are unread, and another reader's reading does not change them. Alerts about
// tickets the reader may not read are left out of the list, its counts and its deletes.
#include "pages/routing/AlertList.h"

#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/FormReader.h"
#include "pages/routing/AlertFns.h"
#include "pages/routing/AlertList.sql.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Events whose writers put the whole notice into the subject.
bool HasOwnSubject(int eventId) {
    // List shows the subject of these events alone; for other events it puts the event's name in
    // front.
    return eventId == 9 || eventId == 10 || eventId == 12 || eventId == 13 || eventId == 14;
}

}  // namespace

// Loads the view, sets the title, carries out a posted delete and then writes the list. The check
// of the view's type comes before the actions, so a view of another type can neither list nor
// delete alerts here.
int CAlertList::Run(PageEntry_t& entry) {
    m_view.m_TicketBoxViewID = kViewField.Read(*m_request).view;
    m_view.Query(Db(), SessionAgentID());
    if (m_view.m_TicketBoxViewTypeID != kViewAlerts)
        ORV_THROW(kErrInvalid, "The specified TicketBoxView cannot use the alert display", 1, "");

    if (ListedAgent() == SessionAgentID()) {
        entry.title = "Alerts";
    } else {
        std::string name;
        GetAgentName(ListedAgent(), name);
        CORVString title;
        title.Format("Alerts for %s", name.c_str());
        entry.title = title.str();
    }

    static const CActionMap<CAlertList> kActions{
        {"delete_all", &CAlertList::DeleteAllAction},
        {"delete", &CAlertList::DeleteSelectedAction},
    };
    // Deletes run before List in the same request, so the counts and rows written below already
    // lack the deleted alerts.
    kActions.Dispatch(*this, kActionField.Read(*m_request).action);
    List();
    return 0;
}

void CAlertList::DeleteAllAction() {
    // The right to delete is checked before any statement runs; DeleteAll and DeleteSelected do
    // not check it themselves.
    RequireAlertDelete(ListedAgent());
    DeleteAll();
}

void CAlertList::DeleteSelectedAction() {
    RequireAlertDelete(ListedAgent());
    DeleteSelected(kSelectionField.Read(*m_request).ids);
}

void CAlertList::DeleteAll() {
    // The fragment's text goes into the statement and its values are bound after the agent, so the
    // two must come from the same fragment and keep this order.
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    kDeleteAll.Execute(Db(), CSqlBuilder().Fragment("readable", readable), ListedAgent(),
                       readable.Values());
}

void CAlertList::DeleteSelected(const std::string& ids) {
    const std::vector<int> all = ParseFormIdList(ids, "selectId");
    const std::vector<int32_t> wanted(all.begin(), all.end());
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    // The statement text depends on the batch, since it needs one placeholder for each id: a batch
    // of 3 ids gets 3 slots. The values are bound as agent, ids, then those of the fragment. The
    // agent and the read rule go with every batch, as the ids come from the request.
    ForEachIdBatch(wanted, [&](IdSpan batch) {
        CSqlBuilder slots;
        slots.Placeholders("ids", batch.size()).Fragment("readable", readable);
        kDeleteSome.Execute(Db(), slots, ListedAgent(), batch, readable.Values());
    });
}

void CAlertList::List() {
    // Comes before any count or row is read, and its result is written to the page as the access
    // level.
    m_accessLevel = RequirePersonalViews(ListedAgent());
    // The count is set before FirstRow and LastRow are asked for the page's bounds below.
    SetItemCount(m_view.GetCount(Db(), 0, SessionReader()));
    const bool own = ListedAgent() == SessionAgentID();
    const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
    // For another agent's inbox the query is skipped and m_unread keeps the value it had, so the
    // page does not tell how many alerts he has left unread.
    if (own)
        m_unread = kUnread
                       .One(Db(), CSqlBuilder().Fragment("readable", readable), ListedAgent(),
                            readable.Values())
                       .value_or(m_unread);
    // FirstRow counts from 1 and the statement's offset from 0, while both bounds belong to the
    // page: rows 26 to 50 give first 25 and count 25.
    const std::vector<AlertRow> rows =
        kPage.All(Db(),
                  CSqlBuilder()
                      .Integer("first", static_cast<long long>(FirstRow()) - 1)
                      .Integer("count", LastRow() - FirstRow() + 1)
                      .Fragment("readable", readable),
                  ListedAgent(), readable.Values());

    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "Access").Attr("Level", m_accessLevel);
    WritePageInfo();
    doc.SetAttribute(doc.GetChild(), "Unread", m_unread);

    CXMLScope list(doc, "AlertList");
    list.Attr("TicketBoxView", m_view.m_TicketBoxViewID)
        .Attr("SortBy", "-1")
        .Attr("AgentID", ListedAgent());
    std::string agentName;
    // Agent 0 stands for no agent, so no name is looked up.
    if (ListedAgent() == 0)
        agentName = "-- NONE --";
    else
        GetAgentName(ListedAgent(), agentName);
    list.Attr("Agent", agentName);
    AddTicketBoxViewTypeAttrib("TicketBoxName", kViewAlerts);
    for (const AlertRow& row : rows) {
        std::string subject;
        // An empty subject falls back to the event's name. Otherwise an event named "Escalation"
        // with the subject "Printer" shows as "Escalation :: Printer", unless the event brings its
        // whole notice in the subject.
        if (row.subject.empty())
            subject = AlertEventName(*m_request->m_cache, row.eventId);
        else if (HasOwnSubject(row.eventId))
            subject = row.subject;
        else
            subject = row.event + " :: " + row.subject;
        // Another reader gets Viewed as 1 for each row, so the list does not show him what the
        // owner has left unread.
        CXMLChild(doc, "Item")
            .Attr("ID", row.id)
            .Attr("Viewed", own ? row.viewed : 1)
            .Attr("DateCreated", NullableDateText(row.created))
            .Attr("AlertEventID", row.eventId)
            .Attr("TicketID", row.ticketId)
            .Attr("Subject", subject);
    }
}
