// Loading, counting and the default column set of ticket-box views.
#include "domain/TBVInfo.h"

#include <algorithm>
#include <iterator>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TBVInfo.sql.h"
#include "domain/TicketBoxViewFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

// Fills a view object from its stored row or, for a ticket box without one, from fixed values, and
// counts what the view lists. Query needs m_TicketBoxViewID set beforehand; GetCount works on the
// fields that Query or SetUnstoredTicketBox left. Query also keeps the viewer's default columns
// aside until ApplyDefaultColumns copies them over m_Show. One index means the same column in the
// names, the labels, both member-pointer tables and both flag arrays, so a new column needs the
// same position in all of them.
const char* const CTBVInfo::kShowNames[kShowCount] = {
    "ShowState",   "ShowPriority", "ShowNumNotes", "ShowTicketID", "ShowNumMsgs",  "ShowSubject",
    "ShowContact", "ShowDate",     "ShowCategory", "ShowOwner",    "ShowTicketBox"};

const char* const CTBVInfo::kShowLabels[kShowCount] = {
    "Ticket State", "Ticket Priority", "Ticket Notes", "Ticket ID",
    "Messages",     "Subject",         "Contact",      "Date",
    "Category",     "Owner",           "TicketBox"};

namespace {

// The view's own columns and the viewer's default ones, in the order of CTBVInfo::kShowNames.
using ShownColumns = bool ViewRow::*const[CTBVInfo::kShowCount];
// Entry i fills m_Show[i], so index 4, messages, belongs to "ShowNumMsgs". Too few entries would
// still compile and leave a null member pointer at the end.
constexpr ShownColumns kViewColumns = {&ViewRow::state,    &ViewRow::priority, &ViewRow::notes,
                                       &ViewRow::ticketId, &ViewRow::messages, &ViewRow::subject,
                                       &ViewRow::contact,  &ViewRow::date,     &ViewRow::category,
                                       &ViewRow::owner,    &ViewRow::ticketBox};
constexpr ShownColumns kDefaultColumns = {
    &ViewRow::defaultState,    &ViewRow::defaultPriority, &ViewRow::defaultNotes,
    &ViewRow::defaultTicketId, &ViewRow::defaultMessages, &ViewRow::defaultSubject,
    &ViewRow::defaultContact,  &ViewRow::defaultDate,     &ViewRow::defaultCategory,
    &ViewRow::defaultOwner,    &ViewRow::defaultTicketBox};

void CopyShown(const ViewRow& row, const ShownColumns& columns,
               unsigned char (&shown)[CTBVInfo::kShowCount]) {
    for (int i = 0; i < CTBVInfo::kShowCount; ++i) shown[i] = row.*columns[i] ? 1 : 0;
}

}  // namespace

void CTBVInfo::Query(CODBCConn& db, int viewerID) {
    const int32_t id = m_TicketBoxViewID;
    // The viewer comes before the view id; both are integers, so a swap would compile.
    const std::optional<ViewRow> row = kView.One(db, viewerID, id);
    if (!row) {
        CORVString text;
        text.Format("The specified view (%d) does not exist", id);
        ORV_THROW(kErrInvalid, text, 1, "");
    }
    // Fields are assigned only from here on, so a missing row throws with the object unchanged.
    m_AgentID = row->agent;
    m_TicketBoxID = row->box;
    m_AgentBoxID = row->agentBox;
    m_SortField = row->sortField;
    m_TicketBoxViewTypeID = row->type;
    m_SortAscending = row->ascending ? 1 : 0;
    m_ShowOwnedItems = row->owned ? 1 : 0;
    m_ShowClosedItems = row->closed ? 1 : 0;
    CopyShown(*row, kViewColumns, m_Show);
    m_UseDefault = row->useDefault ? 1 : 0;
    m_RequireGetOldest = row->requireGetOldest ? 1 : 0;
    // Tells ApplyDefaultColumns whether a saved default set came with the row; 0 means none.
    m_defaultsID = row->defaults;
    CopyShown(*row, kDefaultColumns, m_defaultShow);
}

int CTBVInfo::GetCount(CODBCConn& db, int folderID, const TicketReader& reader) const {
    // Ticket views are counted by box, switches and folder; the other types ignore folderID and
    // the owned and closed switches.
    if (IsTicketView())
        return CountTicketsInView(db, m_TicketBoxViewTypeID, m_TicketBoxID, m_AgentBoxID,
                                  m_ShowOwnedItems != 0, m_ShowClosedItems != 0, folderID, reader);
    return CountItemsInView(db, m_TicketBoxViewTypeID, m_AgentBoxID, reader);
}

void CTBVInfo::ApplyDefaultColumns() {
    // m_UseDefault is not consulted here, so calling this is the caller's decision. An object that
    // was never queried has 0 here and shows every column.
    if (m_defaultsID != 0) {
        std::copy(std::begin(m_defaultShow), std::end(m_defaultShow), std::begin(m_Show));
        return;
    }
    for (unsigned char& show : m_Show) show = 1;
}

void CTBVInfo::SetUnstoredTicketBox(int ticketBoxID, int agentID) {
    m_TicketBoxID = ticketBoxID;
    m_TicketBoxViewTypeID = kViewTicketBox;
    m_AgentID = agentID;
    m_AgentBoxID = 0;
    m_SortField = kSortDate;
    m_SortAscending = 1;
    m_ShowOwnedItems = 1;
    m_ShowClosedItems = 1;
    // No column is on after this; ApplyDefaultColumns can turn them on. The view id and any
    // default set read earlier are left as they were.
    for (unsigned char& show : m_Show) show = 0;
    m_UseDefault = 0;
    m_RequireGetOldest = 0;
}

}  // namespace domain
