// The automatic response kind: its form, attributes, texts and statements for the rule page
// template.
#include "pages/routing/AutoResponses.h"

#include "db/rows/Rows.h"
#include "pages/routing/AutoResponses.sql.h"

using namespace automation;

namespace {

using Row = AutoResponsesRow;

// Only a reply sent from the set address (2) carries its own reply-to address and name.
constexpr int kSendFromSetAddress = 2;

// The two conditions work because SendFromTypeID belongs to the send family's fields, which
// ReadForm reads before this table. With any value but 2 the address and name are skipped and keep
// what the fresh row holds, whatever the form posted.
const FormField<Row> kForm[] = {
    {"ReplyToAddress", &Row::ReplyToAddress, {{&Row::SendFromTypeID, true, kSendFromSetAddress}}},
    {"ReplyToName", &Row::ReplyToName, {{&Row::SendFromTypeID, true, kSendFromSetAddress}}},
    {"SendToPercent", &Row::SendToPercent},
    {"AutoReplyQuoteMsg", &Row::AutoReplyQuoteMsg},
    {"AutoReplyCloseTicket", &Row::AutoReplyCloseTicket},
    {"AutoReplyInTicket", &Row::AutoReplyInTicket},
    {"HeaderID", &Row::HeaderID},
    {"FooterID", &Row::FooterID},
    {"FooterLocation", &Row::FooterLocation},
};
const Attribute<Row> kOwnAttributes[] = {
    {"ReplyToAddress", &Row::ReplyToAddress},
    {"ReplyToName", &Row::ReplyToName},
};
// Kept apart from the own attributes so that they are written after the family's tail, which ends
// with SendToPercent.
const Attribute<Row> kClosingAttributes[] = {
    {"AutoReplyQuoteMsg", &Row::AutoReplyQuoteMsg},
    {"AutoReplyCloseTicket", &Row::AutoReplyCloseTicket},
    {"AutoReplyInTicket", &Row::AutoReplyInTicket},
    {"HeaderID", &Row::HeaderID},
    {"FooterID", &Row::FooterID},
    {"FooterLocation", &Row::FooterLocation},
};
// Show applies these after the family's defaults, so an entry here would win over a family entry
// for the same column.
const ColumnValue<Row> kDefaults[] = {
    {&Row::AutoReplyQuoteMsg, 1}, {&Row::AutoReplyCloseTicket, 0}, {&Row::AutoReplyInTicket, 1}};

// The null text makes Update build the duplicate message from the noun: "That auto response
// already exists!". RL_HEADERS and RL_FOOTERS add the lists that go with HeaderID and FooterID.
const RuleKind<Row> kAutoResponseKind = {
    "AutoResponses",
    "AutoResponse",
    "New Auto Response",
    &Row::AutoResponseID,
    kForm,
    &Row::WhenToSendVal,
    &Row::WhenToSendFreq,
    kOwnAttributes,
    kClosingAttributes,
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES | RL_HEADERS | RL_FOOTERS,
    kDefaults,
    {kList, kInsert, kUpdate, kDelete, kDuplicate, kResetCounts, &kDeleteSent},
    "auto response",
    nullptr,
    &CXMLDataClass::InvalidateAutoResponses,
};

}  // namespace

// The descriptor is passed by reference and must outlive the page, which its namespace scope
// ensures.
CAutoResponses::CAutoResponses(CISAPIData* request) : CAutomationRule(request, kAutoResponseKind) {}
