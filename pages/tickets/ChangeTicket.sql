-- kInboundTicket "ChangeTicket.InboundTicket": std::optional<int32_t>(int32_t)
SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?;

-- kOutboundTicket "ChangeTicket.OutboundTicket": std::optional<int32_t>(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kViewType "ChangeTicket.ViewType": int32_t(int32_t)
SELECT TicketBoxViewTypeID FROM TicketBoxViews WHERE TicketBoxViewID=?;

-- row PlaceRow(int32_t owner = 0, int32_t box = 0, int32_t state = 0)
-- kPlace "ChangeTicket.Place": PlaceRow(int32_t)
SELECT OwnerID,TicketBoxID,TicketStateID FROM Tickets WHERE TicketID=?;

-- row ViewRow(int32_t id = 0, int32_t type = 0)
-- Views that show an owned ticket. The owner's own box, or the ticket's box where that shows
-- owned tickets: the OR sits inside the agent's views.
-- kOwnedViews "ChangeTicket.OwnedViews": ViewRow(int32_t, int32_t, int32_t)
SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews
    WHERE AgentID=? AND (AgentBoxID=? OR (TicketBoxID=? AND ShowOwnedItems=1));

-- kOwnedClosedViews "ChangeTicket.OwnedClosedViews": ViewRow(int32_t, int32_t, int32_t)
SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews
    WHERE AgentID=? AND ShowClosedItems=1 AND (AgentBoxID=? OR (TicketBoxID=? AND ShowOwnedItems=1));

-- kBoxViews "ChangeTicket.BoxViews": ViewRow(int32_t, int32_t)
SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?;

-- kBoxClosedViews "ChangeTicket.BoxClosedViews": ViewRow(int32_t, int32_t)
SELECT TicketBoxViewID, TicketBoxViewTypeID FROM TicketBoxViews
    WHERE AgentID=? AND TicketBoxID=? AND ShowClosedItems=1;

-- The tickets the merge dialog starts from.
-- form kDialogForm: DialogForm(std::optional<std::string> tickets @url:ticketID?)

-- form kMergeSwitch: MergeSwitch(std::optional<std::string> mergeIds @url:MergeID?)

-- form kMoveForm: MoveForm(std::string showDest @url:ChangeTicketShowDest,
--     int view = 0 @url:ChangeTicketBoxView, int confirmed = 0 @url:ConfirmTrash?)

-- form kMergeForm: MergeForm(std::optional<std::string> action @url:Action?)

-- form kViewForm: ViewForm(int view = 0 @url:ChangeTicketBoxView)

-- The message and the destination: the URL's, else the posted XML form's, else the plain form's,
-- which must then give it.
-- form kMessageForm: MessageForm(int id @url:MsgID|MsgID|form:MsgID,
--     std::string type @url:MsgType|MsgType|form:MsgType)
-- form kDestinationForm: DestinationForm(int id @url:DestTicketID|DestTicketID|form:DestTicketID)
-- The merge's spelling of the same name, which a missing field's error repeats.
-- form kMergeDestinationForm: DestinationForm(id @url:destTicketId|destTicketId|form:destTicketId)
