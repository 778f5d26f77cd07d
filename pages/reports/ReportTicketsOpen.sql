-- row GroupSum(std::optional<std::string> name, int32_t count = 0)

-- The pieces of a grouping: the group's name column ({groupColumn}), its id column
-- ({idColumn}), the listed ids' condition ({filter}), and the counted groups ("x") joined to
-- their names ({groupJoin}), kept when the name's row is gone: such tickets count in the grand
-- total only, unless {matched} says the group stands without it. Tickets of an owner who is no
-- agent are the group "None".
-- piece kBoxName: "tb.Name"
-- piece kBoxId: "t.TicketBoxID"
-- piece kBoxFilter: " AND t.TicketBoxID IN ("
-- piece kBoxJoin: "LEFT OUTER JOIN TicketBoxes tb ON x.GroupID=tb.TicketBoxID "
-- piece kBoxMatched: "tb.TicketBoxID"
-- piece kCategoryName: "tc.Description"
-- piece kCategoryId: "t.TicketCategoryID"
-- piece kCategoryFilter: " AND t.TicketCategoryID IN ("
-- piece kCategoryJoin: "LEFT OUTER JOIN TicketCategories tc ON x.GroupID=tc.TicketCategoryID "
-- piece kCategoryMatched: "tc.TicketCategoryID"
-- piece kOwnerName: "a.Name"
-- piece kOwnerId: "t.OwnerID"
-- piece kOwnerFilter: " AND t.OwnerID IN ("
-- piece kOwnerJoin: "LEFT OUTER JOIN Agents a ON x.GroupID = a.AgentID "
-- piece kOwnerMatched: "1"
-- The end of the listed ids' condition ({close}).
-- piece kClose: ")"

-- The open tickets per group id, in the order of the groups' names; ids whose names the
-- database holds equal share a rank. One pass over an index gives the group totals, the grand
-- total and which groups hold the tickets the listing needs. Every statement here counts the
-- open tickets created in the range that the agent may read ({readable},
-- domain/TicketReadRule.h).
-- row GroupIdCount(int32_t id = 0, std::optional<int32_t> matched,
--     std::optional<std::string> name, int32_t rank = 0, int32_t count = 0)
-- kGroupIds "ReportTicketsOpen.GroupIds": GroupIdCount(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan, SqlValues)
-- fill matched: tb.TicketBoxID
-- fill groupColumn: tb.Name
-- fill idColumn: t.TicketBoxID
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill readable: AND t.TicketCategoryID IN (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ?)
-- fill groupJoin: LEFT OUTER JOIN TicketBoxes tb ON x.GroupID=tb.TicketBoxID
SELECT x.GroupID, {matched}, {groupColumn}, DENSE_RANK() OVER (ORDER BY {groupColumn}),
    x.TicketCount FROM (SELECT {idColumn} AS GroupID, COUNT(1) AS TicketCount FROM Tickets t
        WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0 AND t.TicketStateID > 1
        {filter}{list}{close} {readable} GROUP BY {idColumn}) x
    {groupJoin} ORDER BY {groupColumn};

-- The tickets of the listing are chosen first from the narrow columns alone (an index holds
-- them), then read whole; the order is the same both times. {list} holds the ids of the first
-- groups only, as many as hold the rows wanted, so that no statement sorts every open ticket.
-- The last update leaves out read marks (actions 9 and 12): they are no update of the ticket.
-- row DetailRow(std::optional<std::string> box, int32_t ticketId = 0,
--     std::optional<std::string> subject, std::optional<TIMESTAMP_STRUCT> created,
--     std::optional<std::string> state, int32_t notes = 0,
--     std::optional<TIMESTAMP_STRUCT> updated, std::optional<std::string> category,
--     std::optional<std::string> owner, std::optional<int32_t> daysCreated,
--     std::optional<int32_t> daysUpdated)
-- kDetails "ReportTicketsOpen.Details": DetailRow(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, IdSpan, SqlValues)
-- fill top: 251
-- fill filter: AND t.TicketBoxID IN (
-- fill list: ?,?
-- fill close: )
-- fill readable: AND t.TicketCategoryID IN (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ?)
-- fill groupColumn: tb.Name
SELECT tb.Name, t.TicketID, t.Subject, t.DateCreated, ts.Description,
    (SELECT COUNT(1) FROM TicketNotes WHERE TicketID=t.TicketID),
    (SELECT TOP 1 (DateTime) FROM TicketHistory WHERE TicketID=t.TicketID
        AND TicketActionID <> 9 AND TicketActionID <> 12 ORDER BY DateTime DESC),
    tc.Description, a.Name, DATEDIFF(day, t.DateCreated, getdate()),
    DATEDIFF(day, (SELECT TOP 1 (DateTime) FROM TicketHistory WHERE TicketID=t.TicketID
        AND TicketActionID <> 9 AND TicketActionID <> 12 ORDER BY DateTime DESC), getdate())
    FROM Tickets t INNER JOIN (SELECT TOP {top} t.TicketID FROM Tickets t
        INNER JOIN TicketBoxes tb ON t.TicketBoxID=tb.TicketBoxID
        INNER JOIN TicketStates ts ON t.TicketStateID=ts.TicketStateID
        INNER JOIN TicketCategories tc ON t.TicketCategoryID=tc.TicketCategoryID
        LEFT OUTER JOIN Agents a ON t.OwnerID = a.AgentID
        WHERE t.DateCreated BETWEEN ? AND ? AND t.IsDeleted = 0 AND t.TicketStateID > 1
        {filter}{list}{close} {readable} ORDER BY {groupColumn}, t.TicketID) chosen
    ON t.TicketID=chosen.TicketID INNER JOIN TicketBoxes tb ON t.TicketBoxID=tb.TicketBoxID
    INNER JOIN TicketStates ts ON t.TicketStateID=ts.TicketStateID
    INNER JOIN TicketCategories tc ON t.TicketCategoryID=tc.TicketCategoryID
    LEFT OUTER JOIN Agents a ON t.OwnerID = a.AgentID ORDER BY {groupColumn}, t.TicketID;

-- The columns the read rule looks at.
-- piece kReadBoxColumn: "t.TicketBoxID"
-- piece kReadCategoryColumn: "t.TicketCategoryID"

-- form kIdsField: IdsField(std::vector<int> ids @url:IDCollection)
