-- form kMessageForm: MessageForm(std::optional<std::string> archiveId @url:ARCHIVEID?,
--     std::optional<std::string> messages @url:MSG?)
-- form kTypeForm: TypeForm(std::string type @url:TYPE)

-- form kReadForm: ReadForm(std::optional<std::string> beenRead @beenread?)

-- form kActionForm: ActionForm(std::string action @form:Action|Action?)

-- form kResultForm: ResultForm(std::optional<int> result @url:tsresult?)

-- form kViewForm: ViewForm(std::optional<int> viewId @url:TicketBoxView?)

-- The approver's note on a release or a return.
-- form kNoteForm: NoteForm(std::string note @NOTE?)
