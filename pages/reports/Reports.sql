-- form kDownloadField: DownloadField(std::string action @url:Action?)
-- form kTypeField: TypeField(std::string type @url:type?)
-- The date range: the preset the form showed, then each date, checked before the next is read.
-- form kDateStartForm: DateStartForm(int preset = 0 @url:DATE_RANGE_SEL?,
--     std::string start @url:START_DATE)
-- form kDateEndField: DateEndField(std::string end @url:END_DATE)
-- form kMaxLinesField: MaxLinesField(int lines = 0 @url:MAX_LINES)
-- The options forms that have a line limit send it always: its presence says a form was sent.
-- form kMaxLinesGiven: MaxLinesGiven(std::optional<std::string> lines @url:MAX_LINES?)
-- form kSummaryPeriodField: SummaryPeriodField(int period = 0 @url:SUMMARY_PERIOD_SEL)

-- The object pickers of the options forms; a form sends only those it shows.
-- form kPickerForm: Pickers(std::optional<int> ticketBox @url:TICKETBOX?,
--     std::optional<int> agent @url:AGENT?, std::optional<int> routingRule @url:ROUTING_RULE?,
--     std::optional<int> category @url:TICKET_CATEGORY?, std::optional<int> source @url:MSG_SOURCE?)

-- form kTypeNumberField: TypeNumberField(int type = 0 @url:type)
