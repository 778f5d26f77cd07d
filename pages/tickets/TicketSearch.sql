-- row SearchRow(int32_t id = 0, int32_t box = 0, int32_t owner = 0, int32_t lockedBy = 0, int32_t priority = 0, int32_t state = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> listDate, std::optional<TIMESTAMP_STRUCT> created, bool isDeleted = false, bool useTickler = false, int32_t category = 0, int32_t msgCount = 0, int32_t noteCount = 0)
-- The default address of the message's contact (the first contact of an outbound message).
-- kInboundContactEmail "TicketSearch.InboundContactEmail": std::optional<std::string>(int32_t)
SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID)
    FROM InboundMessages INNER JOIN Contacts on Contacts.ContactID = InboundMessages.ContactID
    WHERE InboundMessageID=?;

-- kOutboundContactEmail "TicketSearch.OutboundContactEmail": std::optional<std::string>(int32_t)
SELECT TOP 1 (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM OutboundMessageContacts
    INNER JOIN Contacts on Contacts.ContactID = OutboundMessageContacts.ContactID
    WHERE OutboundMessageID=?;

-- The search: criteria from the URL become the conditions of {where} (SearchConditions.cpp),
-- with every value bound; {date} is one of the listed dates, {live} leaves out deleted
-- messages, {sort} and {dir} the order; {tickets} is where the tickets are read from.
-- kSearch "TicketSearch.Search": SearchRow(SqlValues)
-- fill top: 26
-- fill tickets: Tickets as T
-- fill date: T.OpenTimeStamp
-- fill live:
-- fill where: WHERE T.IsDeleted = 0 AND T.OwnerID = ?
-- fill sort: T.DateCreated
-- fill dir:
SELECT TOP {top} T.TicketID, T.TicketBoxID, T.OwnerID, T.LockedBy, T.PriorityID,
    T.TicketStateID, T.Subject, T.Contacts, {date}, T.DateCreated, T.IsDeleted, T.UseTickler,
    T.TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID{live})+
    (SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=T.TicketID{live}),
    (SELECT COUNT(*) FROM TicketNotes WHERE TicketID=T.TicketID)
    FROM {tickets} {where} Order By {sort}{dir};

-- The tickets with their boxes and categories, as SQLite reads them best: joined, it walks a
-- box's tickets newest first through the box's date index, where alone it sorted all of them.
-- PostgreSQL reads the tickets alone: it planned the joins as if a search found one ticket and
-- read each table again for every ticket a search gathers. Neither leaves a ticket out: a box or
-- category is deleted only once no ticket names it.
-- piece kTicketsJoined
Tickets as T INNER JOIN TicketBoxes ON T.TicketBoxID = TicketBoxes.TicketBoxID
    INNER JOIN TicketCategories ON T.TicketCategoryID = TicketCategories.TicketCategoryID
    INNER JOIN Objects ON TicketBoxes.ObjectID = Objects.ObjectID

-- piece kTicketsAlone: "Tickets as T"

-- How many tickets the search finds, once it finds more than it lists: the rows {found} gives
-- (SearchConditions.cpp), which hold the tickets in the order the count reads them best, stop at
-- {limit}; a ticket reached twice counts once. Rows and tickets are answered, so that the caller
-- knows whether the rows ran out before the tickets reached its bound. The tickets are read
-- alone on both databases (see kTicketsAlone): joined, PostgreSQL read the found tickets once per
-- box.
-- row FoundRow(int32_t rows = 0, int32_t tickets = 0)
-- kSearchCount "TicketSearch.SearchCount": FoundRow(SqlValues)
-- fill limit: 1001
-- fill found: Tickets as T
-- fill where: " AND T.IsDeleted = 0 AND T.OwnerID = ?"
SELECT COUNT(*), COUNT(DISTINCT TicketID) FROM (SELECT TOP {limit} T.TicketID FROM {found}
    WHERE 1 = 1{where}) Counted;

-- The date a ticket is listed with (server parameter 67): opened, last reopened or received.
-- piece kOpenedDate: "T.OpenTimeStamp"
-- piece kReopenedDate
CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID AND
    (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) > T.OpenTimeStamp
    THEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE TicketID=T.TicketID AND (TicketActionID=5
    OR (TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) ELSE T.OpenTimeStamp END AS
    OpenTimeStamp

-- piece kReceivedDate
CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=T.TicketID) = 1 THEN (SELECT TOP
    1 EmailDateTime FROM InboundMessages WHERE TicketID=T.TicketID) ELSE T.OpenTimeStamp END AS
    OpenTimeStamp

-- The conditions come after WHERE; a search without any has the read rule's alone.
-- piece kWhereClause: "WHERE "
-- piece kWhereAll: "WHERE 1 = 1"
-- piece kAndAlso: " AND "
-- piece kDescending: " DESC"
-- piece kLiveMessages: " AND IsDeleted=0"

-- The criteria, all of them optional.
-- form kCriteria: SearchCriteria(subject @url:SUBJECT?, subjectExact @url:SUBJECT_EXACT?,
--     subject2 @url:SUBJECT2?, andOr @url:ANDOR?, contactName @url:CONTACT_NAME?,
--     contactNameExact @url:CONTACT_NAME_EXACT?, contactEmail @url:CONTACT_EMAIL?,
--     contactEmailExact @url:CONTACT_EMAIL_EXACT?, ticketIDs @url:TICKETID?,
--     ticketIDMatch @url:TICKETIDMATCH?, ticketBoxID @url:TICKETBOXID?, ownerID @url:OWNERID?,
--     priorityID @url:PRIORITYID?, stateID @url:STATEID?, categoryID @url:TICKETCATEGORYID?,
--     lockStateID @url:TICKETLOCKSTATEID?, msgSubject @url:MSGSUBJECT?,
--     msgSubjectExact @url:MSGSUBJECT_EXACT?, messageBody @url:MESSAGE_BODY?,
--     messageType @url:MESSAGETYPE?, messageID @url:MESSAGEID?, ticketNote @url:TICKET_NOTE?,
--     quick @url:QUICK?)

-- The date ranges: each switch, then the dates of the ranges switched on, which must be given.
-- form kDateSwitches: DateSwitches(bool created = false @url:USE_CREATED_DATE?,
--     bool opened = false @url:USE_OPENED_DATE?, bool emailed = false @url:USE_EMAIL_DATE?)
-- form kCreatedDates: DateTexts(std::string start @url:CREATE_START_DATE,
--     std::string end @url:CREATE_END_DATE)
-- form kOpenedDates: DateTexts(start @url:OPEN_START_DATE, end @url:OPEN_END_DATE)
-- form kEmailedDates: DateTexts(start @url:EMAIL_START_DATE, end @url:EMAIL_END_DATE)

-- The form's values win over the URL's; the scripts post their action as XML.
-- form kSearchForm: SearchForm(std::optional<int> msgId @form:MsgID|url:MsgID?,
--     std::optional<std::string> mergeId @form:MergeID|url:MergeID?,
--     std::string action @ACTION|url:ACTION?)

-- The type of the message being moved, which must be named.
-- form kMessageTypeForm: MessageTypeForm(std::string type @form:MsgType|url:MsgType)

-- form kSortForm: SortForm(std::optional<int> sortBy @url:SORTBY?,
--     std::optional<int> ascending @url:SORTASCENDING?, int timeout = 0 @url:ODBC_TIMEOUT?)

-- form kSelectionForm: SelectionForm(std::vector<int> ids @selectId)
