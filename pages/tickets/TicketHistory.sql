-- kMessageRead "TicketHistory.MessageRead": int32_t(int32_t, int32_t)
SELECT InboundMessageReadID FROM InboundMessageRead WHERE (InboundMessageID = ?) AND (AgentID = ?);

-- form kHistoryForm: HistoryForm(int showTicketDetails = 0 @url:ShowTicketDetails?,
--     int threaded = 0 @url:Threaded?, int showBodies = 0 @url:ShowBodies?,
--     int isDeleted = 0 @url:IsDeleted?, int maxMsgThreads = 0 @url:MaxMsgThreads?,
--     int maxNoteThreads = 0 @url:MaxNoteThreads?)
