// The watermark alert kind: its form, texts and statements for the rule page template.
#include "pages/routing/WmAlerts.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"Description", "Description", FR_TEXT},   {"IsEnabled", "IsEnabled", FR_BYTE},
    {"LowWaterMark", "LowWaterMark", FR_INT},  {"HighWaterMark", "HighWaterMark", FR_INT},
    {"SendLowAlert", "SendLowAlert", FR_BYTE},
};
const char* const kListAttributes[] = {"Description", "HitCount",   "DateCreated", "DateEdited",
                                       "CreatedByID", "EditedByID", "IsEnabled",   nullptr};
const char* const kEditAttributes[] = {"Description",      "HitCount",      "LowWaterMark",
                                       "HighWaterMark",    "IsEnabled",     "SendLowAlert",
                                       "AlertOnTypeID",    "AlertOnID",     "AlertToTypeID",
                                       "AlertToID",        "AlertMethodID", "EmailAddress",
                                       "FromEmailAddress", "DateCreated",   "DateEdited",
                                       "CreatedByID",      "EditedByID",    nullptr};
const ColumnValue_t kDefaults[] = {{"IsEnabled", 1},     {"HitCount", 0},     {"LowWaterMark", 5},
                                   {"HighWaterMark", 0}, {"SendLowAlert", 1}, {"AlertMethodID", 1},
                                   {"AlertToTypeID", 0}, {nullptr, 0}};

const RuleKind_t kWmAlertKind = {
    &TWaterMarkAlerts::Table,
    "editwmalert",
    "WaterMarkAlerts",
    "WaterMarkAlert",
    "New Watermark Alert",
    kForm,
    sizeof kForm / sizeof kForm[0],
    true,
    nullptr,
    nullptr,
    kListAttributes,
    kEditAttributes,
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    "SELECT WaterMarkAlertID FROM WaterMarkAlerts WHERE WaterMarkAlertID<>? AND Description=?",
    "UPDATE WaterMarkAlerts SET HitCount=0 WHERE WaterMarkAlertID = ?",
    nullptr,
    "That watermark alert already exists!",
    "Unable to edit the watermark alert, it may no longer exist.",
    "Unable to insert the watermark alert.",
    "Unable to reset the watermark alert counts.",
    "This is the default watermark alert and can't be deleted!",
    "Unable to delete the watermark alert.",
    &CXMLDataClass::InvalidateWaterMarkAlerts,
};

}  // namespace

CWmAlerts::CWmAlerts(CISAPIData* request) : CAutomationRulePage(request, kWmAlertKind, &m_rule) {}
