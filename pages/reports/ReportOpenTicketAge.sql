-- row AgeCount(int32_t count = 0, int32_t bucket = 0)

-- A ticket's age in whole units of the bucket ({age}): hours, days, weeks, months, years.
-- piece kAgeHours: "DATEDIFF(mi,OpenTimeStamp,getdate()) / 60"
-- piece kAgeDays: "DATEDIFF(mi,OpenTimeStamp,getdate()) / 1440"
-- piece kAgeWeeks: "DATEDIFF(mi,OpenTimeStamp,getdate()) / 10080"
-- piece kAgeMonths: "DATEDIFF(mi,OpenTimeStamp,getdate()) / 43200"
-- piece kAgeYears: "DATEDIFF(mi,OpenTimeStamp,getdate()) / 525600"

-- The chosen object's condition, followed by its id ({filter}{id}); both are empty for all.
-- piece kBoxIs: "AND T.TicketBoxID="
-- piece kCategoryIs: "AND T.TicketCategoryID="
-- piece kOwnerIs: "AND T.OwnerID="

-- The columns the read rule looks at.
-- piece kBoxColumn: "T.TicketBoxID"
-- piece kCategoryColumn: "T.TicketCategoryID"

-- Only the tickets the agent may read count ({readable}).
-- kAges "ReportOpenTicketAge.Ages": AgeCount(SqlValues)
-- fill top: 251
-- fill age: DATEDIFF(mi,OpenTimeStamp,getdate()) / 60
-- fill readable:
-- fill filter: AND T.TicketBoxID=
-- fill id: 7
SELECT TOP {top} COUNT(*),{age} FROM Tickets as T
    WHERE OpenTimeStamp < getdate() AND TicketStateID>1 AND IsDeleted=0{readable} {filter}{id}
    GROUP BY {age} ORDER BY {age};
