// CWmAlerts: "wmalerts" lists and deletes the watermark alerts, "editwmalert" edits, saves and
// resets one; a watermark alert fires when the open tickets of a box or category pass a mark.
#pragma once

#include "db/records/WaterMarkAlerts.h"
#include "pages/routing/AutomationRulePage.h"

class CWmAlerts : public CAutomationRulePage {
public:
    explicit CWmAlerts(CISAPIData* request);

protected:
    void ClearRow() override { m_rule = TWaterMarkAlerts{}; }

private:
    TWaterMarkAlerts m_rule;
};
