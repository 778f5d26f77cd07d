// Quoting, subject prefixes and reply-to-all addresses of the composer's answers.
#include "domain/ReplyText.h"

#include <strings.h>

#include "domain/ContactFns.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

void ParseLoose(const std::string& text, EmailAddressList_t& list) {
    std::string copy = text;
    if (copy.empty()) return;
    ParseAddressList(copy.data(), list, false, true);
}

// The list as one header, in the form AddressListToBuffer writes.
std::string AddressHeader(const EmailAddressList_t& list) {
    std::string text;
    AddressListToBuffer(list, text);
    return text;
}

}  // namespace

std::string QuoteBody(const std::string& from, const std::string& sent, const std::string& to,
                      const std::string& cc, const std::string& subject, const std::string& body,
                      bool html, bool withHeader) {
    CORVString out;
    // The quote opens with a blank line of its own, so that one blank line parts it from
    // whatever stands above it in the reply (the agent's text, or a signature placed above the
    // quote), in the composer and in the mail sent alike.
    if (withHeader) {
        if (!html) {
            if (cc.empty())
                out.Format(
                    "\r\n-----Original Message-----\r\nFrom: %s\r\n%s: %s\r\nTo: %s\r\nSubject: "
                    "%s\r\n\r\n",
                    from.c_str(), "Sent", sent.c_str(), to.c_str(), subject.c_str());
            else
                out.Format(
                    "\r\n-----Original Message-----\r\nFrom: %s\r\n%s: %s\r\nTo: %s\r\nCc: "
                    "%s\r\nSubject: %s\r\n\r\n",
                    from.c_str(), "Sent", sent.c_str(), to.c_str(), cc.c_str(), subject.c_str());
        } else {
            // Text inside the markup made here: escaped whole, so that it reads as typed.
            auto esc = [](const std::string& s) { return HtmlEscaped(s); };
            if (cc.empty())
                out.Format(
                    "<br/>-----Original Message-----<br/>From: %s<br/>%s: %s<br/>To: "
                    "%s<br/>Subject: %s<br/><br/>",
                    esc(from).c_str(), "Sent", sent.c_str(), esc(to).c_str(), esc(subject).c_str());
            else
                out.Format(
                    "<br/>-----Original Message-----<br/>From: %s<br/>%s: %s<br/>To: "
                    "%s<br/>Cc: %s<br/>Subject: %s<br/><br/>",
                    esc(from).c_str(), "Sent", sent.c_str(), esc(to).c_str(), esc(cc).c_str(),
                    esc(subject).c_str());
        }
    }
    out.str() += body;
    if (!html) out.TextToHtml();
    return out.str();
}

std::string PrefixSubject(const std::string& subject, bool forward) {
    const char* prefix = forward ? "FW: " : "RE: ";
    std::string out = subject;
    if (strncasecmp(subject.c_str(), prefix, 4) != 0) out = prefix + subject;
    if (Utf8Length(out) > 255) out = Utf8FirstCharacters(out, 252) + "...";
    return out;
}

void ReplyToAllInbound(ReplyAddresses& m, const std::string& agentAddress,
                       const std::string& boxAddress) {
    EmailAddressList_t list;
    ParseLoose(!m.replyTo.empty() ? m.replyTo : m.from, list);
    ParseLoose(m.to, list);
    auto unwanted = [&](const EmailAddress_t& e) {
        const std::string& a = e.m_address.str();
        return a == m.primaryTo || (!agentAddress.empty() && a == agentAddress) ||
               (!boxAddress.empty() && a == boxAddress);
    };
    const size_t before = list.size();
    list.remove_if(unwanted);
    m.replyTo = AddressHeader(list);
    if (list.size() == before) {
        EmailAddressList_t cc;
        ParseLoose(m.cc, cc);
        const size_t ccBefore = cc.size();
        cc.remove_if(unwanted);
        if (cc.size() != ccBefore) m.cc = AddressHeader(cc);
    }
}

void ReplyToAllOutbound(ReplyAddresses& m) {
    EmailAddressList_t list;
    ParseLoose(!m.replyTo.empty() ? m.replyTo : m.from, list);
    ParseLoose(m.to, list);
    m.replyTo = AddressHeader(list);
}

}  // namespace domain
