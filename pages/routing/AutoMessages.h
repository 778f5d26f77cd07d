// CAutoMessages: "automessages" lists and deletes the automatic messages, "editautomessage"
// edits, saves and resets one; the engine sends their standard response at the set time.
#pragma once

#include "pages/routing/AutomationRulePage.h"

class CAutoMessages : public CAutomationRule<AutoMessagesRow, automation::RuleFamily::Send> {
public:
    explicit CAutoMessages(CISAPIData* request);
};
