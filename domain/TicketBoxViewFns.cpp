// Ticket-box views: default views, deletion, the sort-column table and the view counts.
#include "domain/TicketBoxViewFns.h"

#include <array>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/records/TicketBoxViews.h"
#include "foundation/Exceptions.h"

namespace {

// A view's SortField indexes this table; list pages put the names into ORDER BY as they
// stand, so the lower-case "ticketid" is deliberate.
constexpr std::array<const char*, 15> kSortColumns = {
    "Subject",     "Contact",   "Date",     "Priority",  "State",    "To",    "Owner", "MsgCount",
    "AttachCount", "TicketBox", "ticketid", "NoteCount", "Category", "Agent", "From"};

constexpr int kDefaultViewTypes[] = {1, 2, 3, 4, 8, 10, 11};

bool HasViewOfBox(CODBCQuery& query, int agentID, int agentBoxID) {
    int32_t viewID = 0;
    query.Initialize(1, 0);
    query.BindParam(agentID);
    query.BindParam(agentBoxID);
    query.BindCol(viewID);
    query.Execute("SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND AgentBoxID=?");
    return query.Fetch() == 0;
}

// Counts for an agent who may not read every ticket: {where} ends with the read rule.
const CStatement<int32_t(SqlValues)> kReadableTickets{
    "TicketBoxViewFns.ReadableTickets",
    "SELECT COUNT(*) FROM Tickets WHERE IsDeleted = 0 AND {where}",
    CSqlBuilder().Text("where", "TicketBoxID = ? AND OwnerID = 0")};
const CStatement<int32_t(int32_t, SqlValues)> kReadableMessages{
    "TicketBoxViewFns.ReadableMessages",
    "SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0 AND {where}",
    CSqlBuilder().Text("where", "OutboundMessageStateID = 2")};

int RunCount(CODBCQuery& query, const char* sql) {
    int32_t count = 0;
    query.BindCol(count);
    query.Execute(sql);
    if (query.Fetch() != 0) return 0;
    return count;
}

}  // namespace

void CreateDefaultTicketBoxViews(CODBCQuery& query, int agentID, int agentBoxID) {
    if (HasViewOfBox(query, agentID, agentBoxID)) return;

    CDbTransaction transaction(query);
    // Two requests may get here for the same pair at once (two administrators saving the same
    // agent). Writing the agent's row first makes the second wait until the first commits; its
    // second look then sees the first one's views. SQLite's immediate transactions already
    // serialise writers.
    query.Initialize(1, 0);
    query.BindParam(agentID);
    query.Execute("UPDATE Agents SET IsDeleted = IsDeleted WHERE AgentID = ?");
    if (HasViewOfBox(query, agentID, agentBoxID)) {
        transaction.Commit();
        return;
    }
    for (int type : kDefaultViewTypes) {
        TTicketBoxViews view;
        view.m_AgentID = agentID;
        view.m_TicketBoxID = 0;
        view.m_AgentBoxID = agentBoxID;
        view.m_SortField = 2;
        view.m_TicketBoxViewTypeID = type;
        view.m_SortAscending = type == 1 ? 1 : 0;
        view.m_UseDefault = 1;
        view.Insert(query);
    }
    transaction.Commit();
}

void DeleteTicketBoxViews(CODBCQuery& query, int agentID, int agentBoxID) {
    query.Initialize(1, 0);
    query.BindParam(agentID);
    query.BindParam(agentBoxID);
    query.Execute("DELETE FROM TicketBoxViews WHERE AgentID = ? AND AgentBoxID = ?");
}

int DeleteAgentTicketBoxViews(CODBCQuery& query, int agentID) {
    if (agentID <= 0) return 0;
    query.Initialize(1, 0);
    query.BindParam(agentID);
    query.BindParam(agentID);
    if (query.Execute("DELETE FROM TicketBoxViews WHERE AgentID = ? OR AgentBoxID = ?") == 100)
        return 0;
    return static_cast<int>(query.GetRowCount());
}

const char* GetSortColumnName(int index) {
    if (index < 0 || index >= static_cast<int>(kSortColumns.size())) return "Date";
    return kSortColumns[static_cast<size_t>(index)];
}

int GetSortColumnIndex(const std::string& name) {
    for (size_t i = 0; i < kSortColumns.size(); ++i)
        if (name == kSortColumns[i]) return static_cast<int>(i);
    return -1;
}

