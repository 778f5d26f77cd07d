// Writers of TicketHistory rows: each inserts one row from its arguments and constants.
#include "domain/TicketHistoryFns.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/TicketHistoryFns.sql.h"
#include "foundation/DateFns.h"

namespace {

struct TicketSnapshot {
    int stateID = 0, ticketBoxID = 0, ownerID = 0, priorityID = 0, categoryID = 0;
};

void Write(CODBCQuery& query, int ticketID, int agentID, int action, int id1, int id2,
           const TicketSnapshot& ticket = {}) {
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    kInsert.Run(*query.GetConnection(), ticketID, now, agentID, action, id1, id2, ticket.stateID,
                ticket.ticketBoxID, ticket.ownerID, ticket.priorityID, ticket.categoryID);
}

}  // namespace

void AddTicketHistoryCreated(CODBCQuery& query, int ticketID, int agentID, int id1, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryCreated, id1, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryMoved(CODBCQuery& query, int ticketID, int agentID, int previousBoxID,
                           int stateID, int ticketBoxID, int ownerID, int priorityID,
                           int categoryID) {
    Write(query, ticketID, agentID, kHistoryPropertyChanged, kPropertyBox, previousBoxID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryOwnerChanged(CODBCQuery& query, int ticketID, int agentID, int previousOwnerID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(query, ticketID, agentID, kHistoryPropertyChanged, kPropertyOwner, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryStateChanged(CODBCQuery& query, int ticketID, int agentID, int previousStateID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(query, ticketID, agentID, kHistoryPropertyChanged, kPropertyState, previousStateID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryPriorityChanged(CODBCQuery& query, int ticketID, int agentID,
                                     int previousPriorityID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryPropertyChanged, kPropertyPriority, previousPriorityID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryCategoryChanged(CODBCQuery& query, int ticketID, int agentID,
                                     int previousCategoryID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryPropertyChanged, kPropertyCategory, previousCategoryID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryEscalated(CODBCQuery& query, int ticketID, int agentID, int previousOwnerID,
                               int previousStateID, int stateID, int ticketBoxID, int ownerID,
                               int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryEscalated, previousStateID, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryDeleted(CODBCQuery& query, int ticketID, int agentID, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryDeleted, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryRestored(CODBCQuery& query, int ticketID, int agentID, int stateID,
                              int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kHistoryRestored, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// ID1 tells the message's kind: 1 inbound, 0 outbound.
void AddTicketHistoryInboundMsgAdded(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageAdded, 1, messageID);
}

void AddTicketHistoryOutboundMsgAdded(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageAdded, 0, messageID);
}

void AddTicketHistoryMessageArchived(CODBCQuery& query, int ticketID, int archiveID, bool inbound,
                                     int messageID) {
    Write(query, ticketID, archiveID, kHistoryMessageArchived, inbound ? 1 : 0, messageID);
}

void AddTicketHistoryInboundMsgRemoved(CODBCQuery& query, int ticketID, int agentID,
                                       int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageRemoved, 1, messageID);
}

void AddTicketHistoryOutboundMsgRemoved(CODBCQuery& query, int ticketID, int agentID,
                                        int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageRemoved, 0, messageID);
}

void AddTicketHistoryNoteAdded(CODBCQuery& query, int ticketID, int agentID, int noteID) {
    Write(query, ticketID, agentID, kHistoryNoteAdded, 0, noteID);
}

void AddTicketHistoryNoteRemoved(CODBCQuery& query, int ticketID, int agentID, int noteID) {
    Write(query, ticketID, agentID, kHistoryNoteRemoved, 0, noteID);
}

void AddTicketHistoryMsgRevoked(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageRevoked, 0, messageID);
}

void AddTicketHistoryMsgReleased(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageReleased, 0, messageID);
}

void AddTicketHistoryMsgReturned(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageReturned, 0, messageID);
}

void AddTicketHistoryMsgSaved(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kHistoryMessageSaved, 0, messageID);
}

void AddTicketHistoryMerged(CODBCQuery& query, int ticketID, int agentID, int mergedTicketID) {
    Write(query, ticketID, agentID, kHistoryMerged, mergedTicketID, 0);
}

void AddTicketHistoryNoteRead(CODBCQuery& query, int agentID, int ticketID, int readFlag,
                              int noteID) {
    Write(query, ticketID, agentID, kHistoryNoteRead, readFlag, noteID);
}

void AddTicketHistoryMessageRead(CODBCQuery& query, int agentID, int ticketID, int readFlag,
                                 int inboundMessageID) {
    Write(query, ticketID, agentID, kHistoryMessageRead, readFlag, inboundMessageID);
}
