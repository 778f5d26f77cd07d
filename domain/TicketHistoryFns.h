// Writers of TicketHistory rows: one function per kind of ticket change. Each inserts one row
// stamped with the local time on the caller's connection (inside its transaction, if any);
// database errors propagate as ODBCError_t.
#pragma once

class CODBCConn;

// TicketHistory.TicketActionID. Action 2 names the changed property in ID1 (kPropertyBox ...)
// and its previous value in ID2.
enum : int {
    kHistoryCreated = 1,
    kHistoryPropertyChanged = 2,
    kHistoryAgeAlertPriority = 3,
    kHistoryEscalated = 4,
    kHistoryMessageAdded = 5,
    kHistoryMessageRemoved = 6,
    kHistoryDeleted = 7,
    kHistoryMessageArchived = 8,
    kHistoryMessageRead = 9,
    kHistoryNoteAdded = 10,
    kHistoryNoteRemoved = 11,
    kHistoryNoteRead = 12,
    kHistoryRestored = 13,
    kHistoryEngineOnly = 14,  // never shown
    kHistoryMessageRevoked = 15,
    kHistoryMessageReleased = 16,
    kHistoryMessageReturned = 17,
    kHistoryMerged = 18,
    kHistoryMessageSaved = 19,
};
enum : int {
    kPropertyBox = 1,
    kPropertyOwner = 2,
    kPropertyState = 3,
    kPropertyPriority = 4,
    kPropertyCategory = 5,
};

namespace domain {

// The five trailing arguments of the ticket writers are the ticket's state, box, owner,
// priority and category after the change.
void AddTicketHistoryCreated(CODBCConn& db, int ticketID, int agentID, int id1, int stateID,
                             int ticketBoxID, int ownerID, int priorityID, int categoryID);
void AddTicketHistoryMoved(CODBCConn& db, int ticketID, int agentID, int previousBoxID, int stateID,
                           int ticketBoxID, int ownerID, int priorityID, int categoryID);
void AddTicketHistoryOwnerChanged(CODBCConn& db, int ticketID, int agentID, int previousOwnerID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID);
void AddTicketHistoryStateChanged(CODBCConn& db, int ticketID, int agentID, int previousStateID,
                                  int stateID, int ticketBoxID, int ownerID, int priorityID,
                                  int categoryID);
void AddTicketHistoryPriorityChanged(CODBCConn& db, int ticketID, int agentID,
                                     int previousPriorityID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID);
void AddTicketHistoryCategoryChanged(CODBCConn& db, int ticketID, int agentID,
                                     int previousCategoryID, int stateID, int ticketBoxID,
                                     int ownerID, int priorityID, int categoryID);
void AddTicketHistoryEscalated(CODBCConn& db, int ticketID, int agentID, int previousOwnerID,
                               int previousStateID, int stateID, int ticketBoxID, int ownerID,
                               int priorityID, int categoryID);
void AddTicketHistoryDeleted(CODBCConn& db, int ticketID, int agentID, int stateID, int ticketBoxID,
                             int ownerID, int priorityID, int categoryID);
void AddTicketHistoryRestored(CODBCConn& db, int ticketID, int agentID, int stateID,
                              int ticketBoxID, int ownerID, int priorityID, int categoryID);

void AddTicketHistoryInboundMsgAdded(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryOutboundMsgAdded(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryInboundMsgRemoved(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryOutboundMsgRemoved(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryNoteAdded(CODBCConn& db, int ticketID, int agentID, int noteID);
void AddTicketHistoryNoteRemoved(CODBCConn& db, int ticketID, int agentID, int noteID);
void AddTicketHistoryMsgRevoked(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryMsgReleased(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryMsgReturned(CODBCConn& db, int ticketID, int agentID, int messageID);
void AddTicketHistoryMsgSaved(CODBCConn& db, int ticketID, int agentID, int messageID);
// The engine moved a message into an archive: the archive's id stands where the agent's would.
void AddTicketHistoryMessageArchived(CODBCConn& db, int ticketID, int archiveID, bool inbound,
                                     int messageID);
// The archive is gone, or its messages come back from it: its rows above go.
void DeleteTicketHistoryMessagesArchived(CODBCConn& db, int archiveID);
// Written for the ticket that receives a merge, with the vanished ticket in ID1.
void AddTicketHistoryMerged(CODBCConn& db, int ticketID, int agentID, int mergedTicketID);

// Read marks. Note the argument order of these two: the agent comes before the ticket.
// readFlag 1 = marked read, 0 = marked unread; ID2 is the note or the inbound message.
void AddTicketHistoryNoteRead(CODBCConn& db, int agentID, int ticketID, int readFlag, int noteID);
void AddTicketHistoryMessageRead(CODBCConn& db, int agentID, int ticketID, int readFlag,
                                 int inboundMessageID);

}  // namespace domain
