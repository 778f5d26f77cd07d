// Click-to-call: lists the numbers that can be called, sends one HTTP/1.0 request (following at
// most one redirect) to the agent's telephony server and stores the number that was dialled.
#include "pages/people/VoipCall.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/PersonalData.h"
#include "db/records/VoipDialingCodes.h"
#include "db/records/VoipExtensions.h"
#include "db/records/VoipServers.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/people/TCPSocket.h"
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
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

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
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0;
    char name[256] = {}, address[256] = {};
    SQLLEN nameLen = 0, addressLen = 0;
    const int32_t owner = m_isTicket ? m_ticketId : m_contactId;
    q.Initialize(1, 0);
    q.BindParam(owner);
    q.BindCol(id);
    q.BindCol(name, sizeof name, &nameLen);
    q.BindCol(address, sizeof address, &addressLen);
    q.Execute(m_isTicket
                  ? "SELECT DISTINCT TicketContacts.ContactID, Contacts.Name, DataValue FROM "
                    "TicketContacts INNER JOIN Contacts ON TicketContacts.ContactID = "
                    "Contacts.ContactID INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID "
                    "= PersonalData.PersonalDataID WHERE TicketContacts.TicketID = ? AND "
                    "Contacts.IsDeleted=0 ORDER BY 1,2 "
                  : "SELECT DISTINCT Contacts.ContactID, Contacts.Name, PersonalData.DataValue "
                    "FROM Contacts  INNER JOIN PersonalData ON Contacts.DefaultEmailAddressID = "
                    "PersonalData.PersonalDataID WHERE Contacts.ContactID = ? AND "
                    "Contacts.IsDeleted=0 ");
    while (q.Fetch() == 0) {
        const bool hasName = nameLen > 0 && name[0];
        m_contacts.push_back({id, hasName ? name : (addressLen > 0 ? address : "")});
        name[0] = address[0] = '\0';
    }
}

void CVoipCall::WriteContactNumbers() {
    CXMLDocument& doc = PageDoc();
    for (const Contact& c : m_contacts) {
        doc.AddElement("Contact", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", c.id);
        doc.SetAttribute(doc.GetChild(), "Name", c.name);
    }
    CODBCQuery& q = *m_request->m_statement;
    for (const Contact& c : m_contacts) {
        int32_t cid = 0, pdid = 0;
        char type[256] = {}, number[256] = {};
        const int32_t contact = c.id;
        q.Initialize(1, 0);
        q.BindParam(contact);
        q.BindCol(cid);
        q.BindCol(type, sizeof type);
        q.BindCol(number, sizeof number);
        q.BindCol(pdid);
        q.Execute(
            "SELECT pd.contactid,pdt.typename,pd.datavalue,pd.personaldataid FROM "
            "personaldatatypes pdt INNER JOIN personaldata pd ON "
            "pdt.personaldatatypeid=pd.personaldatatypeid WHERE pd.personaldatatypeid in "
            "(2,3,4) AND pd.contactid=? ");
        while (q.Fetch() == 0) {
            doc.AddElement("Number", nullptr, false, true);
            const int e = doc.GetChild();
            doc.SetAttribute(e, "CID", cid);
            doc.SetAttribute(e, "NumberType", type);
            doc.SetAttribute(e, "Number", number);
            doc.SetAttribute(e, "PDID", pdid);
        }
    }
}

void CVoipCall::ShowDialForm() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("VoipCall", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "IsTicket", m_isTicket ? 1 : 0);
    if (m_isTicket) doc.SetAttribute(doc.GetChild(), "TicketID", m_ticketId);

    CODBCQuery& q = *m_request->m_statement;
    {
        TVoipExtensions row;
        const int32_t agent = m_agentId;
        q.Initialize(1, 0);
        q.BindParam(agent);
        q.BindCol(row.m_VoipExtensionID);
        q.BindCol(row.m_VoipServerID);
        q.BindCol(row.m_Description, sizeof row.m_Description);
        q.BindCol(row.m_Extension);
        q.BindCol(row.m_Pin, sizeof row.m_Pin);
        q.BindColBit(row.m_IsEnabled);
        q.BindColBit(row.m_IsDefault);
        q.Execute(
            "SELECT VoipExtensionID,VoipServerID,Description,Extension,Pin,IsEnabled,"
            "IsDefault FROM VoipExtensions WHERE AgentID=? ORDER BY IsDefault "
            "DESC,Description");
        doc.AddElement("VoipExtensions", nullptr, false, true);
        doc.EnterElement();
        while (q.Fetch() == 0) {
            if (!row.m_IsEnabled) continue;
            doc.AddElement("Extension", nullptr, false, true);
            const int e = doc.GetChild();
            doc.SetAttribute(e, "ID", row.m_VoipExtensionID);
            doc.SetAttribute(e, "Description", row.m_Description);
            doc.SetAttribute(e, "ServerID", row.m_VoipServerID);
            doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
            doc.SetAttribute(e, "Extension", row.m_Extension);
        }
        doc.LeaveElement();
    }
    {
        int32_t id = 0;
        char description[51] = {};
        q.Initialize(1, 0);
        q.BindCol(id);
        q.BindCol(description, sizeof description);
        q.Execute(
            "SELECT VoipServerID,Description FROM VoipServers ORDER BY IsDefault DESC,"
            "Description ");
        doc.AddElement("VoipServers", nullptr, false, true);
        doc.EnterElement();
        while (q.Fetch() == 0) {
            doc.AddElement("Server", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "VSID", id);
            doc.SetAttribute(doc.GetChild(), "Description", description);
        }
        doc.LeaveElement();
    }
    {
        TVoipDialingCodes row;
        q.Initialize(1, 0);
        q.BindCol(row.m_VoipDialingCodeID);
        q.BindCol(row.m_VoipServerID);
        q.BindCol(row.m_Description, sizeof row.m_Description);
        q.BindCol(row.m_DialingCode, sizeof row.m_DialingCode);
        q.BindColBit(row.m_IsDefault);
        q.Execute(
            "SELECT VoipDialingCodeID,VoipServerID,Description,DialingCode,IsDefault FROM "
            "VoipDialingCodes WHERE IsEnabled=1 ORDER BY VoipServerID,Description ");
        doc.AddElement("VoipDialingCodes", nullptr, false, true);
        doc.EnterElement();
        while (q.Fetch() == 0) {
            doc.AddElement("DialingCode", nullptr, false, true);
            const int e = doc.GetChild();
            doc.SetAttribute(e, "ID", row.m_VoipDialingCodeID);
            doc.SetAttribute(e, "VSID", row.m_VoipServerID);
            doc.SetAttribute(e, "Description", row.m_Description);
            doc.SetAttribute(e, "DialingCode", row.m_DialingCode);
            doc.SetAttribute(e, "IsDefault", row.m_IsDefault);
        }
        doc.LeaveElement();
    }
}

