// Click-to-call: lists the numbers that can be called, sends one HTTP/1.0 request (following at
// most one redirect) to the agent's telephony server and stores the number that was dialled.
#include "pages/people/VoipCall.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/PersonalDataFns.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ContactNumbers.h"
#include "pages/framework/RowList.h"
#include "pages/people/TCPSocket.h"
#include "pages/people/VoipCall.sql.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// The PIN and dialing code are settings typed by people: anything but plain characters is
// percent-encoded so that no value can end the request line or add a header.
std::string EncodeQueryValue(const std::string& value) {
    std::string out;
    // Unsigned, because isalnum is undefined for the negative values a plain char can hold.
    for (unsigned char c : value) {
        if (std::isalnum(c) || std::strchr("-_.~*#", c)) {
            out += static_cast<char>(c);
        } else {
            std::string hex;
            // The doubled percent sign prints one, followed by two hex digits: a space becomes %20
            // and an ampersand %26.
            FormatString(hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Strips trailing carriage returns and line feeds in whatever order or number they come. A
// redirect location is put into the middle of the next request line, which a leftover line end
// would cut short.
std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// Makes one connection per call, which closes when the local socket goes out of scope. Connect and
// send failures pass to the caller as exceptions.
VoipExchange_t VoipExchange(const std::string& host, int port, const std::string& requestLine,
                            int timeoutMs) {
    VoipExchange_t result;
    CTCPClientSocket socket(host, port, timeoutMs);
    socket.Send(requestLine);
    socket.Send("Host: " + host);
    // Sends a lone line feed, the blank line that ends the request headers.
    socket.Send("");
    bool redirect = false;
    // A blank header line still holds its line end and so is not empty; the loop therefore runs on
    // through the body until ReceiveLine has nothing more to give.
    for (std::string line = socket.ReceiveLine(); !line.empty(); line = socket.ReceiveLine()) {
        if (line.find("302 Found") != std::string::npos) redirect = true;
        const size_t at = line.find("Location:");
        // Location counts only after the 302 line was seen. The offset 10 skips the nine
        // characters of the name and colon plus one space: "Location: /a" yields "/a".
        if (redirect && at != std::string::npos)
            result.redirect = WithoutLineEnd(line.size() > at + 10 ? line.substr(at + 10) : "");
        result.answer += line;
    }
    if (!redirect) result.redirect.clear();
    return result;
}

// A ticket wins when both ids are given, and having neither is refused before any action runs. A
// dispatched dial ends the request without writing the form.
int CVoipCall::Run(PageEntry_t& entry) {
    m_agentId = SessionAgentID();
    const TargetForm target = kTargetForm.Read(*m_request);
    m_isTicket = target.ticketId.has_value();
    if (m_isTicket)
        m_ticketId = *target.ticketId;
    else if (target.contactId)
        m_contactId = *target.contactId;
    else
        ORV_THROW(kErrInvalid, "An ID must be specified", 0, "");
    static const CActionMap<CVoipCall> kActions{{"dial", &CVoipCall::Dial}};
    if (kActions.Dispatch(*this, kActionForm.Read(*m_request).action)) return 0;
    // Loaded only for display; WriteContactNumbers depends on it having been filled.
    m_contacts =
        m_isTicket ? ReadTicketContacts(Db(), m_ticketId) : kContact.All(Db(), m_contactId);
    WriteContactNumbers();
    entry.title = m_isTicket ? "VOIP Call for Ticket" : "VOIP Call for Contact";
    ShowDialForm();
    return 0;
}

// The leading colons reach the free function of the same name, which this member would otherwise
// hide.
void CVoipCall::WriteContactNumbers() {
    ::WriteContactNumbers(PageDoc(), Db(), m_contacts);
}

// The inner braces end each element object before the next element is started, keeping them
// siblings.
void CVoipCall::ShowDialForm() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLChild form(doc, "VoipCall");
        form.Attr("IsTicket", m_isTicket);
        if (m_isTicket) form.Attr("TicketID", m_ticketId);
    }
    {
        CXMLScope list(doc, "VoipExtensions");
        // Disabled extensions are dropped here, whereas servers and dialing codes are listed as
        // their queries return them.
        for (const ExtensionRow& e : kExtensions.All(Db(), m_agentId))
            if (e.isEnabled) CXMLChild(doc, "Extension").Attrs(e);
    }
    WriteRowList(doc, "VoipServers", "Server", kServers.All(Db()));
    WriteRowList(doc, "VoipDialingCodes", "DialingCode", kDialingCodes.All(Db()));
}

// Checks only that an extension was chosen; whether it belongs to the agent is settled in Dial,
// once its row is read.
void CVoipCall::ReadDialForm() {
    m_dial = kDialForm.Read(*m_request);
    if (m_dial.extensionId <= 0)
        ORV_THROW(kErrRequiredValue, "An invalid Extension was specified", 0, "Extension");
}

// Everything posted is checked before the network is touched, and the number is stored only if the
// exchange did not throw.
void CVoipCall::Dial() {
    ReadDialForm();
    const std::optional<CallExtension> extension = kCallExtension.One(Db(), m_dial.extensionId);
    // The extension id comes from the form, so it is compared with the session's agent. An unknown
    // extension and another agent's give the same message.
    if (!extension || extension->agentId != m_agentId)
        ORV_THROW(kErrRequiredValue, "An invalid Extension was specified", 0, "Extension");
    const std::string pin = DecipherPassword(extension->pin.c_str());

    const CallServer server = kCallServer.One(Db(), extension->serverId).value_or(CallServer{});
    std::string prefix;
    if (m_dial.dialingCodeId > 0) prefix = kCallPrefix.One(Db(), m_dial.dialingCodeId).value_or("");

    // Keeps ASCII digits only, so "(020) 7-12" is dialled as 020712 and needs no encoding below.
    // The text as typed is what gets stored.
    std::string digits;
    for (unsigned char c : m_dial.numToDial)
        if (c >= '0' && c <= '9') digits += static_cast<char>(c);
    if (digits.empty())
        ORV_THROW(kErrRequiredValue, "An invalid Number was specified", 0, "Number");

    const std::string line =
        "GET /PbxAPI.aspx?func=make_call&from=" + std::to_string(extension->extension) +
        "&pin=" + EncodeQueryValue(pin) + "&to=" + EncodeQueryValue(prefix) + digits + " HTTP/1.0";
    try {
        // The redirect is requested from the same host and port, and a further redirect in that
        // second answer is not followed.
        const VoipExchange_t first = VoipExchange(server.url, server.port, line, m_timeoutMs);
        if (!first.redirect.empty())
            VoipExchange(server.url, server.port, "GET " + first.redirect + " HTTP/1.0",
                         m_timeoutMs);
    } catch (const std::exception&) {
        // An exception from either exchange becomes one form error naming the server and port; the
        // underlying reason is not shown.
        CORVString text;
        text.Format(
            "Unable to complete VOIP call. Could not connect\n\nto VOIP Server: %s on "
            "Port: %d",
            server.url.c_str(), server.port);
        ORV_THROW(kErrRequiredValue, text.c_str(), 0, "Voip Call Failed");
    }
    domain::StoreDialledNumber(Db(), m_dial.contactId, m_dial.numberId, m_dial.numToDial);
}
