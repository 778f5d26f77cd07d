// Loading, counting and the default column set of ticket-box views.
#include "domain/TBVInfo.h"

#include "db/ODBCQuery.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

const char* const CTBVInfo::kShowNames[kShowCount] = {
    "ShowState",   "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",  "ShowSubject",
    "ShowContact", "ShowDate",     "ShowCategory", "ShowOwner",    "ShowTicketBox"};

void CTBVInfo::Query(CODBCQuery& query) {
    const int32_t id = m_TicketBoxViewID;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(m_AgentID);
    query.BindCol(m_TicketBoxID);
    query.BindCol(m_AgentBoxID);
    query.BindCol(m_SortField);
    query.BindCol(m_TicketBoxViewTypeID);
    query.BindColBit(m_SortAscending);
    query.BindColBit(m_ShowOwnedItems);
    query.BindColBit(m_ShowClosedItems);
    for (unsigned char& show : m_Show) query.BindColBit(show);
    query.BindColBit(m_UseDefault);
    query.Execute(
        "SELECT AgentID, TicketBoxID, AgentBoxID, SortField, TicketBoxViewTypeID, SortAscending, "
        "ShowOwnedItems, ShowClosedItems, ShowState,ShowPriority,ShowNumNotes,ShowTicketID,"
        "ShowNumMsgs, ShowSubject,ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox,"
        "UseDefault FROM TicketBoxViews WHERE TicketBoxViewID = ?");
    if (query.Fetch() != 0) {
        CORVString text;
        text.Format("The specified view (%d) does not exist", id);
        throw CORVException("TBVInfo", __LINE__, 771, text, 1, "");
    }
}

int CTBVInfo::GetCount(CODBCQuery& query, int folderID, const TicketReader& reader) const {
    if (IsTicketView())
        return CountTicketsInView(query, m_TicketBoxViewTypeID, m_TicketBoxID, m_AgentBoxID,
                                  m_ShowOwnedItems != 0, m_ShowClosedItems != 0, folderID, reader);
    return CountItemsInView(query, m_TicketBoxViewTypeID, m_AgentBoxID, reader);
}

void CTBVInfo::ApplyDefaultColumns(CODBCQuery& query, int agentID) {
    const int32_t agent = agentID;
    unsigned char shown[kShowCount] = {};
    query.Initialize(1, 0);
    query.BindParam(agent);
    for (unsigned char& show : shown) query.BindColBit(show);
    query.Execute(
        "SELECT ShowState,ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs, ShowSubject,"
        "ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox FROM TicketBoxViews WHERE "
        "AgentID=? AND TicketBoxViewTypeID=9");
    if (query.Fetch() == 0) {
        for (int i = 0; i < kShowCount; ++i) m_Show[i] = shown[i] ? 1 : 0;
        return;
    }
    const unsigned char on = 1;
    query.Initialize(1, 0);
    query.BindParam(agent);
    for (int i = 0; i < kShowCount; ++i) query.BindParamBit(on);
    query.Execute(
        "INSERT INTO TicketBoxViews (AgentID,TicketBoxViewTypeID,ShowState,ShowPriority, "
        "ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact, ShowDate,ShowCategory,"
        "ShowOwner,ShowTicketBox) VALUES (?,9,?,?,?,?,?,?,?,?,?,?,?)");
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