int CountItemsInView(CODBCQuery& query, int viewTypeID, int agentID, const TicketReader& reader) {
    if (!reader.ReadsAll() && viewTypeID >= 2 && viewTypeID <= 4) {
        CSqlFragment where;
        where
            .Add(viewTypeID == 2   ? SqlText("OutboundMessageStateID > 2")
                 : viewTypeID == 3 ? SqlText("OutboundMessageStateID = 2")
                                   : SqlText("OutboundMessageStateID = 1"))
            .Add(ReadableOfTicket(reader, "OutboundMessages.TicketID"));
        CSqlBuilder slots;
        slots.Fragment("where", where);
        return kReadableMessages.One(*query.GetConnection(), slots, agentID, where.Values())
            .value_or(0);
    }
    const char* sql = nullptr;
    int agentParams = 1;
    switch (viewTypeID) {
        case 2:
            sql =
                "SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0 AND "
                "OutboundMessageStateID > 2";
            break;
        case 3:
            sql =
                "SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0 AND "
                "OutboundMessageStateID = 2";
            break;
        case 4:
            sql =
                "SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0 AND "
                "OutboundMessageStateID = 1";
            break;
        case 8:
            sql = "SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=?";
            break;
        case 10:
            sql =
                "SELECT COUNT(*) FROM Approvals WHERE ApproverAgentID=? OR ApproverGroupID IN "
                "(SELECT GroupID FROM AgentGroupings WHERE AgentID=?) ";
            agentParams = 2;
            break;
        case 11:
            sql = "SELECT COUNT(*) FROM ContactNotes WHERE AgentID=? AND ContactID=0 ";
            break;
        default: {
            CORVString text;
            text.Format("ERROR - Invalid TicketBoxViewTypeID (%d)", viewTypeID);
            ORV_THROW(771, text, 1, "");
        }
    }
    query.Initialize(1, 0);
    for (int i = 0; i < agentParams; ++i) query.BindParam(agentID);
    return RunCount(query, sql);
}

int CountTicketsInView(CODBCQuery& query, int viewTypeID, int ticketBoxID, int ownerID,
                       bool showOwned, bool includeClosed, int folderID,
                       const TicketReader& reader) {
    if (!reader.allCategories && (viewTypeID == 1 || viewTypeID == 6)) {
        // The sums per box and owner know nothing of categories: an agent limited to some
        // counts the tickets themselves.
        CSqlFragment where;
        if (viewTypeID == 1)
            where.Add("FolderID = ? AND OwnerID = ?", folderID, ownerID);
        else
            where.Add(
                showOwned ? SqlText("TicketBoxID = ?") : SqlText("TicketBoxID = ? AND OwnerID = 0"),
                ticketBoxID);
        if (!includeClosed) where.Add(" AND TicketStateID > 1");
        where.Add(ReadableTickets(reader));
        CSqlBuilder slots;
        slots.Fragment("where", where);
        return kReadableTickets.One(*query.GetConnection(), slots, where.Values()).value_or(0);
    }
    // TicketCounts holds the tickets not deleted per box, owner, folder and state, kept by the
    // database in each ticket's own transaction: a sum over a few rows instead of a count over
    // the view. The values go in as parameters, so that every view of one shape runs one
    // prepared text.
    const int32_t owner = ownerID, folder = folderID, box = ticketBoxID;
    const char* where = nullptr;
    if (viewTypeID == 1) {
        where = "FolderID = ? AND OwnerID = ?";
    } else if (viewTypeID == 6) {
        where = showOwned ? "TicketBoxID = ?" : "TicketBoxID = ? AND OwnerID = 0";
    } else {
        CORVString text;
        text.Format("Invalid TicketBoxViewTypeID (%d)", viewTypeID);
        ORV_THROW(771, text, 1, "");
    }
    CORVString sql;
    // Limited to some boxes, the rule is a list of box ids, without values to bind.
    const CSqlFragment boxes = ReadableTickets(reader, {"TicketBoxID", "TicketCategoryID"});
    sql.Format("SELECT CAST(COALESCE(SUM(ItemCount), 0) AS INT) FROM TicketCounts WHERE %s%s%s",
               where, includeClosed ? "" : " AND TicketStateID > 1", boxes.Text().c_str());
    query.Initialize(1, 0);
    if (viewTypeID == 1) {
        query.BindParam(folder);
        query.BindParam(owner);
    } else {
        query.BindParam(box);
    }
    return RunCount(query, sql.c_str());
}
