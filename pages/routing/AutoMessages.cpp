// The automatic message kind: its form, texts and statements for the rule page template.
#include "pages/routing/AutoMessages.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"Description", "Description", FR_TEXT},
    {"IsEnabled", "IsEnabled", FR_BYTE},
    {"SendToTypeID", "SendToTypeID", FR_INT},
    {"SendToID", "SendToTbID", FR_INT, {{"SendToTypeID", true, 0}}},
    {"SendToID", "SendToTcID", FR_INT, {{"SendToTypeID", false, 0}}},
    {"WhenToSendFreq", "WhenToSendFreq", FR_INT},
    {"WhenToSendVal", "WhenToSendVal", FR_MINUTES},
    {"WhenToSendTypeID", "WhenToSendTypeID", FR_INT},
    {"SrToSendID", "SrToSendID", FR_INT},
    {"SendFromTypeID", "SendFromTypeID", FR_INT},
    {"CreateNewTicket", "CreateNewTicket", FR_BYTE},
    {"ReplyToAddress", "ReplyToAddress", FR_TEXT},
    {"ReplyToName", "ReplyToName", FR_TEXT},
    {"OwnerID", "OwnerID", FR_INT},
    {"TicketBoxID", "TicketBoxID", FR_INT},
    {"TicketCategoryID", "TicketCategoryID", FR_INT},
    {"SendToPercent", "SendToPercent", FR_INT},
};
const char* const kListAttributes[] = {"Description", "HitCount",   "FailCount",   "TotalCount",
                                       "DateCreated", "DateEdited", "CreatedByID", "EditedByID",
                                       "IsEnabled",   nullptr};
const char* const kEditAttributes[] = {
    "Description",    "HitCount",       "FailCount",        "TotalCount",
    "SentPercent",    "SendToTypeID",   "SendToID",         "IsEnabled",
    "WhenToSendFreq", "WhenToSendVal",  "WhenToSendTypeID", "SrToSend",
    "SrToSendID",     "SendFromTypeID", "CreateNewTicket",  "ReplyToAddress",
    "ReplyToName",    "OwnerID",        "TicketBoxID",      "TicketCategoryID",
    "DateCreated",    "DateEdited",     "CreatedByID",      "EditedByID",
    "SendToPercent",  nullptr};
const ColumnValue_t kDefaults[] = {{"IsEnabled", 1},        {"SendToPercent", 100},
                                   {"WhenToSendVal", 2},    {"WhenToSendFreq", 2},
                                   {"WhenToSendTypeID", 1}, {"SendFromTypeID", 0},
                                   {"HitCount", 0},         {"FailCount", 0},
                                   {"TotalCount", 0},       {nullptr, 0}};

const RuleKind_t kAutoMessageKind = {
    &TAutoMessages::Table,
    "editautomessage",
    "AutoMessages",
    "AutoMessage",
    "New Auto Message",
    kForm,
    sizeof kForm / sizeof kForm[0],
    false,
    "WhenToSendVal",
    "WhenToSendFreq",
    kListAttributes,
    kEditAttributes,
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES,
    kDefaults,
    "SELECT AutoMessageID FROM AutoMessages WHERE AutoMessageID<>? AND Description=?",
    "UPDATE AutoMessages SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoMessageID = ?",
    "DELETE FROM AutoMessagesSent WHERE AutoMessageID = ?",
    "An auto message with that description already exists!",
    "Unable to edit the auto message, it may no longer exist.",
    "Unable to insert the auto message.",
    "Unable to reset the auto message counts.",
    "This is the default auto message and can't be deleted!",
    "Unable to delete the auto message.",
    &CXMLDataClass::InvalidateAutoMessages,
};

}  // namespace

CAutoMessages::CAutoMessages(CISAPIData* request)
    : CAutomationRulePage(request, kAutoMessageKind, &m_rule) {}
