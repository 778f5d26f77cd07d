// Loading, counting and the default column set of ticket-box views.
#include "domain/TBVInfo.h"

#include <iterator>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/TBVInfo.sql.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

const char* const CTBVInfo::kShowNames[kShowCount] = {
    "ShowState",   "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",  "ShowSubject",
    "ShowContact", "ShowDate",     "ShowCategory", "ShowOwner",    "ShowTicketBox"};

namespace {

template <class Row>
void CopyShown(const Row& row, unsigned char (&shown)[CTBVInfo::kShowCount]) {
    const bool values[] = {row.state,    row.priority, row.notes,    row.ticketId,
                           row.messages, row.subject,  row.contact,  row.date,
                           row.category, row.owner,    row.ticketBox};
    static_assert(std::size(values) == CTBVInfo::kShowCount);
    for (int i = 0; i < CTBVInfo::kShowCount; ++i) shown[i] = values[i] ? 1 : 0;
}

}  // namespace

void CTBVInfo::Query(CODBCQuery& query) {
    const int32_t id = m_TicketBoxViewID;
    const std::optional<ViewRow> row = kView.One(*query.GetConnection(), id);
    if (!row) {
        CORVString text;
        text.Format("The specified view (%d) does not exist", id);
        ORV_THROW(kErrInvalid, text, 1, "");
    }
    m_AgentID = row->agent;
    m_TicketBoxID = row->box;
    m_AgentBoxID = row->agentBox;
    m_SortField = row->sortField;
    m_TicketBoxViewTypeID = row->type;
    m_SortAscending = row->ascending ? 1 : 0;
    m_ShowOwnedItems = row->owned ? 1 : 0;
    m_ShowClosedItems = row->closed ? 1 : 0;
    CopyShown(*row, m_Show);
    m_UseDefault = row->useDefault ? 1 : 0;
}

int CTBVInfo::GetCount(CODBCQuery& query, int folderID, const TicketReader& reader) const {
    if (IsTicketView())
        return CountTicketsInView(query, m_TicketBoxViewTypeID, m_TicketBoxID, m_AgentBoxID,
                                  m_ShowOwnedItems != 0, m_ShowClosedItems != 0, folderID, reader);
    return CountItemsInView(query, m_TicketBoxViewTypeID, m_AgentBoxID, reader);
}

void CTBVInfo::ApplyDefaultColumns(CODBCQuery& query, int agentID) {
    CODBCConn& db = *query.GetConnection();
    if (const std::optional<ShownRow> shown = kDefaultColumns.One(db, agentID)) {
        CopyShown(*shown, m_Show);
        return;
    }
    kAddDefaultColumns.Run(db, agentID);
    for (unsigned char& show : m_Show) show = 1;
}

void CTBVInfo::SetUnstoredTicketBox(int ticketBoxID, int agentID) {
    m_TicketBoxID = ticketBoxID;
    m_TicketBoxViewTypeID = kViewTicketBox;
    m_AgentID = agentID;
    m_AgentBoxID = 0;
    m_SortField = 2;
    m_SortAscending = 1;
    m_ShowOwnedItems = 1;
    m_ShowClosedItems = 1;
    for (unsigned char& show : m_Show) show = 0;
    m_UseDefault = 0;
}
