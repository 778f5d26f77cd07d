// The age alert kind: its form, texts and statements for the rule page template.
#include "pages/routing/AgeAlerts.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"Description", "Description", FR_TEXT},
    {"IsEnabled", "IsEnabled", FR_BYTE},
    {"ThresholdFreq", "ThresholdFreq", FR_INT},
    {"ThresholdMins", "ThresholdMins", FR_MINUTES},
};
const char* const kListAttributes[] = {"Description", "HitCount",   "DateCreated", "DateEdited",
                                       "CreatedByID", "EditedByID", "IsEnabled",   nullptr};
const char* const kEditAttributes[] = {"Description",   "HitCount",      "ThresholdFreq",
                                       "ThresholdMins", "IsEnabled",     "AlertOnTypeID",
                                       "AlertOnID",     "AlertToTypeID", "AlertToID",
                                       "AlertMethodID", "EmailAddress",  "FromEmailAddress",
                                       "DateCreated",   "DateEdited",    "CreatedByID",
                                       "EditedByID",    nullptr};
const ColumnValue_t kDefaults[] = {{"IsEnabled", 1},     {"HitCount", 0},      {"ThresholdMins", 5},
                                   {"ThresholdFreq", 0}, {"AlertMethodID", 1}, {"AlertToTypeID", 0},
                                   {nullptr, 0}};

const RuleKind_t kAgeAlertKind = {
    &TAgeAlerts::Table,
    "editagealert",
    "AgeAlerts",
    "AgeAlert",
    "New Age Alert",
    kForm,
    sizeof kForm / sizeof kForm[0],
    true,
    "ThresholdMins",
    "ThresholdFreq",
    kListAttributes,
    kEditAttributes,
    RL_AGENTS | RL_GROUPS | RL_TICKETBOXES | RL_CATEGORIES | RL_ALERTMETHODS,
    kDefaults,
    "SELECT AgeAlertID FROM AgeAlerts WHERE AgeAlertID<>? AND Description=?",
    "UPDATE AgeAlerts SET HitCount=0 WHERE AgeAlertID = ?",
    "DELETE FROM AgeAlertsSent WHERE AgeAlertID = ?",
    "That age alert already exists!",
    "Unable to edit the age alert, it may no longer exist.",
    "Unable to insert the age alert.",
    "Unable to reset the age alert counts.",
    "This is the default age alert and can't be deleted!",
    "Unable to delete the age alert.",
    &CXMLDataClass::InvalidateAgeAlerts,
};

}  // namespace

CAgeAlerts::CAgeAlerts(CISAPIData* request)
    : CAutomationRulePage(request, kAgeAlertKind, &m_rule) {}
