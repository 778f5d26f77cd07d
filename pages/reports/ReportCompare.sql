-- A count of sent messages; no id (NULL) means sent by no ticket box or agent, never listed.
-- row SentCount(std::optional<int32_t> id, int32_t count = 0)

-- The counted objects' column ({by}).
-- piece kByTicketBox: "OriginalTicketBoxID"
-- piece kByAgent: "AgentID"

-- kSent "ReportCompare.Sent": SentCount(TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
-- fill by: OriginalTicketBoxID
SELECT {by}, COUNT(*) FROM OutboundMessages
    WHERE IsDeleted=0 AND OutboundMessageStateID>1 AND EmailDateTime BETWEEN ? AND ?
    GROUP BY {by};

-- The options form was sent when it gives a start date; the check box counts when given at all.
-- form kSentForm: SentForm(std::optional<std::string> start @url:START_DATE?,
--     std::optional<std::string> zero @url:include_zero?)