void CVoipCall::ReadDialForm() {
    const CISAPIData& r = *m_request;
    r.GetXMLFormInt("Extension", m_extensionId, false);
    r.GetXMLFormInt("Number", m_numberId, false);
    r.GetXMLFormInt("DialingCode", m_dialingCodeId, false);
    r.GetXMLFormInt("Contact", m_contactId, false);
    char typed[256] = {};
    r.GetXMLFormBuffer("numToDial", typed, sizeof typed - 1, true);
    m_numToDial = typed;
    if (m_extensionId <= 0)
        ORV_THROW(kInvalidField, "An invalid Extension was specified", 0, "Extension");
}

void CVoipCall::Dial() {
    ReadDialForm();
    CODBCQuery& q = *m_request->m_statement;
    TVoipExtensions extension;
    extension.m_VoipExtensionID = m_extensionId;
    if (extension.Query(q) != 0 || extension.m_AgentID != m_agentId)
        ORV_THROW(kInvalidField, "An invalid Extension was specified", 0, "Extension");
    m_extension = extension.m_Extension;
    m_pin = DecipherPassword(extension.m_Pin);

    TVoipServers server;
    server.m_VoipServerID = extension.m_VoipServerID;
    server.Query(q);
    m_host.Format("%s", server.m_Url);
    m_port = server.m_Port;
    TVoipDialingCodes code;
    code.m_VoipDialingCodeID = m_dialingCodeId;
    std::string prefix;
    if (m_dialingCodeId > 0 && code.Query(q) == 0) prefix = code.m_DialingCode;

    std::string digits;
    for (unsigned char c : m_numToDial)
        if (c >= '0' && c <= '9') digits += static_cast<char>(c);
    if (digits.empty()) ORV_THROW(kInvalidField, "An invalid Number was specified", 0, "Number");

    char line[1024];
    std::snprintf(line, sizeof line,
                  "GET /PbxAPI.aspx?func=make_call&from=%d&pin=%s&to=%s%s HTTP/1.0", m_extension,
                  EncodeQueryValue(m_pin).c_str(), EncodeQueryValue(prefix).c_str(),
                  digits.c_str());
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
    CODBCQuery& q = *m_request->m_statement;
    if (m_numberId < 0) {
        TPersonalData row;
        row.m_ContactID = m_contactId;
        row.m_AgentID = 0;
        row.m_PersonalDataTypeID = m_numberId == -2 ? 2 : m_numberId == -3 ? 3 : 4;
        std::snprintf(row.m_DataValue, sizeof row.m_DataValue, "%s", m_numToDial.c_str());
        row.Insert(q);
        return;
    }
    // Tied to the posted contact and the telephone types so that no other value (an address,
    // another contact's data) can be overwritten through a forged id.
    const int32_t id = m_numberId, contact = m_contactId;
    q.Initialize(1, 0);
    q.BindParam(m_numToDial.c_str());
    q.BindParam(id);
    q.BindParam(contact);
    q.Execute(
        "UPDATE PersonalData SET DataValue=? WHERE PersonalDataID=? AND ContactID=? AND "
        "PersonalDataTypeID IN (2,3,4)");
}
