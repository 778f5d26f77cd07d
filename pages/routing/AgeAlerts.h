// CAgeAlerts: "agealerts" lists and deletes the age alerts, "editagealert" edits, saves and
// resets one; an age alert fires when a ticket stays open beyond its threshold.
#pragma once

#include "db/records/Records.h"
#include "pages/routing/AutomationRulePage.h"

class CAgeAlerts : public CAutomationRule<TAgeAlerts> {
public:
    explicit CAgeAlerts(CISAPIData* request);
};
