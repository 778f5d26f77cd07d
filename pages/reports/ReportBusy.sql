-- row Bucket(int32_t bucket = 0, int32_t count = 0)

-- Week days count from Sunday = 1 on every connection here, so these texts need no DATEFIRST of
-- their own. {part} is "hour" or "dw".
-- kAllBoxes "ReportBusy.AllBoxes": Bucket(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill part: hour
SELECT DATEPART({part},I.DateReceived), COUNT(*) FROM InboundMessages as I
    WHERE DateReceived BETWEEN ? AND ?
    GROUP BY DATEPART({part},I.DateReceived) ORDER BY DATEPART({part},I.DateReceived);

-- kOneBox "ReportBusy.OneBox": Bucket(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t)
-- fill part: dw
SELECT DATEPART({part},I.DateReceived), COUNT(*) FROM InboundMessages as I
    WHERE DateReceived BETWEEN ? AND ? AND I.OriginalTicketBoxID=?
    GROUP BY DATEPART({part},I.DateReceived) ORDER BY DATEPART({part},I.DateReceived);

-- piece kHour: "hour"
-- piece kWeekday: "dw"
