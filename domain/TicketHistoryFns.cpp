// Writers of TicketHistory rows: each fills one record from its arguments and constants.
#include "domain/TicketHistoryFns.h"

#include "db/records/Records.h"
#include "foundation/DateFns.h"

namespace {

// Ticket action codes of the TicketActions table.
enum TicketAction {
    kCreated = 1,
    kPropertyChanged = 2,
    kEscalated = 4,
    kMessageAdded = 5,
    kMessageRemoved = 6,
    kDeleted = 7,
    kMessageArchived = 8,
    kMessageRead = 9,
    kNoteAdded = 10,
    kNoteRemoved = 11,
    kNoteRead = 12,
    kRestored = 13,
    kMsgRevoked = 15,
    kMsgReleased = 16,
    kMsgReturned = 17,
    kMerged = 18,
    kMsgSaved = 19,
};

// Sub-codes in ID1 of a property change.
enum Property { kBox = 1, kOwner = 2, kState = 3, kPriority = 4, kCategory = 5 };

struct TicketSnapshot {
    int stateID = 0, ticketBoxID = 0, ownerID = 0, priorityID = 0, categoryID = 0;
};

void Write(CODBCQuery& query, int ticketID, int agentID, int action, int id1, int id2,
           const TicketSnapshot& ticket = {}) {
    TTicketHistory row;
    row.m_TicketID = ticketID;
    row.m_AgentID = agentID;
    row.m_TicketActionID = action;
    row.m_ID1 = id1;
    row.m_ID2 = id2;
    row.m_TicketStateID = ticket.stateID;
    row.m_TicketBoxID = ticket.ticketBoxID;
    row.m_OwnerID = ticket.ownerID;
    row.m_PriorityID = ticket.priorityID;
    row.m_TicketCategoryID = ticket.categoryID;
    GetTimeStamp(&row.m_DateTime);
    row.m_DateTimeLen = sizeof(TIMESTAMP_STRUCT);
    row.Insert(query);
}

}  // namespace

void AddTicketHistoryCreated(CODBCQuery& query, int ticketID, int agentID, int id1, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kCreated, id1, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryMoved(CODBCQuery& query, int ticketID, int agentID, int previousBoxID,
                           int stateID, int ticketBoxID, int ownerID, int priorityID,
                           int categoryID) {
    Write(query, ticketID, agentID, kPropertyChanged, kBox, previousBoxID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryOwnerChanged(CODBCQuery& query, int ticketID, int agentID, int previousOwnerID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(query, ticketID, agentID, kPropertyChanged, kOwner, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryStateChanged(CODBCQuery& query, int ticketID, int agentID, int previousStateID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID) {
    Write(query, ticketID, agentID, kPropertyChanged, kState, previousStateID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryPriorityChanged(CODBCQuery& query, int ticketID, int agentID,
                                     int previousPriorityID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kPropertyChanged, kPriority, previousPriorityID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryCategoryChanged(CODBCQuery& query, int ticketID, int agentID,
                                     int previousCategoryID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kPropertyChanged, kCategory, previousCategoryID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryEscalated(CODBCQuery& query, int ticketID, int agentID, int previousOwnerID,
                               int previousStateID, int stateID, int ticketBoxID, int ownerID,
                               int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kEscalated, previousStateID, previousOwnerID,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryDeleted(CODBCQuery& query, int ticketID, int agentID, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kDeleted, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

void AddTicketHistoryRestored(CODBCQuery& query, int ticketID, int agentID, int stateID,
                              int ticketBoxID, int ownerID, int priorityID, int categoryID) {
    Write(query, ticketID, agentID, kRestored, 0, 0,
          {stateID, ticketBoxID, ownerID, priorityID, categoryID});
}

// ID1 tells the message's kind: 1 inbound, 0 outbound.
void AddTicketHistoryInboundMsgAdded(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMessageAdded, 1, messageID);
}

void AddTicketHistoryOutboundMsgAdded(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMessageAdded, 0, messageID);
}

void AddTicketHistoryMessageArchived(CODBCQuery& query, int ticketID, int archiveID, bool inbound,
                                     int messageID) {
    Write(query, ticketID, archiveID, kMessageArchived, inbound ? 1 : 0, messageID);
}

void AddTicketHistoryInboundMsgRemoved(CODBCQuery& query, int ticketID, int agentID,
                                       int messageID) {
    Write(query, ticketID, agentID, kMessageRemoved, 1, messageID);
}

void AddTicketHistoryOutboundMsgRemoved(CODBCQuery& query, int ticketID, int agentID,
                                        int messageID) {
    Write(query, ticketID, agentID, kMessageRemoved, 0, messageID);
}

void AddTicketHistoryNoteAdded(CODBCQuery& query, int ticketID, int agentID, int noteID) {
    Write(query, ticketID, agentID, kNoteAdded, 0, noteID);
}

void AddTicketHistoryNoteRemoved(CODBCQuery& query, int ticketID, int agentID, int noteID) {
    Write(query, ticketID, agentID, kNoteRemoved, 0, noteID);
}

void AddTicketHistoryMsgRevoked(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMsgRevoked, 0, messageID);
}

void AddTicketHistoryMsgReleased(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMsgReleased, 0, messageID);
}

void AddTicketHistoryMsgReturned(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMsgReturned, 0, messageID);
}

void AddTicketHistoryMsgSaved(CODBCQuery& query, int ticketID, int agentID, int messageID) {
    Write(query, ticketID, agentID, kMsgSaved, 0, messageID);
}

void AddTicketHistoryMerged(CODBCQuery& query, int ticketID, int agentID, int mergedTicketID) {
    Write(query, ticketID, agentID, kMerged, mergedTicketID, 0);
}

void AddTicketHistoryNoteRead(CODBCQuery& query, int agentID, int ticketID, int readFlag,
                              int noteID) {
    Write(query, ticketID, agentID, kNoteRead, readFlag, noteID);
}

void AddTicketHistoryMessageRead(CODBCQuery& query, int agentID, int ticketID, int readFlag,
                                 int inboundMessageID) {
    Write(query, ticketID, agentID, kMessageRead, readFlag, inboundMessageID);
}
