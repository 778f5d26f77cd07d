-- kMarkRead "Alert.MarkRead": void(int32_t)
UPDATE AlertMsgs SET Viewed=1 WHERE AlertMsgID=?;

-- kDelete "Alert.Delete": void(int32_t)
DELETE FROM AlertMsgs WHERE AlertMsgID=?;
