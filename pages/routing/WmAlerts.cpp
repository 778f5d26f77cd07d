// The watermark alert kind: its form, attributes, texts and statements for the rule page
// template.
#include "pages/routing/WmAlerts.h"

#include "db/rows/Rows.h"
#include "pages/routing/WmAlerts.sql.h"

using namespace automation;

namespace {

using Row = WaterMarkAlertsRow;

const FormField<Row> kForm[] = {
    {"Description", &Row::Description},   {"IsEnabled", &Row::IsEnabled},
    {"LowWaterMark", &Row::LowWaterMark}, {"HighWaterMark", &Row::HighWaterMark},
    {"SendLowAlert", &Row::SendLowAlert},
};
// Description is posted through kForm but is not among these attributes.
const Attribute<Row> kOwnAttributes[] = {
    {"LowWaterMark", &Row::LowWaterMark},
    {"HighWaterMark", &Row::HighWaterMark},
    {"IsEnabled", &Row::IsEnabled},
    {"SendLowAlert", &Row::SendLowAlert},
};
// IsEnabled and Description get no default in this table.
const ColumnValue<Row> kDefaults[] = {
    {&Row::LowWaterMark, 5}, {&Row::HighWaterMark, 0}, {&Row::SendLowAlert, 1}};

// The values are matched to RuleKind's members by position alone, so the nullptr and empty entries
// must stay in place, and a member added to RuleKind before the end shifts those after it.
const RuleKind<Row> kWmAlertKind = {
    "WaterMarkAlerts",
    "WaterMarkAlert",
    "New Watermark Alert",
    &Row::WaterMarkAlertID,
    kForm,
    nullptr,
    nullptr,
    kOwnAttributes,
    {},
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    {kList, kInsert, kUpdate, kDelete, kDuplicate, kResetCounts, nullptr},
    "watermark alert",
    nullptr,
    &CXMLDataClass::InvalidateWaterMarkAlerts,
};

}  // namespace

// The page has no logic of its own: CAutomationRule does the work, and kWmAlertKind, which lives
// as long as the program, tells it what is specific to this alert.
CWmAlerts::CWmAlerts(CISAPIData* request) : CAutomationRule(request, kWmAlertKind) {}
