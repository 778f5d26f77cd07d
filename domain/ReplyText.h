// The text of an answer as the composer first shows it: the quoted source, the subject with its
// prefix, and the addresses a reply to all goes to.
#pragma once

#include <string>

namespace domain {

// The source's header and body in the form the composer edits (always HTML); with the header,
// the quote begins with a blank line that parts it from the reply above it.
std::string QuoteBody(const std::string& from, const std::string& sent, const std::string& to,
                      const std::string& cc, const std::string& subject, const std::string& body,
                      bool html, bool withHeader);

// The subject with "RE: " or "FW: " in front unless already there, cut to 255 characters.
std::string PrefixSubject(const std::string& subject, bool forward);

// The addresses of a message answered, and what a reply to all keeps of them.
struct ReplyAddresses {
    std::string replyTo, from, to, cc, primaryTo;
};
// An inbound message is answered to its sender and every address it went to, except the desk's
// own (the address it reached, the agent's and the box's); its copies lose those too when the
// sender's list had none of them. replyTo and cc change; the rest stays.
void ReplyToAllInbound(ReplyAddresses& message, const std::string& agentAddress,
                       const std::string& boxAddress);
// An outbound message is answered to its sender and all it went to.
void ReplyToAllOutbound(ReplyAddresses& message);

}  // namespace domain
