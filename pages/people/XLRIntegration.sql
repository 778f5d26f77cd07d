-- row UserRow(std::string mailbox, std::string name, std::string password, std::string domain)

-- form kSwitchForm: SwitchForm(int enabled = 0 @Enabled)
