// Click-to-call: lists the numbers that can be called, sends one HTTP/1.0 request (following at
// most one redirect) to the agent's telephony server and stores the number that was dialled.
#include "pages/people/VoipCall.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "foundation/BaseUtils.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ContactNumbers.h"
#include "pages/framework/FormReader.h"
#include "pages/people/TCPSocket.h"
#include "pages/people/VoipCall.sql.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kInvalidField = 1541;

// The PIN and dialing code are settings typed by people: anything but plain characters is
// percent-encoded so that no value can end the request line or add a header.
std::string EncodeQueryValue(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || std::strchr("-_.~*#", c)) {
            out += static_cast<char>(c);
        } else {
            std::string hex;
            FormatString(hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

const CStatement<ContactWithAddress(int32_t)> kContact{
    "VoipCall.Contact",
    "SELECT DISTINCT Contacts.ContactID, Contacts.Name, PersonalData.DataValue FROM Contacts  "
    "INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID = PersonalData.PersonalDataID "
    "WHERE Contacts.ContactID = ? AND Contacts.IsDeleted=0 "};

struct DialForm {
    int extensionId = 0;
    int numberId = 0;
    int dialingCodeId = 0;
    int contactId = 0;
    std::string numToDial;
};
const CFormFields<DialForm> kDialForm{
    {"Extension", FormSource::Xml, &DialForm::extensionId, kRequired},
    {"Number", FormSource::Xml, &DialForm::numberId, kRequired},
    {"DialingCode", FormSource::Xml, &DialForm::dialingCodeId, kRequired},
    {"Contact", FormSource::Xml, &DialForm::contactId, kRequired},
    {"numToDial", FormSource::Xml, &DialForm::numToDial, kOptional, CutTo(254)},
};

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

VoipExchange_t VoipExchange(const std::string& host, int port, const std::string& requestLine,
                            int timeoutMs) {
    VoipExchange_t result;
    CTCPClientSocket socket(host, port, timeoutMs);
    socket.Send(requestLine);
    socket.Send("Host: " + host);
    socket.Send("");
    bool redirect = false;
    for (std::string line = socket.ReceiveLine(); !line.empty(); line = socket.ReceiveLine()) {
        if (line.find("302 Found") != std::string::npos) redirect = true;
        const size_t at = line.find("Location:");
        if (redirect && at != std::string::npos)
            result.redirect = WithoutLineEnd(line.size() > at + 10 ? line.substr(at + 10) : "");
        result.answer += line;
    }
    if (!redirect) result.redirect.clear();
    return result;
}

int CVoipCall::Run(PageEntry_t& entry) {
    m_agentId = SessionAgentID();
    m_isTicket = m_request->GetURLInt("ticket", m_ticketId, true);
    if (!m_isTicket && !m_request->GetURLInt("contact", m_contactId, true))
        ORV_THROW(771, "An ID must be specified", 0, "");
    std::string action;
    if (!m_request->GetFormString("Action", action, true) &&
        !m_request->GetXMLFormString("Action", action, true))
        action = "list";
    if (action == "dial") {
        Dial();
        return 0;
    }
    LoadContacts();
    WriteContactNumbers();
    entry.title = m_isTicket ? "VOIP Call for Ticket" : "VOIP Call for Contact";
    ShowDialForm();
    return 0;
}

void CVoipCall::LoadContacts() {
    m_contacts =
        m_isTicket ? ReadTicketContacts(Db(), m_ticketId) : kContact.All(Db(), m_contactId);
}

void CVoipCall::WriteContactNumbers() {
    ::WriteContactNumbers(PageDoc(), Db(), m_contacts);
}

void CVoipCall::ShowDialForm() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLChild form(doc, "VoipCall");
        form.Attr("IsTicket", m_isTicket);
        if (m_isTicket) form.Attr("TicketID", m_ticketId);
    }
    {
        CXMLScope list(doc, "VoipExtensions");
        for (const ExtensionRow& e : kExtensions.All(Db(), m_agentId))
            if (e.isEnabled)
                CXMLChild(doc, "Extension")
                    .Attr("ID", e.id)
                    .Attr("Description", e.description)
                    .Attr("ServerID", e.serverId)
                    .Attr("IsDefault", e.isDefault)
                    .Attr("Extension", e.extension);
    }
    {
        CXMLScope list(doc, "VoipServers");
        for (const ServerRow& server : kServers.All(Db()))
            CXMLChild(doc, "Server")
                .Attr("VSID", server.id)
                .Attr("Description", server.description);
    }
    CXMLScope list(doc, "VoipDialingCodes");
    for (const DialingCodeRow& code : kDialingCodes.All(Db()))
        CXMLChild(doc, "DialingCode")
            .Attr("ID", code.id)
            .Attr("VSID", code.serverId)
            .Attr("Description", code.description)
            .Attr("DialingCode", code.code)
            .Attr("IsDefault", code.isDefault);
}

void CVoipCall::ReadDialForm() {
    const DialForm form = kDialForm.Read(*m_request);
    m_extensionId = form.extensionId;
    m_numberId = form.numberId;
    m_dialingCodeId = form.dialingCodeId;
    m_contactId = form.contactId;
    m_numToDial = form.numToDial;
    if (m_extensionId <= 0)
        ORV_THROW(kInvalidField, "An invalid Extension was specified", 0, "Extension");
}

void CVoipCall::Dial() {
    ReadDialForm();
    const std::optional<CallExtension> extension = kCallExtension.One(Db(), m_extensionId);
    if (!extension || extension->agentId != m_agentId)
        ORV_THROW(kInvalidField, "An invalid Extension was specified", 0, "Extension");
    m_extension = extension->extension;
    m_pin = DecipherPassword(extension->pin.c_str());

    const CallServer server = kCallServer.One(Db(), extension->serverId).value_or(CallServer{});
    m_host.Format("%s", server.url.c_str());
    m_port = server.port;
    std::string prefix;
    if (m_dialingCodeId > 0) prefix = kCallPrefix.One(Db(), m_dialingCodeId).value_or("");

    std::string digits;
    for (unsigned char c : m_numToDial)
        if (c >= '0' && c <= '9') digits += static_cast<char>(c);
    if (digits.empty()) ORV_THROW(kInvalidField, "An invalid Number was specified", 0, "Number");

    const std::string line = "GET /PbxAPI.aspx?func=make_call&from=" + std::to_string(m_extension) +
                             "&pin=" + EncodeQueryValue(m_pin) + "&to=" + EncodeQueryValue(prefix) +
                             digits + " HTTP/1.0";
    try {
        const VoipExchange_t first = VoipExchange(m_host.str(), m_port, line, m_timeoutMs);
        if (!first.redirect.empty())
            VoipExchange(m_host.str(), m_port, "GET " + first.redirect + " HTTP/1.0", m_timeoutMs);
    } catch (const std::exception&) {
        CORVString text;
        text.Format(
            "Unable to complete VOIP call. Could not connect\n\nto VOIP Server: %s on "
            "Port: %d",
            m_host.c_str(), m_port);
        ORV_THROW(kInvalidField, text.c_str(), 0, "Voip Call Failed");
    }
    StoreNumber();
}

void CVoipCall::StoreNumber() {
    if (m_numberId < 0) {
        const int32_t type = m_numberId == -2 ? 2 : m_numberId == -3 ? 3 : 4;
        kAddNumber.Run(Db(), m_contactId, type, m_numToDial);
        return;
    }
    kChangeNumber.Run(Db(), m_numToDial, m_numberId, m_contactId);
}
