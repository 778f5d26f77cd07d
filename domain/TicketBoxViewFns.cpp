// Ticket-box views: default views, deletion, the sort-column table and the view counts.
#include "domain/TicketBoxViewFns.h"

#include <array>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.sql.h"
#include "foundation/Exceptions.h"

namespace domain {

namespace {

// A view's SortField indexes this table; list pages put the names into ORDER BY as they
// stand, so the lower-case "ticketid" is deliberate.
constexpr std::array<const char*, 15> kSortColumns = {
    "Subject",     "Contact",   "Date",     "Priority",  "State",    "To",    "Owner", "MsgCount",
    "AttachCount", "TicketBox", "ticketid", "NoteCount", "Category", "Agent", "From"};

// A new kind of default view added here reaches only pairs that have no view yet, because
// CreateDefaultTicketBoxViews stops at the first view it finds.
constexpr int kDefaultViewTypes[] = {kViewMyTickets, kViewOutbox,    kViewSentItems, kViewDrafts,
                                     kViewAlerts,    kViewApprovals, kViewNotes};

bool HasViewOfBox(CODBCConn& db, int agentID, int agentBoxID) {
    return kViewOfBox.One(db, agentID, agentBoxID).has_value();
}

}  // namespace

// May be called repeatedly for the same agent and box: any existing view counts as the whole set,
// and nothing is added then. The first look, outside the transaction, spares the usual case a
// write.
void CreateDefaultTicketBoxViews(CODBCConn& db, int agentID, int agentBoxID) {
    if (HasViewOfBox(db, agentID, agentBoxID)) return;

    // All the views are written in one transaction, since a partly written set would pass for a
    // complete one at the next call and never be filled up.
    CDbTransaction transaction(db);
    // Two requests may get here for the same pair at once (two administrators saving the same
    // agent). Writing the agent's row first makes the second wait until the first commits; its
    // second look then sees the first one's views. SQLite's immediate transactions already
    // serialise writers.
    kLockAgent.Execute(db, agentID);
    if (HasViewOfBox(db, agentID, agentBoxID)) {
        transaction.Commit();
        return;
    }
    for (int type : kDefaultViewTypes) {
        TicketBoxViewsRow view;
        view.AgentID = agentID;
        view.TicketBoxID = 0;
        view.AgentBoxID = agentBoxID;
        view.SortField = kSortDate;
        view.TicketBoxViewTypeID = type;
        // My tickets are listed with the oldest date first, the other default views with the
        // newest first.
        view.SortAscending = type == kViewMyTickets;
        view.UseDefault = true;
        TicketBoxViewsRow::Insert(db, view);
    }
    transaction.Commit();
}

void DeleteTicketBoxViews(CODBCConn& db, int agentID, int agentBoxID) {
    kDeleteOfBox.Execute(db, agentID, agentBoxID);
}

// Returns the number of deleted views. An id of 0 or less deletes nothing. The statement has two
// placeholders for the agent, hence the repeated argument.
int DeleteAgentTicketBoxViews(CODBCConn& db, int agentID) {
    if (agentID <= 0) return 0;
    return static_cast<int>(kDeleteOfAgent.Execute(db, agentID, agentID));
}

// An index outside the table, such as -1 or 15, falls back to "Date", so ORDER BY still gets a
// column name from this code.
const char* GetSortColumnName(int index) {
    if (index < 0 || index >= static_cast<int>(kSortColumns.size())) return "Date";
    return kSortColumns[static_cast<size_t>(index)];
}

// The comparison is exact and case-sensitive: "ticketid" gives 10, "TicketID" gives -1, which
// GetSortColumnName would turn into "Date".
int GetSortColumnIndex(const std::string& name) {
    for (size_t i = 0; i < kSortColumns.size(); ++i)
        if (name == kSortColumns[i]) return static_cast<int>(i);
    return -1;
}

int CountItemsInView(CODBCConn& db, int viewTypeID, int agentID, const TicketReader& reader) {
    // The range test relies on outbox, sent items and drafts being neighbouring values. The choice
    // below treats whatever is neither outbox nor sent items as drafts, so a new type numbered
    // between them would be counted as drafts.
    if (!reader.ReadsAll() && viewTypeID >= kViewOutbox && viewTypeID <= kViewDrafts) {
        CSqlFragment where;
        where
            .Add(viewTypeID == kViewOutbox      ? SqlText("OutboundMessageStateID > 2")
                 : viewTypeID == kViewSentItems ? SqlText("OutboundMessageStateID = 2")
                                                : SqlText("OutboundMessageStateID = 1"))
            .Add(ReadableOfTicket(reader, "OutboundMessages.TicketID"));
        CSqlBuilder slots;
        slots.Fragment("where", where);
        // The values are bound in the order of the placeholders: the agent first, then those the
        // fragment collected as its parts were added.
        return kReadableMessages.One(db, slots, agentID, where.Values()).value_or(0);
    }
    std::optional<int32_t> count;
    switch (viewTypeID) {
        case kViewOutbox:
            count = kOutboxCount.One(db, agentID);
            break;
        case kViewSentItems:
            count = kSentItemsCount.One(db, agentID);
            break;
        case kViewDrafts:
            count = kDraftCount.One(db, agentID);
            break;
        case kViewAlerts: {
            // Alerts go through the reader's filter for every agent, whereas the three message
            // views above reach this switch only for a reader who reads everything.
            const CSqlFragment readable = ReadableAlerts(reader);
            CSqlBuilder slots;
            slots.Fragment("readable", readable);
            count = kAlertCount.One(db, slots, agentID, readable.Values());
            break;
        }
        case kViewApprovals:
            count = kApprovalCount.One(db, agentID, agentID);
            break;
        case kViewNotes:
            count = kNoteCount.One(db, agentID);
            break;
        // An unknown type is an error and not an empty view, so a wrong id does not show up as a
        // count of 0.
        default: {
            CORVString text;
            text.Format("ERROR - Invalid TicketBoxViewTypeID (%d)", viewTypeID);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
    }
    return count.value_or(0);
}

int CountTicketsInView(CODBCConn& db, int viewTypeID, int ticketBoxID, int ownerID, bool showOwned,
                       bool includeClosed, int folderID, const TicketReader& reader) {
    if (!reader.allCategories && (viewTypeID == kViewMyTickets || viewTypeID == kViewTicketBox)) {
        // The sums per box and owner know nothing of categories: an agent limited to some
        // counts the tickets themselves.
        CSqlFragment where;
        // My tickets are chosen by folder and owner and ignore the box; a box view ignores the
        // folder and the owner's id. With showOwned off, the box view counts only tickets whose
        // owner is 0.
        if (viewTypeID == kViewMyTickets)
            where.Add("FolderID = ? AND OwnerID = ?", folderID, ownerID);
        else
            where.Add(
                showOwned ? SqlText("TicketBoxID = ?") : SqlText("TicketBoxID = ? AND OwnerID = 0"),
                ticketBoxID);
        // State 1 is closed, so this keeps states 2 to 7, both on-hold states among them.
        if (!includeClosed) where.Add(" AND TicketStateID > 1");
        where.Add(ReadableTickets(reader));
        CSqlBuilder slots;
        slots.Fragment("where", where);
        return kReadableTickets.One(db, slots, where.Values()).value_or(0);
    }
    // The limited reader's branch above handles only these two types, so a wrong type reaches this
    // check whatever the reader's categories.
    if (viewTypeID != kViewMyTickets && viewTypeID != kViewTicketBox) {
        CORVString text;
        text.Format("Invalid TicketBoxViewTypeID (%d)", viewTypeID);
        ORV_THROW(kErrInvalid, text, 1, "");
    }
    const CSqlFragment boxes = ReadableTickets(reader, {"TicketBoxID", "TicketCategoryID"});
    CSqlBuilder slots;
    slots.Text("closed", includeClosed ? SqlText("") : SqlText("AND TicketStateID > 1"))
        .Fragment("boxes", boxes);
    // This returns before the "unowned" slot is filled, which only the box sum is given; the owner
    // is already fixed here.
    if (viewTypeID == kViewMyTickets)
        return kFolderSum.One(db, slots, folderID, ownerID, boxes.Values()).value_or(0);
    slots.Text("unowned", showOwned ? SqlText("") : SqlText("AND OwnerID = 0"));
    return kBoxSum.One(db, slots, ticketBoxID, boxes.Values()).value_or(0);
}

}  // namespace domain
