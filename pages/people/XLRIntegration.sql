-- row UserRow(std::string mailbox, std::string name, std::string password, std::string domain)

-- form kSwitchForm: SwitchForm(int enabled = 0 @Enabled)

-- kUsers "XLRIntegration.Users": UserRow() of another database
SELECT U_Mailbox,U_Name,U_Password,U_Domain FROM Users;

-- form kActionField: ActionField(std::string action = "list" @Action?)
