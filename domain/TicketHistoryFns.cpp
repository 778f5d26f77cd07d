// Writers of TicketHistory rows: each inserts one row from its arguments and constants.
#include "domain/TicketHistoryFns.h"

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/TicketHistoryFns.sql.h"
#include "foundation/DateFns.h"

namespace domain {

namespace {

// The ticket as it stands after the change. A writer that passes none leaves all five at 0. The
// brace lists below fill the members by position and all are ints, so a swapped pair would still
// compile and store wrong values.
struct TicketSnapshot {
    int stateID = 0, ticketBoxID = 0, ownerID = 0, priorityID = 0, categoryID = 0;
};

// Each insert goes through here. What id1 and id2 mean depends on the action. Moving a ticket from
// box 3 to box 5 stores action 2, id1 1 (kPropertyBox) and id2 3, while the 5 travels in the
// snapshot.
void Write(CODBCConn& db, int ticketID, int agentID, int action, int id1, int id2,
           const TicketSnapshot& ticket = {}) {
    TIMESTAMP_STRUCT now;
    // Taken anew for each row, so the rows of one larger change can differ slightly in time.
    GetTimeStamp(&now);
    // Values go in by position, so their order must match the parameters of kInsert.
    kInsert.Execute(db, ticketID, now, agentID, action, id1, id2, ticket.stateID,
                    ticket.ticketBoxID, ticket.ownerID, ticket.priorityID, ticket.categoryID);
}

}  // namespace

// id1 is stored as the caller gives it; ID2 is 0.
void AddTicketHistoryCreated(CODBCConn& db, int ticketID, int agentID, int id1, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryCreated, id1, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// The old box goes to ID2 and the new one, ticketBoxID, into the snapshot, so one row shows both
// ends of the move.
void AddTicketHistoryMoved(CODBCConn& db, int ticketID, int agentID, int previousBoxID, int stateID,
                           int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryPropertyChanged, kPropertyBox, previousBoxID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryOwnerChanged(CODBCConn& db, int ticketID, int agentID, int previousOwnerID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(db, ticketID, agentID, kHistoryPropertyChanged, kPropertyOwner, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// A change from state 1 to state 2 stores kPropertyState in ID1, 1 in ID2 and 2 as the snapshot's
// state.
void AddTicketHistoryStateChanged(CODBCConn& db, int ticketID, int agentID, int previousStateID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(db, ticketID, agentID, kHistoryPropertyChanged, kPropertyState, previousStateID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryPriorityChanged(CODBCConn& db, int ticketID, int agentID,
                                     int previousPriorityID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryPropertyChanged, kPropertyPriority, previousPriorityID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryCategoryChanged(CODBCConn& db, int ticketID, int agentID,
                                     int previousCategoryID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryPropertyChanged, kPropertyCategory, previousCategoryID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// Both IDs hold previous values here, with no property code: the state in ID1 and the owner in
// ID2, the reverse of their order in the parameters.
void AddTicketHistoryEscalated(CODBCConn& db, int ticketID, int agentID, int previousOwnerID,
                               int previousStateID, int stateID, int ticketBoxID, int ownerID,
                               int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryEscalated, previousStateID, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// CTicket::Delete and CTicket::Merge pass the row as read before their trash statements run, so
// the state stored is the one the ticket had until then.
void AddTicketHistoryDeleted(CODBCConn& db, int ticketID, int agentID, int stateID, int ticketBoxID,
                             int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryDeleted, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryRestored(CODBCConn& db, int ticketID, int agentID, int stateID,
                              int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(db, ticketID, agentID, kHistoryRestored, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// ID1 tells the message's kind: 1 inbound, 0 outbound.
void AddTicketHistoryInboundMsgAdded(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageAdded, 1, messageID);
}

void AddTicketHistoryOutboundMsgAdded(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageAdded, 0, messageID);
}

// The archive's id is stored in the agent's position, and DeleteTicketHistoryMessagesArchived
// later finds the row by it.
void AddTicketHistoryMessageArchived(CODBCConn& db, int ticketID, int archiveID, bool inbound,
                                     int messageID) {
    Write(db, ticketID, archiveID, kHistoryMessageArchived, inbound ? 1 : 0, messageID);
}

// The action has to go along with the id: archive 7 and agent 7 share one column, and without the
// action the agent's own rows would match too.
void DeleteTicketHistoryMessagesArchived(CODBCConn& db, int archiveID) {
    kDeleteArchived.Execute(db, kHistoryMessageArchived, archiveID);
}

// CTicket::MoveThread pairs this row in the source ticket with an added row in the destination,
// both under the same message id.
void AddTicketHistoryInboundMsgRemoved(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageRemoved, 1, messageID);
}

void AddTicketHistoryOutboundMsgRemoved(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageRemoved, 0, messageID);
}

// ID1 is a constant 0, as a note has no inbound or outbound kind.
void AddTicketHistoryNoteAdded(CODBCConn& db, int ticketID, int agentID, int noteID) {
    Write(db, ticketID, agentID, kHistoryNoteAdded, 0, noteID);
}

void AddTicketHistoryNoteRemoved(CODBCConn& db, int ticketID, int agentID, int noteID) {
    Write(db, ticketID, agentID, kHistoryNoteRemoved, 0, noteID);
}

// ID1 is 0, the value that stands for outbound in the added and removed rows.
void AddTicketHistoryMsgRevoked(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageRevoked, 0, messageID);
}

void AddTicketHistoryMsgReleased(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageReleased, 0, messageID);
}

void AddTicketHistoryMsgReturned(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageReturned, 0, messageID);
}

void AddTicketHistoryMsgSaved(CODBCConn& db, int ticketID, int agentID, int messageID) {
    Write(db, ticketID, agentID, kHistoryMessageSaved, 0, messageID);
}

// The other ticket's id goes to ID1, not to ID2 where the message writers put theirs. Merging
// ticket 12 into 40 stores a row for ticket 40 with ID1 12.
void AddTicketHistoryMerged(CODBCConn& db, int ticketID, int agentID, int mergedTicketID) {
    Write(db, ticketID, agentID, kHistoryMerged, mergedTicketID, 0);
}

// The first two arguments change places on the way to Write. Agent 5 marking note 9 of ticket 30
// as read calls this with (5, 30, 1, 9) and stores ticket 30, agent 5, ID1 1 and ID2 9.
void AddTicketHistoryNoteRead(CODBCConn& db, int agentID, int ticketID, int readFlag, int noteID) {
    Write(db, ticketID, agentID, kHistoryNoteRead, readFlag, noteID);
}

void AddTicketHistoryMessageRead(CODBCConn& db, int agentID, int ticketID, int readFlag,
                                 int inboundMessageID) {
    Write(db, ticketID, agentID, kHistoryMessageRead, readFlag, inboundMessageID);
}

}  // namespace domain
