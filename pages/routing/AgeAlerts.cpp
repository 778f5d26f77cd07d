// The age alert kind: its form, attributes, texts and statements for the rule page template.
#include "pages/routing/AgeAlerts.h"

#include "db/rows/Rows.h"
#include "pages/routing/AgeAlerts.sql.h"

using namespace automation;

namespace {

using Row = AgeAlertsRow;

// AgeAlertID is not among the form fields; the kind below names it separately.
const FormField<Row> kForm[] = {
    {"Description", &Row::Description},
    {"IsEnabled", &Row::IsEnabled},
    {"ThresholdFreq", &Row::ThresholdFreq},
    {"ThresholdMins", &Row::ThresholdMins},
};
const Attribute<Row> kOwnAttributes[] = {
    {"ThresholdFreq", &Row::ThresholdFreq},
    {"ThresholdMins", &Row::ThresholdMins},
    {"IsEnabled", &Row::IsEnabled},
};
// Values are tied to members, not to positions, so the order may differ from the form:
// ThresholdMins gets 5 and ThresholdFreq 0.
const ColumnValue<Row> kDefaults[] = {{&Row::ThresholdMins, 5}, {&Row::ThresholdFreq, 0}};

// Entries are matched by position, so the empty braces and the nullptr hold places that must stay
// for the later entries to line up.
const RuleKind<Row> kAgeAlertKind = {
    "AgeAlerts",
    "AgeAlert",
    "New Age Alert",
    &Row::AgeAlertID,
    kForm,
    &Row::ThresholdMins,
    &Row::ThresholdFreq,
    kOwnAttributes,
    {},
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    {kList, kInsert, kUpdate, kDelete, kDuplicate, kResetCounts, &kDeleteSent},
    "age alert",
    nullptr,
    &CXMLDataClass::InvalidateAgeAlerts,
};

}  // namespace

CAgeAlerts::CAgeAlerts(CISAPIData* request) : CAutomationRule(request, kAgeAlertKind) {}
