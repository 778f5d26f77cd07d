-- A ticket count of a group; no id (NULL) means no group, never listed.
-- row GroupCount(std::optional<int32_t> id, int32_t count = 0)

-- The grouping's column ({by}), in the order of TicketGrouping.
-- piece kByTicketBox: "Tickets.TicketBoxID"
-- piece kByCategory: "Tickets.TicketCategoryID"
-- piece kByOwner: "Tickets.OwnerID"

-- The tickets of a state ({state}; a single state is followed by its id, {stateId}). Every
-- ticket is one in the trash or not: unsaved new tickets are no tickets yet.
-- piece kEveryTicket: "AND Tickets.IsDeleted IN (0,1)"
-- piece kOwnedOpen: "AND Tickets.IsDeleted=0 AND Tickets.TicketStateID=2"
-- piece kOpen
AND Tickets.IsDeleted=0 AND ((Tickets.TicketStateID > 1 AND Tickets.TicketStateID < 5)
    OR Tickets.TicketStateID = 6)
-- piece kTrashed: "AND Tickets.IsDeleted=1"
-- piece kStateIs: "AND Tickets.IsDeleted=0 AND Tickets.TicketStateID="

-- Only the tickets the agent may read count ({readable}).
-- kCount "ReportTicketDist.Count": GroupCount(SqlValues)
-- fill by: Tickets.TicketBoxID
-- fill readable:
-- fill state: AND Tickets.IsDeleted=0 AND Tickets.TicketStateID=
-- fill stateId: 3
SELECT {by}, COUNT(*) FROM Tickets WHERE 1=1{readable} {state}{stateId} GROUP BY {by};

-- form kStateField: StateField(std::optional<int> state @url:ticket_state?)

-- The check boxes: each counts when it is given at all.
-- form kIncludeForm: IncludeForm(std::optional<std::string> zero @url:include_zero?,
--     std::optional<std::string> unowned @url:include_unowned?,
--     std::optional<std::string> notAssigned @url:include_notassigned?)
