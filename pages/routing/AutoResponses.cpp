// The automatic response kind: its form, texts and statements for the rule page template.
#include "pages/routing/AutoResponses.h"

#include "pages/routing/AutoResponses.sql.h"

using namespace automation;

namespace {

// Only a reply sent from the set address (2) carries its own reply-to address and name.
constexpr int kSendFromSetAddress = 2;

const FormField_t kForm[] = {
    {"ReplyToAddress", "ReplyToAddress", FR_TEXT, {{"SendFromTypeID", true, kSendFromSetAddress}}},
    {"ReplyToName", "ReplyToName", FR_TEXT, {{"SendFromTypeID", true, kSendFromSetAddress}}},
    {"SendToPercent", "SendToPercent", FR_INT},
    {"AutoReplyQuoteMsg", "AutoReplyQuoteMsg", FR_BYTE},
    {"AutoReplyCloseTicket", "AutoReplyCloseTicket", FR_BYTE},
    {"AutoReplyInTicket", "AutoReplyInTicket", FR_BYTE},
    {"HeaderID", "HeaderID", FR_INT},
    {"FooterID", "FooterID", FR_INT},
    {"FooterLocation", "FooterLocation", FR_BYTE},
};
const char* const kEditAttributes[] = {kFamilyHead,
                                       "ReplyToAddress",
                                       "ReplyToName",
                                       kFamilyTail,
                                       "AutoReplyQuoteMsg",
                                       "AutoReplyCloseTicket",
                                       "AutoReplyInTicket",
                                       "HeaderID",
                                       "FooterID",
                                       "FooterLocation",
                                       nullptr};
const ColumnValue_t kDefaults[] = {
    {"AutoReplyQuoteMsg", 1}, {"AutoReplyCloseTicket", 0}, {"AutoReplyInTicket", 1}, {nullptr, 0}};

const RuleKind_t kAutoResponseKind = {
    &TAutoResponses::Table,
    "editautoresponse",
    "AutoResponses",
    "AutoResponse",
    "New Auto Response",
    kForm,
    RuleFamily::Send,
    "WhenToSendVal",
    "WhenToSendFreq",
    kEditAttributes,
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES | RL_HEADERS | RL_FOOTERS,
    kDefaults,
    kDuplicate,
    kResetCounts,
    &kDeleteSent,
    "auto response",
    nullptr,
    &CXMLDataClass::InvalidateAutoResponses,
};

}  // namespace

CAutoResponses::CAutoResponses(CISAPIData* request) : CAutomationRule(request, kAutoResponseKind) {}
