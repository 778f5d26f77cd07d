// CAgeAlerts: "agealerts" lists and deletes the age alerts, "editagealert" edits, saves and
// resets one; an age alert fires when a ticket stays open beyond its threshold.
#pragma once

#include "pages/routing/AutomationRulePage.h"

class CAgeAlerts : public CAutomationRule<AgeAlertsRow, automation::RuleFamily::Alert> {
public:
    explicit CAgeAlerts(CISAPIData* request);
};
