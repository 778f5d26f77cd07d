-- form kActionForm: ActionForm(std::string action @form:action?)

-- form kUnlockForm: UnlockForm(int ticketId = 0 @form:txtTicketID?)
