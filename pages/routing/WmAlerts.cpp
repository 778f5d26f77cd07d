// The watermark alert kind: its form, texts and statements for the rule page template.
#include "pages/routing/WmAlerts.h"

#include "pages/routing/WmAlerts.sql.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"Description", "Description", FR_TEXT},   {"IsEnabled", "IsEnabled", FR_BYTE},
    {"LowWaterMark", "LowWaterMark", FR_INT},  {"HighWaterMark", "HighWaterMark", FR_INT},
    {"SendLowAlert", "SendLowAlert", FR_BYTE},
};
const char* const kEditAttributes[] = {kFamilyHead,    "LowWaterMark", "HighWaterMark", "IsEnabled",
                                       "SendLowAlert", kFamilyTail,    nullptr};
const ColumnValue_t kDefaults[] = {
    {"LowWaterMark", 5}, {"HighWaterMark", 0}, {"SendLowAlert", 1}, {nullptr, 0}};

const RuleKind_t kWmAlertKind = {
    &TWaterMarkAlerts::Table,
    "editwmalert",
    "WaterMarkAlerts",
    "WaterMarkAlert",
    "New Watermark Alert",
    kForm,
    RuleFamily::Alert,
    nullptr,
    nullptr,
    kEditAttributes,
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    kDuplicate,
    kResetCounts,
    nullptr,
    "watermark alert",
    nullptr,
    &CXMLDataClass::InvalidateWaterMarkAlerts,
};

}  // namespace

CWmAlerts::CWmAlerts(CISAPIData* request) : CAutomationRule(request, kWmAlertKind) {}
