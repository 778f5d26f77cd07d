// CWmAlerts: "wmalerts" lists and deletes the watermark alerts, "editwmalert" edits, saves and
// resets one; a watermark alert fires when the open tickets of a box or category pass a mark.
#pragma once

#include "pages/routing/AutomationRulePage.h"

class CWmAlerts : public CAutomationRule<WaterMarkAlertsRow, automation::RuleFamily::Alert> {
public:
    explicit CWmAlerts(CISAPIData* request);
};
