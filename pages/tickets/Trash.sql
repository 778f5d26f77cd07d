-- row AgentCount(int32_t count = 0, int32_t agent = 0)
-- row TrashRow(int32_t id = 0, std::string text, int32_t deletedBy = 0, std::optional<TIMESTAMP_STRUCT> deletedTime)

-- The rows of a kind ({table}, its key {id} and its text {text}) that are in the trash.
-- kTrashedOf "Trash.TrashedOf": int32_t(IdSpan)
-- fill id: TicketID
-- fill table: Tickets
-- fill ids: ?
SELECT {id} FROM {table} WHERE IsDeleted=1 AND {id} IN ({ids}) ORDER BY {id};

-- kRestoreOfKind "Trash.RestoreOfKind": void(IdSpan)
-- fill table: Tickets
-- fill id: TicketID
-- fill ids: ?
UPDATE {table} SET IsDeleted=0 WHERE {id} IN ({ids});

-- The agent filter is a pair of parameters, (filter, filter): -1 lets every row through.
-- kAllTrashed "Trash.AllTrashed": int32_t(int32_t, int32_t)
-- fill id: TicketID
-- fill table: Tickets
SELECT {id} FROM {table} WHERE IsDeleted=1 AND (?=-1 OR DeletedBy=?);

-- kCountOfKind "Trash.CountOfKind": int32_t()
-- fill table: Tickets
SELECT COUNT(*) FROM {table} WHERE IsDeleted = 1;

-- kCountsByAgent "Trash.CountsByAgent": AgentCount()
-- fill table: Tickets
SELECT COUNT(*), DeletedBy FROM {table} WHERE IsDeleted = 1 GROUP BY DeletedBy;

-- kListCount "Trash.ListCount": int32_t(int32_t, int32_t)
-- fill table: Tickets
SELECT COUNT(*) FROM {table} WHERE IsDeleted = 1 AND (?=-1 OR DeletedBy=?);

-- The id breaks ties of equal times so that pages neither repeat nor skip rows.
-- kList "Trash.List": TrashRow(int32_t, int32_t)
-- fill id: TicketID
-- fill text: Subject
-- fill table: Tickets
-- fill count: 25
-- fill first: 0
SELECT {id}, {text}, DeletedBy, DeletedTime FROM {table}
    WHERE IsDeleted = 1 AND (?=-1 OR DeletedBy=?)
    ORDER BY DeletedTime DESC, {id} DESC LIMIT {count} OFFSET {first};

-- The form's values win over the URL's (the page's own forms give them in the URL only).
-- form kViewForm: ViewForm(std::optional<int> kind @form:VIEW|url:VIEW?,
--     std::optional<int> agent @form:AGENTFILTER|url:AGENTFILTER?)

-- form kActionForm: ActionForm(std::string action @form:ACTION?)

-- form kSelectionForm: SelectionForm(std::string ids @form:IDCOLLECTION)
