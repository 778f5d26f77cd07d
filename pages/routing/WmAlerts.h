// CWmAlerts: "wmalerts" lists and deletes the watermark alerts, "editwmalert" edits, saves and
// resets one; a watermark alert fires when the open tickets of a box or category pass a mark.
#pragma once

#include "db/records/Records.h"
#include "pages/routing/AutomationRulePage.h"

class CWmAlerts : public CAutomationRule<TWaterMarkAlerts> {
public:
    explicit CWmAlerts(CISAPIData* request);
};
