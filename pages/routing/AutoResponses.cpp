// The automatic response kind: its form, texts and statements for the rule page template.
#include "pages/routing/AutoResponses.h"

using namespace automation;

namespace {

// Only a reply sent from the set address (2) carries its own reply-to address and name.
constexpr int kSendFromSetAddress = 2;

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
const char* const kListAttributes[] = {"Description", "HitCount",   "FailCount",   "TotalCount",
                                       "DateCreated", "DateEdited", "CreatedByID", "EditedByID",
                                       "IsEnabled",   nullptr};
const char* const kEditAttributes[] = {"Description",
                                       "HitCount",
                                       "FailCount",
                                       "TotalCount",
                                       "SentPercent",
                                       "SendToTypeID",
                                       "SendToID",
                                       "IsEnabled",
                                       "WhenToSendFreq",
                                       "WhenToSendVal",
                                       "WhenToSendTypeID",
                                       "SrToSend",
                                       "SrToSendID",
                                       "SendFromTypeID",
                                       "ReplyToAddress",
                                       "ReplyToName",
                                       "DateCreated",
                                       "DateEdited",
                                       "CreatedByID",
                                       "EditedByID",
                                       "SendToPercent",
                                       "AutoReplyQuoteMsg",
                                       "AutoReplyCloseTicket",
                                       "AutoReplyInTicket",
                                       "HeaderID",
                                       "FooterID",
                                       "FooterLocation",
                                       nullptr};
const ColumnValue_t kDefaults[] = {{"IsEnabled", 1},
                                   {"SendToPercent", 100},
                                   {"WhenToSendVal", 2},
                                   {"WhenToSendFreq", 2},
                                   {"WhenToSendTypeID", 1},
                                   {"SendFromTypeID", 0},
                                   {"HitCount", 0},
                                   {"FailCount", 0},
                                   {"TotalCount", 0},
                                   {"AutoReplyQuoteMsg", 1},
                                   {"AutoReplyCloseTicket", 0},
                                   {"AutoReplyInTicket", 1},
                                   {nullptr, 0}};

const RuleKind_t kAutoResponseKind = {
    &TAutoResponses::Table,
    "editautoresponse",
    "AutoResponses",
    "AutoResponse",
    "New Auto Response",
    kForm,
    sizeof kForm / sizeof kForm[0],
    false,
    "WhenToSendVal",
    "WhenToSendFreq",
    kListAttributes,
    kEditAttributes,
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES | RL_HEADERS | RL_FOOTERS,
    kDefaults,
    "SELECT AutoResponseID FROM AutoResponses WHERE AutoResponseID<>? AND Description=?",
    "UPDATE AutoResponses SET HitCount=0,FailCount=0,TotalCount=0 WHERE AutoResponseID = ?",
    "DELETE FROM AutoResponsesSent WHERE AutoResponseID = ?",
    "That auto response already exists!",
    "Unable to edit the auto response, it may no longer exist.",
    "Unable to insert the auto response.",
    "Unable to reset the auto response counts.",
    "This is the default auto response and can't be deleted!",
    "Unable to delete the auto response.",
    &CXMLDataClass::InvalidateAutoResponses,
};

}  // namespace

CAutoResponses::CAutoResponses(CISAPIData* request)
    : CAutomationRulePage(request, kAutoResponseKind, &m_rule) {}
