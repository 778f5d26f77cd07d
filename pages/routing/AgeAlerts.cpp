// The age alert kind: its form, texts and statements for the rule page template.
#include "pages/routing/AgeAlerts.h"

#include "pages/routing/AgeAlerts.sql.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"Description", "Description", FR_TEXT},
    {"IsEnabled", "IsEnabled", FR_BYTE},
    {"ThresholdFreq", "ThresholdFreq", FR_INT},
    {"ThresholdMins", "ThresholdMins", FR_MINUTES},
};
const char* const kEditAttributes[] = {kFamilyHead, "ThresholdFreq", "ThresholdMins",
                                       "IsEnabled", kFamilyTail,     nullptr};
const ColumnValue_t kDefaults[] = {{"ThresholdMins", 5}, {"ThresholdFreq", 0}, {nullptr, 0}};

const RuleKind_t kAgeAlertKind = {
    &TAgeAlerts::Table,
    "editagealert",
    "AgeAlerts",
    "AgeAlert",
    "New Age Alert",
    kForm,
    RuleFamily::Alert,
    "ThresholdMins",
    "ThresholdFreq",
    kEditAttributes,
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    kDuplicate,
    kResetCounts,
    &kDeleteSent,
    "age alert",
    nullptr,
    &CXMLDataClass::InvalidateAgeAlerts,
};

}  // namespace

CAgeAlerts::CAgeAlerts(CISAPIData* request) : CAutomationRule(request, kAgeAlertKind) {}
