-- form kActionField: SwitchForm(std::string action @form:action?, std::string enable = "off")

-- form kSwitchField: SwitchForm(enable @form:chkEnableVoipIntegration?)
