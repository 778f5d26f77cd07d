// CAutoResponses: "autoresponses" lists and deletes the automatic responses, "editautoresponse"
// edits, saves and resets one; the engine replies to tickets with their standard response.
#pragma once

#include "pages/routing/AutomationRulePage.h"

class CAutoResponses : public CAutomationRule<AutoResponsesRow, automation::RuleFamily::Send> {
public:
    explicit CAutoResponses(CISAPIData* request);
};
