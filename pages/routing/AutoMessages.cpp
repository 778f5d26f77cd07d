// The automatic message kind: its form, attributes, texts and statements for the rule page
// template.
#include "pages/routing/AutoMessages.h"

#include "db/rows/Rows.h"
#include "pages/routing/AutoMessages.sql.h"

using namespace automation;

namespace {

using Row = AutoMessagesRow;

// These fields carry no conditions, so ReadFields takes all of them on every save, after the send
// family's own.
const FormField<Row> kForm[] = {
    {"CreateNewTicket", &Row::CreateNewTicket}, {"ReplyToAddress", &Row::ReplyToAddress},
    {"ReplyToName", &Row::ReplyToName},         {"OwnerID", &Row::OwnerID},
    {"TicketBoxID", &Row::TicketBoxID},         {"TicketCategoryID", &Row::TicketCategoryID},
    {"SendToPercent", &Row::SendToPercent},
};
// SendToPercent is read by the form above but left out here, because the send family's tail
// already writes it.
const Attribute<Row> kOwnAttributes[] = {
    {"CreateNewTicket", &Row::CreateNewTicket}, {"ReplyToAddress", &Row::ReplyToAddress},
    {"ReplyToName", &Row::ReplyToName},         {"OwnerID", &Row::OwnerID},
    {"TicketBoxID", &Row::TicketBoxID},         {"TicketCategoryID", &Row::TicketCategoryID},
};

// The values are positional and must follow the member order of RuleKind. The two empty braces
// stand for closing attributes and extra defaults, so a new message starts from the family's
// defaults alone.
const RuleKind<Row> kAutoMessageKind = {
    "AutoMessages",
    "AutoMessage",
    "New Auto Message",
    &Row::AutoMessageID,
    kForm,
    &Row::WhenToSendVal,
    &Row::WhenToSendFreq,
    kOwnAttributes,
    {},
    RL_AGENTS | RL_TICKETBOXES | RL_CATEGORIES,
    {},
    {kList, kInsert, kUpdate, kDelete, kDuplicate, kResetCounts, &kDeleteSent},
    "auto message",
    "An auto message with that description already exists!",
    &CXMLDataClass::InvalidateAutoMessages,
};

}  // namespace

// The base keeps a reference to the descriptor, not a copy, so it has to be an object of static
// lifetime.
CAutoMessages::CAutoMessages(CISAPIData* request) : CAutomationRule(request, kAutoMessageKind) {}
