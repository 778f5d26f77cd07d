// CAutoResponses: "autoresponses" lists and deletes the automatic responses, "editautoresponse"
// edits, saves and resets one; the engine replies to tickets with their standard response.
#pragma once

#include "db/records/Records.h"
#include "pages/routing/AutomationRulePage.h"

class CAutoResponses : public CAutomationRule<TAutoResponses> {
public:
    explicit CAutoResponses(CISAPIData* request);
};
