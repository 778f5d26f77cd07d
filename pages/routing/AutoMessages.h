// CAutoMessages: "automessages" lists and deletes the automatic messages, "editautomessage"
// edits, saves and resets one; the engine sends their standard response at the set time.
#pragma once

#include "db/records/AutoMessages.h"
#include "pages/routing/AutomationRulePage.h"

class CAutoMessages : public CAutomationRulePage {
public:
    explicit CAutoMessages(CISAPIData* request);

protected:
    void ClearRow() override { m_rule = TAutoMessages{}; }

private:
    TAutoMessages m_rule;
};
