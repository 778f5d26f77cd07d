// The automatic message kind: its form, texts and statements for the rule page template.
#include "pages/routing/AutoMessages.h"

#include "pages/routing/AutoMessages.sql.h"

using namespace automation;

namespace {

const FormField_t kForm[] = {
    {"CreateNewTicket", "CreateNewTicket", FR_BYTE},
    {"ReplyToAddress", "ReplyToAddress", FR_TEXT},
    {"ReplyToName", "ReplyToName", FR_TEXT},
    {"OwnerID", "OwnerID", FR_INT},
    {"TicketBoxID", "TicketBoxID", FR_INT},
    {"TicketCategoryID", "TicketCategoryID", FR_INT},
    {"SendToPercent", "SendToPercent", FR_INT},
};
const char* const kEditAttributes[] = {kFamilyHead,        "CreateNewTicket", "ReplyToAddress",
                                       "ReplyToName",      "OwnerID",         "TicketBoxID",
                                       "TicketCategoryID", kFamilyTail,       nullptr};
const ColumnValue_t kDefaults[] = {{nullptr, 0}};

const RuleKind_t kAutoMessageKind = {
    &TAutoMessages::Table,
    "editautomessage",
    "AutoMessages",
    "AutoMessage",
    "New Auto Message",
    kForm,
    RuleFamily::Send,
    "WhenToSendVal",
    "WhenToSendFreq",
    kEditAttributes,
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES,
    kDefaults,
    kDuplicate,
    kResetCounts,
    &kDeleteSent,
    "auto message",
    "An auto message with that description already exists!",
    &CXMLDataClass::InvalidateAutoMessages,
};

}  // namespace

CAutoMessages::CAutoMessages(CISAPIData* request) : CAutomationRule(request, kAutoMessageKind) {}
