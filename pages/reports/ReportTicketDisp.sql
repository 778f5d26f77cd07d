-- History rows of the box in the range: created, moved in (the row carries the new box), state
-- changed from closed to an open state, restored to an open state, closed, deleted; then moved
-- out, whose row names the box it left in ID2. The statement has no table of its own, so it
-- always yields its one row, also over an empty history.
-- row Counts(int32_t created = 0, int32_t movedIn = 0, int32_t reopened = 0, int32_t restored = 0, int32_t closed = 0, int32_t deleted = 0, int32_t movedOut = 0)
-- kCounts "ReportTicketDisp.Counts": Counts(int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t)
SELECT
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=1),
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=2 AND ID1=1),
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=2 AND ID1=3 AND ID2=1 AND TicketStateID IN (2,3,6)),
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=13 AND TicketStateID IN (2,3,6)),
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=2 AND ID1=3 AND TicketStateID=1),
    (SELECT COUNT(*) FROM TicketHistory WHERE TicketBoxID=? AND DateTime BETWEEN ? AND ? AND TicketActionID=7),
    (SELECT COUNT(*) FROM TicketHistory WHERE DateTime BETWEEN ? AND ? AND TicketActionID=2 AND ID1=1 AND ID2=?);

-- The check box counts when it is given at all.
-- form kIncludeForm: IncludeForm(std::optional<std::string> zero @url:include_zero?)
