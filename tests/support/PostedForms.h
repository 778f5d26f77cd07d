// The complete forms the browser posts for the edit pages that tests save through, field by
// field in the order the browser sends them; tests change single fields of them.
#pragma once

#include <cctype>
#include <string>
#include <utility>
#include <vector>

using PostedForm = std::vector<std::pair<std::string, std::string>>;

// A value as an url-encoded form or query carries it: every byte but letters and digits as %XX.
inline std::string UrlEncoded(const std::string& text) {
    // Upper-case hex digits, indexed by the high and then the low four bits of a byte.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters for bytes from 0x80 up: as negative values they would be invalid
    // arguments for isalnum and would give negative indexes into kHex.
    for (unsigned char c : text) {
        // In the default "C" locale only the ASCII letters and digits pass, so each byte of a
        // multi-byte UTF-8 character is escaped on its own.
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // A blank becomes %20 and not a plus sign, and a real plus sign becomes %2B, so the
            // two stay distinct. For the byte 0xD0 the shift gives 13 and the mask gives 0, which
            // writes %D0; "a b@c" becomes "a%20b%40c".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A new routing rule that an insert accepts: assigns to agent 2 and ticket box 7.
inline const PostedForm& RoutingRuleFields() {
    // Built on the first call and shared by all callers, which is why it is const: a test copies
    // the list and changes its copy. The agent's ID stands in two fields, AssignToAgentId and
    // Agent, so a test that picks another agent has to consider both. Lists without entries are
    // still present as empty fields, since a missing field and an empty one are different
    // requests. A vector of pairs keeps the sending order, which a map would lose.
    static const PostedForm form = {{"Action", "insert"},
                                    {"RuleDescrip", "Sales mail"},
                                    {"RuleEnabled", "1"},
                                    {"AutoReplyEnabled", "0"},
                                    {"ForwardCopyEnabled", "0"},
                                    {"AssignOwnership", "2"},
                                    {"AssignToAgentId", "2"},
                                    {"ShredEnabled", "0"},
                                    {"AssignTicketBox", "3"},
                                    {"AssignToTicketBoxId", "7"},
                                    {"MessageSourceTypeId", "0"},
                                    {"PriorityID", "3"},
                                    {"AutoReplyQuoteMsg", "1"},
                                    {"AutoReplyCloseTicket", "0"},
                                    {"AutoReplyInTicket", "1"},
                                    {"AllowRemoteReply", "0"},
                                    {"AutoReplyEmailAddress", ""},
                                    {"DBMatchTextMaxID", "0"},
                                    {"MatchTextMaxID", "0"},
                                    {"chkCreateNewTickets", "0"},
                                    {"MatchMethod", "1"},
                                    {"AssignToTicketCategoryId", "1"},
                                    {"AlertEnable", "0"},
                                    {"AlertIncludeSubject", "0"},
                                    {"ToOrFrom", "0"},
                                    {"ConsiderAllOwned", "0"},
                                    {"DoProcessingRules", "0"},
                                    {"AgentOrGroup", "Agent"},
                                    {"Agent", "2"},
                                    {"AlertText", ""},
                                    {"MatchToAddressCollection", ""},
                                    {"MatchFromAddressCollection", ""},
                                    {"MatchTextCollection", ""},
                                    {"AGRouteCollection", ""},
                                    {"TBRouteCollection", ""},
                                    {"ForwardToAddressCollection", ""},
                                    {"ForwardCcAddressCollection", ""}};
    // The reference stays valid until the program ends, because the list is static.
    return form;
}

// A contact owned by agent 3, without personal data beyond its address (the action and the
// personal-data list are the test's).
inline const PostedForm& ContactFields() {
    // The names are in capitals here, unlike those of the other two forms, so a test that looks a
    // field up by name has to spell it that way. There is no action field in the list; a test has
    // to add one to its copy, not look for one to change. Address lines left blank are sent as
    // empty values.
    static const PostedForm form = {{"FULLNAME", "Cara Cole"},
                                    {"TITLE", "Dr"},
                                    {"COMPANY", "Cole Ltd"},
                                    {"WEBSITE", ""},
                                    {"ADDRESS1", "2 High St"},
                                    {"ADDRESS2", ""},
                                    {"CITY", "Leeds"},
                                    {"STATE", ""},
                                    {"ZIP", "LS1"},
                                    {"COUNTRY", "UK"},
                                    {"OWNERID", "3"},
                                    {"DEFAULTEMAIL", "cara@example.com"},
                                    {"PERSONALDATAMAXID", "0"}};
    return form;
}

// A ticket box seen by agent 2, with alerts and an automatic reply (the action and the box's ID
// are the test's).
inline const PostedForm& TicketBoxFields() {
    // The low mark of 5 lies below the high mark of 50, an order to keep when a test changes one
    // of them. PersonalDataMaxID is 0 and PersonalDataIDCollection is empty, so the two agree that
    // there are no entries; a test that adds entries should change them together. As in the
    // contact form, the action has to be added to a copy, and so does the box's ID.
    static const PostedForm form = {{"Name", "Returns"},
                                    {"Description", "Goods sent back"},
                                    {"AgeAlertingEnabled", "1"},
                                    {"AgeAlertingThresholdMins", "60"},
                                    {"RequireGetOldest", "0"},
                                    {"LowWaterMark", "5"},
                                    {"HighWaterMark", "50"},
                                    {"AutoReplyEnable", "1"},
                                    {"AutoReplyWithStdResponse", "0"},
                                    {"AutoReplyThreshHoldMins", "10"},
                                    {"AutoReplyQuoteMsg", "1"},
                                    {"AutoReplyCloseTicket", "0"},
                                    {"AutoReplyInTicket", "1"},
                                    {"HeaderID", "0"},
                                    {"FooterID", "0"},
                                    {"FooterLocation", "1"},
                                    {"OwnerID", "0"},
                                    {"DefaultEmailAddress", "returns@example.com"},
                                    {"DefaultEmailAddressName", "Returns desk"},
                                    {"MessageDestinationID", "0"},
                                    {"UnreadMode", "2"},
                                    {"FromFormat", "1"},
                                    {"AutoActionMaxID", "0"},
                                    {"PersonalDataMaxID", "0"},
                                    {"PersonalDataIDCollection", ""},
                                    {"AgentIDCollection", "2"}};
    return form;
}
