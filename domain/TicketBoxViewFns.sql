-- kViewOfBox "TicketBoxViewFns.ViewOfBox": int32_t(int32_t, int32_t)
SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND AgentBoxID=?;

-- Writing the agent's row takes its lock for the rest of the transaction.
-- kLockAgent "TicketBoxViewFns.LockAgent": void(int32_t)
UPDATE Agents SET IsDeleted = IsDeleted WHERE AgentID = ?;

-- kDeleteOfBox "TicketBoxViewFns.DeleteOfBox": void(int32_t, int32_t)
DELETE FROM TicketBoxViews WHERE AgentID = ? AND AgentBoxID = ?;

-- kDeleteOfAgent "TicketBoxViewFns.DeleteOfAgent": void(int32_t, int32_t)
DELETE FROM TicketBoxViews WHERE AgentID = ? OR AgentBoxID = ?;

-- Counts for an agent who may not read every ticket: {where} ends with the read rule.
-- kReadableTickets "TicketBoxViewFns.ReadableTickets": int32_t(SqlValues)
-- fill where: TicketBoxID = ? AND OwnerID = 0
SELECT COUNT(*) FROM Tickets WHERE IsDeleted = 0 AND {where};

-- kReadableMessages "TicketBoxViewFns.ReadableMessages": int32_t(int32_t, SqlValues)
-- fill where: OutboundMessageStateID = 2
SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0 AND {where};

-- The counts of the views that are not of tickets, by view type; each takes the agent.
-- kOutboxCount "TicketBoxViewFns.OutboxCount": int32_t(int32_t)
SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0
    AND OutboundMessageStateID > 2;

-- kSentItemsCount "TicketBoxViewFns.SentItemsCount": int32_t(int32_t)
SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0
    AND OutboundMessageStateID = 2;

-- kDraftCount "TicketBoxViewFns.DraftCount": int32_t(int32_t)
SELECT COUNT(*) FROM OutboundMessages WHERE AgentID = ? AND IsDeleted = 0
    AND OutboundMessageStateID = 1;

-- {readable} leaves out alerts about tickets the reader may not read.
-- kAlertCount "TicketBoxViewFns.AlertCount": int32_t(int32_t, SqlValues)
-- fill readable: AND AlertMsgs.TicketID <= 0
SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=? {readable};

-- kApprovalCount "TicketBoxViewFns.ApprovalCount": int32_t(int32_t, int32_t)
SELECT COUNT(*) FROM Approvals WHERE ApproverAgentID=? OR ApproverGroupID IN
    (SELECT GroupID FROM AgentGroupings WHERE AgentID=?);

-- kNoteCount "TicketBoxViewFns.NoteCount": int32_t(int32_t)
SELECT COUNT(*) FROM ContactNotes WHERE AgentID=? AND ContactID=0;

-- TicketCounts holds the tickets not deleted per box, owner, folder and state, kept by the
-- database in each ticket's own transaction: a sum over a few rows instead of a count over the
-- view. The values go in as parameters, so that every view of one shape runs one prepared text.
-- {closed} leaves out closed tickets or is empty; {boxes} is the read rule of an agent limited
-- to some boxes.
-- kFolderSum "TicketBoxViewFns.FolderSum": int32_t(int32_t, int32_t, SqlValues)
-- fill closed: AND TicketStateID > 1
-- fill boxes: AND TicketBoxID IN (1,2)
SELECT CAST(COALESCE(SUM(ItemCount), 0) AS INT) FROM TicketCounts
    WHERE FolderID = ? AND OwnerID = ? {closed} {boxes};

-- {unowned} leaves out owned tickets or is empty.
-- kBoxSum "TicketBoxViewFns.BoxSum": int32_t(int32_t, SqlValues)
-- fill unowned: AND OwnerID = 0
-- fill closed: AND TicketStateID > 1
-- fill boxes: AND TicketBoxID IN (1,2)
SELECT CAST(COALESCE(SUM(ItemCount), 0) AS INT) FROM TicketCounts
    WHERE TicketBoxID = ? {unowned} {closed} {boxes};
