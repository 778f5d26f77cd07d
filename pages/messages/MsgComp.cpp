// The composer window. Opening prepares the reply (body, subject, addresses) on the server and
// keeps the ticket's edit lock until the window saves, sends or closes; saving writes the
// message, the ticket changes, contacts, history and the engine queue row in one transaction.
#include "pages/messages/MsgComp.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "db/records/Approvals.h"
#include "db/records/OutboundMessageAttachments.h"
#include "db/records/TicketCategories.h"
#include "foundation/AttachFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/XMLDocument.h"
#include "pages/messages/StdResponse.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"
#include "runtime/UploadProgress.h"
#include "services/AttachmentLinks.h"
#include "services/ContactLock.h"
#include "services/PurgeFns.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kFailure = 771;
constexpr int kAddressFailure = 1541;
constexpr int kContactFailure = 1792;
constexpr int kArchiveFailure = 1797;
constexpr int kAccessDenied = 1283;
constexpr unsigned kEngineInfoCode = 0x13010000;

// Contents of a single-column text query, one entry per row.
std::vector<std::string> ReadTexts(CODBCQuery& q, const char* sql, std::initializer_list<int> ids) {
    std::vector<int32_t> params(ids);
    char value[256] = {};
    SQLLEN len = 0;
    q.Initialize(1, 0);
    q.BindCol(value, sizeof value, &len);
    for (const int32_t& p : params) q.BindParam(p);
    q.Execute(sql);
    std::vector<std::string> out;
    while (q.Fetch() == 0) out.emplace_back(len > 0 ? value : "");
    return out;
}

int ReadInt(CODBCQuery& q, const char* sql, std::initializer_list<int> ids, bool* found = nullptr) {
    std::vector<int32_t> params(ids);
    int32_t value = 0;
    SQLLEN len = 0;
    q.Initialize(1, 0);
    q.BindCol(value, &len);
    for (const int32_t& p : params) q.BindParam(p);
    q.Execute(sql);
    const bool got = q.Fetch() == 0;
    if (found) *found = got;
    return got && len > 0 ? value : 0;
}

void Exec(CODBCQuery& q, const char* sql, int id) {
    int32_t param = id;
    q.Initialize(1, 0);
    q.BindParam(param);
    q.Execute(sql);
}

std::string Cut(const std::string& text, size_t width) {
    return text.size() > width ? text.substr(0, width) : text;
}

void CopyTo(char (&target)[256], const std::string& text) {
    std::snprintf(target, sizeof target, "%s", Cut(text, 255).c_str());
}

// The bare address of a From value that may carry a display name.
std::string BareAddress(const std::string& from) {
    const size_t open = from.rfind('<');
    const size_t close = from.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

std::string EscapeForPage(const std::string& text) {
    CORVString s(text);
    s.EscapeJavaScript(false);
    s.EscapeAngleBrackets();
    return s.str();
}

// The engine deletes nothing of an unsaved message, so it is purged with its dependent rows and
// the attachment files nothing else references.
void PurgeUnsavedMessage(CISAPIData* request, int messageId) {
    CORVString ids;
    ids.Format("%d", messageId);
    PurgeOutboundMessages(ids, *request->m_statement);
}

}  // namespace

CMsgComp::CMsgComp(CISAPIData* request)
    : CXMLDataClass(request), m_ticket(request, 0), m_inbound(request), m_outbound(request) {
    m_ticket.SetKeepLock(true);
}

void CMsgComp::Fail(int line, int code, const CORVString& message, const char* extra) {
    throw CORVException("MsgComp", line, code, message, 0, extra);
}

int CMsgComp::Run(PageEntry_t&) {
    CISAPIData& r = *m_request;
    std::string text;
    if (r.GetURLString("ReleaseTicketLock", text, true)) {
        ReleaseTicketLock();
        return 0;
    }
    const std::string& key = r.PageName();
    if (strcasecmp(key.c_str(), "replytomessage") == 0) {
        m_action = kReply;
    } else if (strcasecmp(key.c_str(), "replytoall") == 0) {
        m_action = kReply;
        m_replyToAll = true;
    } else if (strcasecmp(key.c_str(), "forwardmessage") == 0) {
        m_action = kForward;
    } else if (strcasecmp(key.c_str(), "sendagain") == 0) {
        m_action = kSendAgain;
    } else if (strcasecmp(key.c_str(), "senddraft") == 0) {
        m_action = kSendDraft;
    }
    if (r.GetURLInt("MSG", m_sourceId, true)) {
        r.GetURLString("TYPE", text, false);
        m_sourceInbound = text == "inbound";
    }
    if (!r.IsXMLRequest()) {
        Open();
        return 0;
    }

    std::string action;
    r.GetXMLFormString("ACTION", action, false);
    m_draft = action == "save";
    ReadForm();
    m_ticket.m_TicketID = m_ticketId;
    m_ticket.Lock(true);
    // The refresh rule compares the choices with the ticket as stored before this save.
    if (!m_newTicket) m_ticket.Query();
    const bool refresh = CheckRefreshView();
    CODBCQuery& q = *r.m_statement;
    {
        CDbTransaction transaction(q);
        Save();
        transaction.Commit();
    }
    if (refresh) PageDoc().AddElement("RefreshView", nullptr, false, true);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Opening

void CMsgComp::Open() {
    CISAPIData& r = *m_request;
    if (m_action != kNew) {
        LoadSource();
        m_ticket.Lock(true);
    } else {
        int ticketId = 0;
        if (r.GetURLInt("TICKETID", ticketId, true)) {
            m_ticket.m_TicketID = ticketId;
            m_ticket.Query();
            m_ticket.Lock(true);
        } else {
            m_ticket.Insert();
            m_newTicket = true;
        }
    }
    if (m_action != kSendDraft) {
        COutboundMessage fresh(m_request);
        const int newId = fresh.InsertUnsaved(m_ticket.m_TicketID);
        m_sourceInboundId = m_inbound.m_InboundMessageID;
        if (m_sourceInbound && m_sourceId != 0)
            m_inbound.m_InboundMessageID = newId;
        else
            m_outbound.m_OutboundMessageID = newId;
        if (m_action == kNew) m_outbound.m_PriorityID = 3;
    }
    CODBCQuery& q = *r.m_statement;
    const int newId = m_sourceInbound && m_sourceId != 0 ? m_inbound.m_InboundMessageID
                                                         : m_outbound.m_OutboundMessageID;
    if (m_action == kForward || m_action == kSendAgain) {
        CopyAttachments();
    } else if (m_action == kReply) {
        const char* body = m_sourceInbound ? m_inbound.m_Body.c_str() : m_outbound.m_Body.c_str();
        LinkCidAttachments(q, body ? body : "", m_sourceId, m_sourceInbound, newId, m_archiveId);
    }
    // Only a waiting message opened as the draft itself can leave the approval queue here; for
    // the other actions the outbound object already carries the fresh unsaved row.
    if (m_action == kSendDraft &&
        m_outbound.m_OutboundMessageStateID == kOutboundAwaitingApproval &&
        m_outbound.m_AgentID != SessionAgentID()) {
        m_outbound.Return();
        m_outbound.m_OutboundMessageStateID = kOutboundNotQueued;
    }
    GenerateXML();
}

void CMsgComp::LoadSource() {
    if (m_sourceId == 0) return;
    CODBCQuery& q = *m_request->m_statement;
    if (m_sourceInbound)
        m_inbound.m_InboundMessageID = m_sourceId;
    else
        m_outbound.m_OutboundMessageID = m_sourceId;
    m_request->GetURLInt("ArchiveID", m_archiveId, true);
    if (m_archiveId != 0) {
        std::list<TAttachments> rows;
        std::string archivePath;
        const int rc = m_sourceInbound
                           ? LoadArchivedInboundMessage(q, m_archiveId, &m_inbound, &m_ticket,
                                                        &rows, &archivePath)
                           : LoadArchivedOutboundMessage(q, m_archiveId, &m_outbound, &m_ticket,
                                                         &rows, &archivePath);
        if (rc != 0) {
            CORVString text;
            text.Format("Error %d reading archive: %s", rc, archivePath.c_str());
            Fail(__LINE__, kArchiveFailure, text, "");
        }
        std::list<CAttachment>& list =
            m_sourceInbound ? m_inbound.Attachments() : m_outbound.Attachments();
        for (const TAttachments& row : rows) {
            CAttachment a(m_request);
            static_cast<TAttachments&>(a) = row;
            list.push_back(a);
        }
    } else if (m_sourceInbound) {
        m_inbound.Query();
    } else {
        m_outbound.Query();
    }
    if (m_sourceInbound)
        QuoteInbound();
    else
        QuoteOutbound();
    AddSubjectPrefix();
    if (m_replyToAll) {
        if (m_sourceInbound)
            ReplyToAllInbound();
        else
            ReplyToAllOutbound();
    } else if (m_action == kForward || m_action == kReply) {
        m_inbound.m_EmailCc.Set("");
        if (!m_sourceInbound) {
            m_outbound.m_EmailCc.Set("");
            m_outbound.m_EmailBcc.Set("");
        }
    }
    if (m_action != kSendAgain && m_action != kSendDraft) {
        m_inbound.m_PriorityID = 3;
        m_outbound.m_PriorityID = 3;
    }
    m_ticket.m_TicketID = m_sourceInbound ? m_inbound.m_TicketID : m_outbound.m_TicketID;
    m_ticket.Query();
}

std::string CMsgComp::QuoteBody(const std::string& from, const std::string& sent,
                                const std::string& to, const std::string& cc,
                                const std::string& subject, const std::string& body, bool html,
                                bool withHeader) {
    CORVString out;
    if (withHeader) {
        if (!html) {
            if (cc.empty())
                out.Format(
                    "-----Original Message-----\r\nFrom: %s\r\n%s: %s\r\nTo: %s\r\nSubject: "
                    "%s\r\n\r\n",
                    from.c_str(), "Sent", sent.c_str(), to.c_str(), subject.c_str());
            else
                out.Format(
                    "-----Original Message-----\r\nFrom: %s\r\n%s: %s\r\nTo: %s\r\nCc: "
                    "%s\r\nSubject: %s\r\n\r\n",
                    from.c_str(), "Sent", sent.c_str(), to.c_str(), cc.c_str(), subject.c_str());
        } else {
            auto esc = [](const std::string& s) {
                CORVString e(s);
                e.EscapeAngleBrackets();
                return e.str();
            };
            if (cc.empty())
                out.Format(
                    "-----Original Message-----<br/>From: %s<br/>%s: %s<br/>To: "
                    "%s<br/>Subject: %s<br/><br/>",
                    esc(from).c_str(), "Sent", sent.c_str(), esc(to).c_str(), esc(subject).c_str());
            else
                out.Format(
                    "-----Original Message-----<br/>From: %s<br/>%s: %s<br/>To: "
                    "%s<br/>Cc: %s<br/>Subject: %s<br/><br/>",
                    esc(from).c_str(), "Sent", sent.c_str(), esc(to).c_str(), esc(cc).c_str(),
                    esc(subject).c_str());
        }
    }
    out.str() += body;
    if (!html) out.TextToHtml();
    return out.str();
}

namespace {
template <class Msg>
void QuoteInto(Msg& m, bool withHeader) {
    const bool html = strcasecmp(m.m_MediaSubType, "html") == 0;
    std::string sent;
    if (withHeader) {
        CORVString date;
        GetDateTimeString(&m.m_EmailDateTime, m.m_EmailDateTimeLen, &date, true, true);
        sent = date.str();
    }
    auto s = [](const LongText_t& t) { return std::string(t.c_str() ? t.c_str() : ""); };
    const std::string body =
        CMsgComp::QuoteBody(m.m_EmailFrom, sent, s(m.m_EmailTo), s(m.m_EmailCc), m.m_Subject,
                            s(m.m_Body), html, withHeader);
    m.m_Body.Set(body);
}
}  // namespace

void CMsgComp::QuoteInbound() {
    QuoteInto(m_inbound, m_action == kForward || m_action == kReply);
}

void CMsgComp::QuoteOutbound() {
    QuoteInto(m_outbound, m_action == kForward || m_action == kReply);
}

std::string CMsgComp::PrefixSubject(const std::string& subject, bool forward) {
    const char* prefix = forward ? "FW: " : "RE: ";
    std::string out = subject;
    if (strncasecmp(subject.c_str(), prefix, 4) != 0) out = prefix + subject;
    if (out.size() > 255) out = out.substr(0, 252) + "...";
    return out;
}

void CMsgComp::AddSubjectPrefix() {
    if (m_action != kForward && m_action != kReply) return;
    char* subject = m_sourceInbound ? m_inbound.m_Subject : m_outbound.m_Subject;
    std::snprintf(subject, 256, "%s", PrefixSubject(subject, m_action == kForward).c_str());
}

namespace {
void ParseLoose(const char* text, EmailAddressList_t& list) {
    std::string copy = text ? text : "";
    if (copy.empty()) return;
    ParseAddressList(copy.data(), list, false, true);
}
}  // namespace

void CMsgComp::ReplyToAllInbound() {
    EmailAddressList_t list;
    ParseLoose(m_inbound.m_EmailReplyTo.m_nLen > 0 && m_inbound.m_EmailReplyTo.c_str()[0]
                   ? m_inbound.m_EmailReplyTo.c_str()
                   : m_inbound.m_EmailFrom,
               list);
    ParseLoose(m_inbound.m_EmailTo.c_str(), list);
    std::string agent, box;
    GetAgentAddress(agent);
    GetTicketBoxAddress(box);
    const std::string primary = m_inbound.m_EmailPrimaryTo;
    auto unwanted = [&](const EmailAddress_t& e) {
        const std::string& a = e.m_address.str();
        return a == primary || (!agent.empty() && a == agent) || (!box.empty() && a == box);
    };
    const size_t before = list.size();
    list.remove_if(unwanted);
    AddressListToBuffer(list, m_inbound.m_EmailReplyTo);
    if (list.size() == before) {
        EmailAddressList_t cc;
        ParseLoose(m_inbound.m_EmailCc.c_str(), cc);
        const size_t ccBefore = cc.size();
        cc.remove_if(unwanted);
        if (cc.size() != ccBefore) AddressListToBuffer(cc, m_inbound.m_EmailCc);
    }
}

void CMsgComp::ReplyToAllOutbound() {
    EmailAddressList_t list;
    ParseLoose(m_outbound.m_EmailReplyTo.m_nLen > 0 && m_outbound.m_EmailReplyTo.c_str()[0]
                   ? m_outbound.m_EmailReplyTo.c_str()
                   : m_outbound.m_EmailFrom,
               list);
    ParseLoose(m_outbound.m_EmailTo.c_str(), list);
    AddressListToBuffer(list, m_outbound.m_EmailReplyTo);
}

void CMsgComp::GetAgentAddress(std::string& out) {
    auto rows = ReadTexts(*m_request->m_statement,
                          "SELECT PersonalData.DataValue FROM PersonalData INNER JOIN Agents ON "
                          "PersonalData.AgentID = Agents.AgentID WHERE "
                          "(PersonalData.PersonalDataTypeID = 1) AND (PersonalData.ContactID = 0) "
                          "AND (Agents.AgentID = ?)",
                          {SessionAgentID()});
    out = rows.empty() ? "" : rows.front();
}

void CMsgComp::GetTicketBoxAddress(std::string& out) {
    auto rows = ReadTexts(
        *m_request->m_statement,
        "SELECT TicketBoxes.DefaultEmailAddress FROM TicketBoxes INNER JOIN Tickets ON "
        "TicketBoxes.TicketBoxID = Tickets.TicketBoxID INNER JOIN InboundMessages ON "
        "Tickets.TicketID = InboundMessages.TicketID WHERE (InboundMessages.TicketID = ?) AND "
        "(InboundMessages.InboundMessageID = ?)",
        {m_inbound.m_TicketID, m_sourceId});
    out = rows.empty() ? "" : rows.front();
}

void CMsgComp::CopyAttachments() {
    CODBCQuery& q = *m_request->m_statement;
    std::list<CAttachment>& list =
        m_sourceInbound ? m_inbound.Attachments() : m_outbound.Attachments();
    const int32_t newId =
        m_sourceInbound ? m_inbound.m_InboundMessageID : m_outbound.m_OutboundMessageID;
    for (CAttachment& a : list) {
        if (m_archiveId != 0) {
            int restored = a.m_AttachmentID;
            RestoreArchivedAttachment(q, m_archiveId, 0, &restored, nullptr);
            a.m_AttachmentID = restored;
        }
        if (a.m_VirusScanStateID == 1 && a.FileExists()) ScanAttachment(a, 1);
        TOutboundMessageAttachments link;
        link.m_OutboundMessageID = newId;
        link.m_AttachmentID = a.m_AttachmentID;
        link.Insert(q);
    }
}

void CMsgComp::WriteMessageAction(int element) {
    CXMLDocument& doc = PageDoc();
    static const char* const kNames[] = {"", "New",       "Forward",  "Reply",
                                         "", "SendAgain", "SendDraft"};
    doc.SetAttribute(element, "MessageAction", kNames[m_action]);
    if (m_action == kReply) doc.SetAttribute(element, "ReplyToAll", m_replyToAll ? 1 : 0);
}

void CMsgComp::WriteContactTo(int contactId) {
    CODBCQuery& q = *m_request->m_statement;
    char name[256] = {}, address[256] = {};
    SQLLEN nameLen = 0, addressLen = 0;
    int32_t id = contactId;
    q.Initialize(1, 0);
    q.BindCol(name, sizeof name, &nameLen);
    q.BindCol(address, sizeof address, &addressLen);
    q.BindParam(id);
    q.Execute(
        "SELECT Name, (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
        "Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?");
    if (q.Fetch() != 0 || addressLen <= 0 || address[0] == '\0') return;
    CORVString to;
    if (nameLen > 0 && name[0] != '\0')
        to.Format("\"%s\" <%s>", name, address);
    else
        to.str() = address;
    CXMLDocument& doc = PageDoc();
    doc.AddElement("To", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), to.str(), true);
}

void CMsgComp::WriteTicketContactsTo() {
    auto rows = ReadTexts(*m_request->m_statement,
                          "SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
                          "Contacts.DefaultEmailAddressID ) FROM TicketContacts INNER JOIN "
                          "Contacts ON TicketContacts.ContactID = Contacts.ContactID WHERE "
                          "TicketID=? AND Contacts.IsDeleted=0 ORDER BY TicketContactID",
                          {m_ticket.m_TicketID});
    std::string to;
    for (const std::string& address : rows) {
        if (address.empty()) continue;
        const std::string piece = to.empty() ? address : "; " + address;
        if (to.size() + piece.size() > 254) break;
        to += piece;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("To", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), to, true);
}

void CMsgComp::GenerateXML() {
    CISAPIData& r = *m_request;
    CXMLDocument& doc = PageDoc();
    CODBCQuery& q = *r.m_statement;
    if (m_action == kNew) {
        doc.AddElement("Message", nullptr, false, true);
        const int message = doc.GetChild();
        doc.SetAttribute(message, "ID", m_outbound.m_OutboundMessageID);
        doc.SetAttribute(message, "PriorityID", 3);
        WriteMessageAction(message);
        doc.EnterElement();
        if (m_newTicket) {
            int contactId = 0;
            if (r.GetURLInt("ContactID", contactId, true)) WriteContactTo(contactId);
        } else {
            WriteTicketContactsTo();
            doc.AddElement("Subject", nullptr, false, true);
            doc.SetElementData(doc.GetChild(), m_ticket.m_Subject, true);
        }
        doc.LeaveElement();
        if (m_newTicket) {
            doc.AddElement("Ticket", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "ID", m_ticket.m_TicketID);
            doc.SetAttribute(doc.GetChild(), "TicketCategoryID", m_ticket.m_TicketCategoryID);
            doc.SetAttribute(doc.GetChild(), "PriorityID", 3);
            doc.SetAttribute(doc.GetChild(), "NewTicket", 1);
        } else {
            m_ticket.GenerateXML();
        }
    } else {
        const int message = m_sourceInbound ? m_inbound.GenerateXML(true, 0, true)
                                            : m_outbound.GenerateXML(true, 0, true);
        WriteMessageAction(message);
        m_ticket.GenerateXML();
    }

    int box = m_ticket.m_TicketBoxID, category = m_ticket.m_TicketCategoryID, urlValue = 0;
    if (box < 2 && r.GetURLInt("TicketBoxID", urlValue, true) && urlValue != 0) box = urlValue;
    if (category == 0 && r.GetURLInt("TicketCategoryID", urlValue, true)) category = urlValue;

    int signature = 0;
    if (m_action == kSendAgain || m_action == kSendDraft) {
        signature = m_outbound.m_SignatureID;
    } else {
        const int agent = SessionAgentID();
        auto last = [&](int objectType, int actual) {
            CORVString sql;
            sql.Format(
                "SELECT Signatures.SignatureID,Signatures.AgentID FROM Signatures LEFT OUTER "
                "JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID WHERE "
                "(Signatures.AgentID=? OR AgentGroupings.AgentID=?) AND "
                "Signatures.ObjectTypeID=%d AND Signatures.ActualID=? ORDER BY "
                "Signatures.AgentID",
                objectType);
            int32_t id = 0, owner = 0, a = agent, b = agent, act = actual;
            SQLLEN l1 = 0, l2 = 0;
            q.Initialize(1, 0);
            q.BindCol(id, &l1);
            q.BindCol(owner, &l2);
            q.BindParam(a);
            q.BindParam(b);
            q.BindParam(act);
            q.Execute(sql.c_str());
            int found = 0;
            while (q.Fetch() == 0) found = id;
            return found;
        };
        if (box >= 2) signature = last(2, box);
        if (signature == 0 && category > 1) signature = last(6, category);
    }
    m_ticket.m_TicketBoxID = box;
    m_ticket.m_TicketCategoryID = category;

    ListStdResponses();
    ListTicketPriorities();
    ListSignatures(SessionAgentID(), doc, true, false, signature);
    ListAccessibleTicketBoxNames(3, doc, box);
    ListAccessibleDefaultEmailAddressNames(3, doc, 0);
    ListAllAgentNames();
    ListTicketStates();
    doc.AddElement("Upload", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", CUploadProgress::Instance().NewUploadID());

    // The second document is one "DATA" element: a document holds one root, so lists written
    // beside each other at its top would be refused after the first.
    CXMLDocument& second = r.m_scriptDoc;
    second.ResetPosition();
    second.AddElement("DATA");
    ListSignatures(SessionAgentID(), second, false, true, signature);
    ListAgentEmailAddresses(SessionAgentID(), second);
    ListAccessibleDefaultEmailAddressNames(3, second, 0);
    ListTicketBoxAddrs(second);
    second.AddElement("TicketBoxesFromFormat", nullptr, false, true);
    second.EnterElement();
    {
        int32_t id = 0, format = 0;
        SQLLEN l1 = 0, l2 = 0;
        q.Initialize(1, 0);
        q.BindCol(id, &l1);
        q.BindCol(format, &l2);
        q.Execute("SELECT TicketBoxID,FromFormat FROM TicketBoxes ORDER BY TicketBoxID");
        while (q.Fetch() == 0) {
            second.AddElement("TicketBoxFromFormat", nullptr, false, true);
            second.SetAttribute(second.GetChild(), "ID", id);
            second.SetAttribute(second.GetChild(), "FromFormat", l2 > 0 ? format : 0);
        }
    }
    second.LeaveElement();
    second.AddElement("TicketFieldTicketBoxes", nullptr, false, true);
    second.EnterElement();
    {
        int32_t boxId = 0, fieldId = 0, rowId = 0;
        unsigned char required = 0, viewed = 0, setDefault = 0;
        char name[256] = {}, value[256] = {};
        SQLLEN l[8] = {};
        q.Initialize(1, 0);
        q.BindCol(boxId, &l[0]);
        q.BindCol(fieldId, &l[1]);
        q.BindCol(name, sizeof name, &l[2]);
        q.BindColTinyInt(required, &l[3]);
        q.BindColTinyInt(viewed, &l[4]);
        q.BindColTinyInt(setDefault, &l[5]);
        q.BindCol(value, sizeof value, &l[6]);
        q.BindCol(rowId, &l[7]);
        q.Execute(
            "SELECT tftb.TicketBoxID,tftb.TicketFieldID,tf.Description,tftb.IsRequired,"
            "tftb.IsViewed,tftb.SetDefault,tftb.DefaultValue,tftb.TicketFieldsTicketBoxID "
            "FROM TicketFieldsTicketBox tftb INNER JOIN TicketFields tf ON "
            "tftb.TicketFieldID=tf.TicketFieldID ORDER BY TicketBoxID");
        while (q.Fetch() == 0) {
            const int el = (second.AddElement("TicketFieldTicketBox", nullptr, false, true),
                            second.GetChild());
            second.SetAttribute(el, "TBID", boxId);
            second.SetAttribute(el, "TFID", fieldId);
            second.SetAttribute(el, "TFNAME", Cut(l[2] > 0 ? name : "", 49));
            second.SetAttribute(el, "IsRequired", l[3] > 0 ? required : 0);
            second.SetAttribute(el, "IsViewed", l[4] > 0 ? viewed : 0);
            second.SetAttribute(el, "SetDefault", l[5] > 0 ? setDefault : 0);
            second.SetAttribute(el, "DefaultValue", l[6] > 0 ? value : "");
        }
    }
    second.LeaveElement();
    if (!m_newTicket) {
        second.AddElement("TicketFields", nullptr, false, true);
        second.EnterElement();
        int32_t fieldId = 0, ticket = m_ticket.m_TicketID;
        char value[256] = {};
        SQLLEN l1 = 0, l2 = 0;
        q.Initialize(1, 0);
        q.BindCol(fieldId, &l1);
        q.BindCol(value, sizeof value, &l2);
        q.BindParam(ticket);
        q.Execute("SELECT TicketFieldID, DataValue FROM TicketFieldsTicket WHERE TicketID=?");
        while (q.Fetch() == 0) {
            second.AddElement("Field", nullptr, false, true);
            second.SetAttribute(second.GetChild(), "TFID", fieldId);
            second.SetAttribute(second.GetChild(), "DataValue", l2 > 0 ? value : "");
        }
        second.LeaveElement();
    }

    doc.AddElement("TicketCategoryNames", nullptr, false, true);
    doc.EnterElement();
    TTicketCategories row;
    row.List(q);
    while (q.Fetch() == 0) {
        doc.AddElement("TicketCategory", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", row.m_TicketCategoryID);
        doc.SetAttribute(doc.GetChild(), "Description", row.m_Description);
    }
    doc.LeaveElement();
    if (r.m_agentSession && r.m_agentSession->UseAutoFill) ListAgentContacts();
}

void CMsgComp::ListStdResponses() {
    CXMLDocument& doc = PageDoc();
    const bool allowed = GetAccessLevel(5, 0) >= 2;
    CStdResponse responses(m_request);
    // Each list goes into its own container, filled only for agents who may view responses.
    auto container = [&](const char* name, auto fill) {
        doc.AddElement(name, nullptr, false, true);
        if (!allowed) return;
        doc.EnterElement();
        fill();
        doc.LeaveElement();
    };
    container("MostUsedStdResponses", [&] { responses.ListMostUsed(); });
    container("FavoriteStdResponses", [&] { responses.ListFavorites(); });
    if (m_ticket.m_TicketBoxID > 0)
        container("ByTicketBox", [&] { responses.ListByTicketBox(m_ticket.m_TicketBoxID); });
    container("ByTicketCategory", [&] {
        int category = m_ticket.m_TicketCategoryID;
        if (category == 1)
            category = ReadInt(*m_request->m_statement,
                               "SELECT TicketCategoryID FROM Tickets WHERE TicketID=?",
                               {m_ticket.m_TicketID});
        responses.ListByTicketCategory(category);
    });
    doc.AddElement("KeywordSearchResults", nullptr, false, true);
    if (!allowed || !m_sourceInbound || m_sourceId == 0) return;
    doc.EnterElement();
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = 0, score = 0, source = m_sourceId;
    char subject[256] = {};
    SQLLEN l1 = 0, l2 = 0, l3 = 0;
    q.Initialize(1, 0);
    q.BindCol(id, &l1);
    q.BindCol(score, &l2);
    q.BindCol(subject, sizeof subject, &l3);
    q.BindParam(source);
    q.Execute(
        "SELECT TOP 25 SRKeywordResults.StandardResponseID, SRKeywordResults.Score, "
        "StandardResponses.Subject, StandardResponses.StandardResponse FROM "
        "SRKeywordResults INNER JOIN StandardResponses ON "
        "SRKeywordResults.StandardResponseID = StandardResponses.StandardResponseID WHERE "
        "(SRKeywordResults.InboundMessageID = ?) AND StandardResponses.IsDeleted = 0 ORDER "
        "BY SRKeywordResults.Score DESC");
    int index = 0;
    while (q.Fetch() == 0) {
        char* body = nullptr;
        int allocated = 0;
        SQLLEN bodyLen = 0;
        q.GetData(SQL_C_CHAR, &body, &allocated, &bodyLen);
        const int el = (doc.AddElement("StdResponse", nullptr, false, true), doc.GetChild());
        doc.SetAttribute(el, "rowIndex", index++);
        doc.SetAttribute(el, "ID", id);
        doc.SetAttribute(el, "Subject", EscapeForPage(Cut(l3 > 0 ? subject : "", 100)));
        doc.SetAttribute(el, "Score", score);
        doc.EnterElement();
        doc.AddElement("SRBody", EscapeForPage(bodyLen > 0 && body ? body : ""), false, true);
        doc.LeaveElement();
        std::free(body);
    }
    doc.LeaveElement();
}

void CMsgComp::ListAgentContacts() {
    CXMLDocument& doc = PageDoc();
    CODBCQuery& q = *m_request->m_statement;
    char name[256] = {}, address[256] = {};
    SQLLEN l1 = 0, l2 = 0;
    int32_t agent = SessionAgentID();
    q.Initialize(1, 0);
    q.BindCol(name, sizeof name, &l1);
    q.BindCol(address, sizeof address, &l2);
    q.BindParam(agent);
    q.Execute(
        "SELECT Contacts.Name,(SELECT DataValue FROM PersonalData WHERE PersonalDataID = "
        "Contacts.DefaultEmailAddressID ) FROM AgentContacts INNER JOIN Contacts ON "
        "AgentContacts.ContactID = Contacts.ContactID WHERE AgentContacts.AgentID=? AND "
        "Contacts.IsDeleted=0");
    doc.AddElement("Contacts", nullptr, false, true);
    doc.EnterElement();
    int index = 0;
    while (q.Fetch() == 0) {
        CORVString n(l1 > 0 ? name : "");
        if (!n.HasOnlyNameChars()) n.str().clear();
        n.EscapeJavaScript(false);
        CORVString e(l2 > 0 ? address : "");
        e.EscapeJavaScript(false);
        const int el = (doc.AddElement("Contact", nullptr, false, true), doc.GetChild());
        doc.SetAttribute(el, "Index", index++);
        doc.SetAttribute(el, "Name", n.str());
        doc.SetAttribute(el, "Email", e.str());
    }
    doc.LeaveElement();
}

// ---------------------------------------------------------------------------------------------
// Saving, sending and closing

void CMsgComp::ReadForm() {
    CISAPIData& r = *m_request;
    COutboundMessage& m = m_outbound;
    r.GetXMLFormInt("TICKETID", m_ticketId, false);
    r.GetXMLFormInt("FOLDERID", m_folderId, false);
    r.GetXMLFormInt("MESSAGEID", m.m_OutboundMessageID, false);
    r.GetXMLFormInt("TICKETBOX", m_ticketBoxId, false);
    r.GetXMLFormInt("TICKETPRIORITY", m_ticketPriority, false);
    r.GetXMLFormInt("MESSAGEPRIORITY", m.m_PriorityID, false);
    r.GetXMLFormInt("SIGNATURE", m.m_SignatureID, false);
    r.GetXMLFormByte("USEHTML", m_html, false);
    r.GetXMLFormInt("TICKETSTATE", m_ticketState, true);
    r.GetXMLFormByte("CLOSETICKET", m.m_DraftCloseTicket, true);
    r.GetXMLFormInt("TICKETCATEGORY", m.m_TicketCategoryID, true);
    m_categoryId = m.m_TicketCategoryID;
    r.GetXMLFormInt("OWNER", m_ownerId, true);
    r.GetXMLFormByte("ROUTETOINBOX", m.m_DraftRouteToMe, true);
    r.GetXMLFormByte("READRECEIPT", m.m_ReadReceipt, true);
    r.GetXMLFormByte("DELIVERYCONFIRMATION", m.m_DeliveryConfirmation, true);
    r.GetXMLFormString("TO", m_to, false);
    r.GetXMLFormString("CC", m_cc, false);
    r.GetXMLFormString("BCC", m_bcc, false);
    m.m_EmailTo.Set(m_to);
    m.m_EmailCc.Set(m_cc);
    m.m_EmailBcc.Set(m_bcc);
    std::string text;
    r.GetXMLFormString("FROM", text, false);
    CopyTo(m.m_EmailFrom, text);
    r.GetXMLFormString("SUBJECT", text, false);
    CopyTo(m.m_Subject, text);
    r.GetXMLFormString("BODY", text, false);
    m.m_Body.Set(text);
    int tickler = 0;
    r.GetXMLFormInt("chkUseTickler", tickler, true);

    if (m_ownerId == 0) {
        if (m.m_DraftRouteToMe == 1)
            m_ownerId = SessionAgentID();
        else
            m_folderId = 0;
    }
    if (m_ticketState == 0) m_ticketState = m.m_DraftCloseTicket == 1 ? kTicketClosed : kTicketOpen;
    if (tickler != 0) {
        std::string date;
        if (!r.GetFormString("REOPEN_DATE", date, true))
            r.GetXMLFormString("REOPEN_DATE", date, true);
        CORVString parsed(date);
        parsed.GetDate(m_reopenDate);
        m_useTickler = true;
        m_ticketState = kTicketClosed;
        r.GetXMLFormInt("OWNERID", m_ownerId, true);
    }
    m_subject = m.m_Subject;
    int urlTicket = 0;
    m_newTicket = m_action == kNew && !r.GetURLInt("TICKETID", urlTicket, true);

    CODBCQuery& q = *r.m_statement;
    std::vector<int> fields;
    {
        int32_t id = 0, box = m_ticketBoxId;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindCol(id, &len);
        q.BindParam(box);
        q.Execute(
            "SELECT tftb.TicketFieldID FROM TicketFieldsTicketBox tftb INNER JOIN "
            "TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID WHERE "
            "tftb.TicketBoxID=? ORDER BY TicketBoxID");
        while (q.Fetch() == 0) fields.push_back(id);
    }
    for (int field : fields) {
        const std::string name = "input" + std::to_string(field);
        if (r.GetXMLFormString(name.c_str(), text, true))
            m_fields.emplace_back(m_ticketId, field, Cut(text, 255));
    }
}

bool CMsgComp::CheckRefreshView() {
    CISAPIData& r = *m_request;
    int viewId = 0, parentId = 0;
    r.GetXMLFormInt("TicketBoxView", viewId, true);
    r.GetXMLFormInt("ParentTicketBoxView", parentId, true);
    int32_t type = 6, agentBox = 0, box = 0;
    unsigned char owned = 1, closed = 1;
    if (parentId > 0) {
        CODBCQuery& q = *r.m_statement;
        int32_t id = parentId;
        SQLLEN l[5] = {};
        q.Initialize(1, 0);
        q.BindCol(type, &l[0]);
        q.BindCol(agentBox, &l[1]);
        q.BindCol(box, &l[2]);
        q.BindColBit(owned, &l[3]);
        q.BindColBit(closed, &l[4]);
        q.BindParam(id);
        q.Execute(
            "SELECT TicketBoxViewTypeID,AgentBoxID,TicketBoxID,ShowOwnedItems,ShowClosedItems "
            "FROM TicketBoxViews WHERE TicketBoxViewID=?");
        if (q.Fetch() != 0) return false;
    }
    if (type == 4) return true;
    if (type == 2 || type == 3) return !m_draft && agentBox == SessionAgentID();
    const bool stored = !m_newTicket;
    if (type == 1) {
        if (viewId == parentId && m_action != kNew) return true;
        if (m_ownerId == agentBox && (m_ticketState != kTicketClosed || closed)) return true;
        return stored && m_ticket.m_OwnerID == agentBox &&
               (m_ticket.m_TicketStateID != kTicketClosed || closed);
    }
    if (type == 6) {
        if (viewId == parentId && m_action != kNew) return true;
        if (m_ticketBoxId == box && (m_ticketState != kTicketClosed || closed) &&
            (m_ownerId == 0 || owned))
            return true;
        return stored && m_ticket.m_TicketBoxID == box &&
               (m_ticket.m_TicketStateID != kTicketClosed || closed) &&
               (m_ticket.m_OwnerID == 0 || owned);
    }
    return false;
}

void CMsgComp::Save() {
    CODBCQuery& q = *m_request->m_statement;
    const int agent = SessionAgentID();
    m_approverId =
        ReadInt(q, "SELECT OutboundApprovalFromID FROM Agents WHERE AgentID=? ", {agent});
    m_approval = m_approverId != 0;
    if (m_newTicket) {
        RequireAccess(2, m_ticketBoxId, 3);
        RequireAccess(6, m_categoryId, 3);
        if (m_ownerId > 0) RequireAccess(1, m_ownerId, 1);
    }
    PrepareMessage();
    if (m_newTicket) {
        SaveNewTicket();
    } else {
        m_ticket.SetTicketBox(m_ticketBoxId);
        m_ticket.SetTicketCategory(m_categoryId);
        m_ticket.SetPriority(m_ticketPriority);
        m_ticket.m_FolderID = m_folderId;
        m_ticket.SetFolder();
        if (!m_draft) {
            m_ticket.Reassign(m_ownerId);
            m_ticket.SetState(m_ticketState);
            if (m_useTickler && m_ticketState == kTicketClosed) {
                m_ticket.m_UseTickler = 1;
                m_ticket.m_TicklerDateToReopen = m_reopenDate;
                m_ticket.m_TicklerDateToReopenLen = sizeof(TIMESTAMP_STRUCT);
                m_ticket.SetTickler();
            }
        }
        for (const auto& [ticket, field, value] : m_fields) SaveTicketField(ticket, field, value);
        m_ticket.Unlock(true);
    }
    UpdateTicketContactsString(q, m_ticket.m_TicketID);
    const int messageId = m_outbound.m_OutboundMessageID;
    std::string master, messageAdd;
    GetServerParameter(48, master, "0");
    GetServerParameter(58, messageAdd, "0");
    const bool activityOn = master == "1" && messageAdd == "1";
    if (m_draft) {
        AddTicketHistoryMsgSaved(q, m_ticket.m_TicketID, agent, messageId);
        if (activityOn)
            m_ticket.LogAgentActivity(agent, kActivitySavedMessage, messageId, m_ticket.m_TicketID,
                                      1);
        CORVString text;
        text.Format("[%s] Saved Outbound Message (%d) as draft", GetAgentUserName(), messageId);
        m_request->m_engine.Log(kEngineInfoCode, text.c_str());
    } else {
        AddTicketHistoryOutboundMsgAdded(q, m_ticket.m_TicketID, agent, messageId);
        if (activityOn)
            m_ticket.LogAgentActivity(agent, kActivityAddedMessage, messageId, m_ticket.m_TicketID,
                                      1);
        Spool();
    }
}

void CMsgComp::PrepareMessage() {
    CISAPIData& r = *m_request;
    CODBCQuery& q = *r.m_statement;
    COutboundMessage& m = m_outbound;
    const CORVString from(BareAddress(m.m_EmailFrom));
    if (!from.IsValidEmailAddress())
        Fail(__LINE__, kAddressFailure, CORVString("The from email address is invalid"), "from");
    // Only the addresses the system offers this agent may be sent as.
    {
        bool allowed = false;
        for (const std::string& own :
             ReadTexts(q,
                       "SELECT DataValue FROM PersonalData WHERE PersonalDataTypeID=1 AND "
                       "ContactID=0 AND AgentID=?",
                       {SessionAgentID()}))
            allowed = allowed || strcasecmp(own.c_str(), from.c_str()) == 0;
        if (!allowed) {
            int32_t boxId = 0;
            char address[256] = {};
            SQLLEN l1 = 0, l2 = 0;
            std::vector<int> boxes;
            q.Initialize(1, 0);
            q.BindCol(boxId, &l1);
            q.BindCol(address, sizeof address, &l2);
            q.Execute("SELECT TicketBoxID,DefaultEmailAddress FROM TicketBoxes");
            while (q.Fetch() == 0)
                if (l2 > 0 && strcasecmp(address, from.c_str()) == 0) boxes.push_back(boxId);
            // Further addresses of a box are rows under its negated id.
            q.Initialize(1, 0);
            q.BindCol(boxId, &l1);
            q.BindCol(address, sizeof address, &l2);
            q.Execute("SELECT -AgentID, DataValue FROM PersonalData WHERE AgentID < 0");
            while (q.Fetch() == 0)
                if (l2 > 0 && strcasecmp(address, from.c_str()) == 0) boxes.push_back(boxId);
            for (int id : boxes) allowed = allowed || GetAccessLevel(2, id) >= 3;
        }
        if (!allowed)
            Fail(__LINE__, kAddressFailure, CORVString("The from email address is invalid"),
                 "from");
    }

    m_recipients.clear();
    int total = 0;
    for (auto [text, name] : {std::pair{&m_to, "to"}, {&m_cc, "cc"}, {&m_bcc, "bcc"}}) {
        std::string copy = *text;
        int added = 0;
        try {
            added = ParseAddressList(copy.data(), m_recipients, true, false);
        } catch (const CORVException& e) {
            Fail(__LINE__, kAddressFailure, CORVString(e.m_message), name);
        }
        if (added < 0 && !m_draft) {
            CORVString message;
            message.FormatResource(12, name);
            Fail(__LINE__, kAddressFailure, message, name);
        }
        if (added > 0) total += added;
    }
    if (!m_draft && total == 0)
        Fail(__LINE__, kAddressFailure,
             CORVString("The To, CC or BCC field must contain at least one valid email address"),
             "");
    if (!m_recipients.empty() || m_draft) {
        EmailAddressList_t toOnly;
        std::string copy = m_to;
        if (m_draft || ParseAddressList(copy.data(), toOnly, false, false) > 0)
            CopyTo(m.m_EmailPrimaryTo, m_to);
    }
    std::snprintf(m.m_MediaSubType, sizeof m.m_MediaSubType, "%s", m_html ? "html" : "plain");
    m.m_TicketID = m_ticketId;
    m.m_OutboundMessageStateID =
        m_draft ? kOutboundNotQueued : (m_approval ? kOutboundAwaitingApproval : kOutboundApproved);
    if (m_action == kSendAgain) {
        m.GetSourceType(m_sourceId);
        m.GetSourceReplyLink(m_sourceId);
    } else if (m_action == kSendDraft) {
        const int id = m.m_OutboundMessageID;
        int32_t type = 0, reply = 0;
        unsigned char inbound = 0;
        SQLLEN l1 = 0, l2 = 0, l3 = 0;
        int32_t param = id;
        q.Initialize(1, 0);
        q.BindCol(type, &l1);
        q.BindCol(reply, &l2);
        q.BindColTinyInt(inbound, &l3);
        q.BindParam(param);
        q.Execute(
            "SELECT OutboundMessageTypeID, ReplyToMsgID, ReplyToIDIsInbound FROM "
            "OutboundMessages WHERE OutboundMessageID=?");
        if (q.Fetch() == 0) {
            m.m_OutboundMessageTypeID = type;
            m.m_ReplyToMsgID = reply;
            m.m_ReplyToIDIsInbound = inbound;
        }
    } else {
        m.m_OutboundMessageTypeID = m_action;
        m.m_ReplyToMsgID = m_sourceId;
        m.m_ReplyToIDIsInbound = m_sourceInbound ? 1 : 0;
    }
    if (!m_draft) {
        ReadTicketBoxFooter();
        std::string tracking;
        GetServerParameter(90, tracking, "0");
        AddTicketTagToSubject(m_ticketId, m.m_OutboundMessageID, m.m_Subject,
                              std::atoi(tracking.c_str()) != 0);
    }
    for (int contact : ResolveContacts(m_recipients)) {
        AddTicketContact(q, contact, m_ticketId, false);
        LinkContactToMessage(q, contact, m.m_OutboundMessageID, SessionAgentID());
    }
    CORVString body(m.m_Body.c_str() ? m.m_Body.c_str() : "");
    if (m_html) {
        if (!m_draft) body.RestoreCidLinks(m.m_OutboundMessageID);
        body.ConvertTempIdImages(false);
        body.RestoreTempCidLinks();
        LinkCidAttachmentsByContentID(q, body.c_str(), m.m_OutboundMessageID);
    } else {
        const std::string browser =
            r.m_browserSession ? r.m_browserSession->UserAgent : std::string();
        if (browser == "Chrome" || browser == "Safari" ||
            browser.find("iPad") != std::string::npos ||
            browser.find("iPhone") != std::string::npos ||
            browser.find("iPod") != std::string::npos) {
            std::string out;
            for (char c : body.str()) {
                if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
                out += c;
            }
            body.str() = out;
        }
    }
    m.m_Body.Set(body.str());
    SaveOutboundMessage();
}

std::vector<int> CMsgComp::ResolveContacts(const EmailAddressList_t& list) {
    if (GetAccessLevel(3, 0) < 2) ThrowAccessDenied(3, 0, 2);
    CODBCQuery& q = *m_request->m_statement;
    std::vector<int> ids;
    CContactLock lock;
    for (const EmailAddress_t& entry : list) {
        int id = FindContactByEmail(q, entry.m_address.c_str());
        if (id == 0) {
            if (GetAccessLevel(3, 0) < 3) ThrowAccessDenied(3, 0, 3);
            id = CreateContact(q, entry.m_address.c_str(), entry.m_name.c_str());
            if (id == 0) {
                CORVString text;
                text.FormatResource(241);
                Fail(__LINE__, kContactFailure, text, "");
            }
        }
        ids.push_back(id);
    }
    lock.Release();
    return ids;
}

void CMsgComp::ReadTicketBoxFooter() {
    CODBCQuery& q = *m_request->m_statement;
    int32_t box = m_ticketBoxId;
    SQLLEN l[3] = {};
    q.Initialize(1, 0);
    q.BindCol(m_outbound.m_TicketBoxHeaderID, &l[0]);
    q.BindCol(m_outbound.m_TicketBoxFooterID, &l[1]);
    q.BindColTinyInt(m_outbound.m_FooterLocation, &l[2]);
    q.BindParam(box);
    q.Execute("SELECT HeaderID, FooterID, FooterLocation FROM TicketBoxes WHERE TicketBoxID = ?");
    if (q.Fetch() != 0) {
        CORVString text;
        text.Format("Invalid TicketBoxID %d", m_ticketBoxId);
        Fail(__LINE__, kFailure, text, "");
    }
    if (l[0] <= 0) m_outbound.m_TicketBoxHeaderID = 0;
    if (l[1] <= 0) m_outbound.m_TicketBoxFooterID = 0;
    if (l[2] <= 0) m_outbound.m_FooterLocation = 0;
}

void CMsgComp::SaveOutboundMessage() {
    CODBCQuery& q = *m_request->m_statement;
    COutboundMessage& m = m_outbound;
    m.m_IsDeleted = 0;
    m.m_AgentID = SessionAgentID();
    GetTimeStamp(&m.m_EmailDateTime);
    m.m_EmailDateTimeLen = sizeof(TIMESTAMP_STRUCT);
    if (m.m_ReplyToMsgID == 0 && m.m_ReplyToIDIsInbound == 0) {
        int32_t id = m.m_OutboundMessageID;
        SQLLEN l1 = 0, l2 = 0;
        q.Initialize(1, 0);
        q.BindCol(m.m_ReplyToMsgID, &l1);
        q.BindColTinyInt(m.m_ReplyToIDIsInbound, &l2);
        q.BindParam(id);
        q.Execute(
            "SELECT ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages WHERE "
            "OutboundMessageID=?");
        if (q.Fetch() != 0 || l1 <= 0) {
            m.m_ReplyToMsgID = 0;
            m.m_ReplyToIDIsInbound = 0;
        }
    }
    m.m_OriginalTicketBoxID = m_ticketBoxId;
    auto bind = [&]() {
        q.Initialize(1, 0);
        q.BindParam(m.m_EmailFrom);
        q.BindParam(m.m_EmailPrimaryTo);
        q.BindParam(m.m_Subject);
        q.BindParam(m.m_MediaType);
        q.BindParam(m.m_MediaSubType);
        q.BindParam(m.m_EmailDateTime, &m.m_EmailDateTimeLen);
        q.BindParamTinyInt(m.m_IsDeleted);
        q.BindParam(m.m_AgentID);
        q.BindParam(m.m_ReplyToMsgID);
        q.BindParamTinyInt(m.m_ReplyToIDIsInbound);
        q.BindParam(m.m_OutboundMessageTypeID);
        q.BindParam(m.m_OutboundMessageStateID);
        q.BindParamLongText(m.m_Body.c_str() ? m.m_Body.c_str() : "");
        q.BindParamLongText(m.m_EmailTo.c_str() ? m.m_EmailTo.c_str() : "");
        q.BindParamLongText(m.m_EmailCc.c_str() ? m.m_EmailCc.c_str() : "");
        q.BindParamLongText(m.m_EmailBcc.c_str() ? m.m_EmailBcc.c_str() : "");
        q.BindParamLongText(m.m_EmailReplyTo.c_str() ? m.m_EmailReplyTo.c_str() : "");
        q.BindParam(m.m_TicketBoxHeaderID);
        q.BindParam(m.m_TicketBoxFooterID);
        q.BindParam(m.m_PriorityID);
        q.BindParam(m.m_SignatureID);
        q.BindParam(m.m_OriginalTicketBoxID);
        q.BindParam(m.m_TicketID);
        q.BindParam(m.m_TicketCategoryID);
        q.BindParamTinyInt(m.m_DraftCloseTicket);
        q.BindParamTinyInt(m.m_DraftRouteToMe);
        q.BindParamTinyInt(m.m_FooterLocation);
        q.BindParamTinyInt(m.m_ReadReceipt);
        q.BindParamTinyInt(m.m_DeliveryConfirmation);
    };
    bind();
    q.BindParam(m.m_OutboundMessageID);
    q.Execute(
        "UPDATE OutboundMessages SET EmailFrom=?,EmailPrimaryTo=?,Subject=?,MediaType=?,"
        "MediaSubType=?,EmailDateTime=?,IsDeleted=?,AgentID=?,ReplyToMsgID=?,"
        "ReplyToIDIsInbound=?,OutboundMessageTypeID=?,OutboundMessageStateID=?,Body=?,"
        "EmailTo=?,EmailCc=?,EmailBcc=?,EmailReplyTo=?,TicketBoxHeaderID=?,"
        "TicketBoxFooterID=?,PriorityID=?,SignatureID=?,OriginalTicketBoxID=?,TicketID=?,"
        "TicketCategoryID=?,DraftCloseTicket=?,DraftRouteToMe=?,FooterLocation=?,"
        "ReadReceipt=?,DeliveryConfirmation=? WHERE OutboundMessageID=?");
    if (q.GetRowCount() == 1) return;
    // The unsaved row was purged while the window was open: write it again under its id.
    q.Initialize(1, 0);
    q.Execute("SET IDENTITY_INSERT OutboundMessages ON ");
    bind();
    q.BindParam(m.m_OutboundMessageID);
    q.Execute(
        "INSERT INTO OutboundMessages (EmailFrom,EmailPrimaryTo,Subject,MediaType,"
        "MediaSubType,EmailDateTime,IsDeleted,AgentID,ReplyToMsgID,ReplyToIDIsInbound,"
        "OutboundMessageTypeID,OutboundMessageStateID,Body,EmailTo,EmailCc,EmailBcc,"
        "EmailReplyTo,TicketBoxHeaderID,TicketBoxFooterID,PriorityID,SignatureID,"
        "OriginalTicketBoxID,TicketID,TicketCategoryID,DraftCloseTicket,DraftRouteToMe,"
        "FooterLocation,ReadReceipt,DeliveryConfirmation,OutboundMessageID) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const SQLLEN written = q.GetRowCount();
    q.Initialize(1, 0);
    q.Execute("SET IDENTITY_INSERT OutboundMessages OFF ");
    if (written != 1) {
        CORVString text;
        text.FormatResource(245);
        Fail(__LINE__, kFailure, text, "");
    }
}

void CMsgComp::SaveNewTicket() {
    CODBCQuery& q = *m_request->m_statement;
    bool exists = false;
    ReadInt(q, "SELECT TicketID FROM Tickets WHERE TicketID=?", {m_ticketId}, &exists);
    CopyTo(m_ticket.m_Subject, m_subject);
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    int32_t state = m_ticketState, box = m_ticketBoxId, owner = m_ownerId,
            priority = m_ticketPriority, category = m_categoryId, id = m_ticketId;
    q.Initialize(1, 0);
    q.BindParam(state);
    q.BindParam(box);
    q.BindParam(owner);
    q.BindParam(m_ticket.m_Subject);
    q.BindParam(priority);
    q.BindParam(now, &nowLen);
    q.BindParam(now, &nowLen);
    q.BindParam(category);
    q.BindParam(id);
    if (exists) {
        q.Execute(
            "UPDATE Tickets SET TicketStateID=?,TicketBoxID=?,OwnerID=?,Subject=?,"
            "PriorityID=?,DateCreated=?,OpenTimestamp=?,TicketCategoryID=?,IsDeleted=0,"
            "LockedBy=0 WHERE TicketID=?");
        if (q.GetRowCount() != 1)
            Fail(__LINE__, kFailure,
                 CORVString(
                     "Unable to update ticket, the ticket no longer exsists in the database."),
                 "");
    } else {
        CODBCQuery& side = q;
        side.Execute("SET IDENTITY_INSERT Tickets ON ");
        q.Initialize(1, 0);
        q.BindParam(state);
        q.BindParam(box);
        q.BindParam(owner);
        q.BindParam(m_ticket.m_Subject);
        q.BindParam(priority);
        q.BindParam(now, &nowLen);
        q.BindParam(now, &nowLen);
        q.BindParam(category);
        q.BindParam(id);
        q.Execute(
            "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
            "DateCreated,OpenTimestamp,TicketCategoryID,IsDeleted,LockedBy,TicketID,Contacts) "
            "VALUES (?,?,?,?,?,?,?,?,0,0,?,'') ");
        q.Initialize(1, 0);
        q.Execute("SET IDENTITY_INSERT Tickets OFF ");
    }
    m_ticket.m_TicketID = m_ticketId;
    m_ticket.m_TicketStateID = state;
    m_ticket.m_TicketBoxID = box;
    m_ticket.m_OwnerID = owner;
    m_ticket.m_IsDeleted = 0;
    m_ticket.m_LockedBy = 0;
    if (m_useTickler && m_ticketState == kTicketClosed) {
        m_ticket.m_UseTickler = 1;
        m_ticket.m_TicklerDateToReopen = m_reopenDate;
        m_ticket.m_TicklerDateToReopenLen = sizeof(TIMESTAMP_STRUCT);
        m_ticket.SetTickler();
    }
    for (const auto& [ticket, field, value] : m_fields) SaveTicketField(ticket, field, value);
    AddTicketHistoryCreated(q, m_ticketId, SessionAgentID(), 0, state, box, owner, priority,
                            category);
    std::string master, create;
    GetServerParameter(48, master, "0");
    GetServerParameter(51, create, "0");
    if (master == "1" && create == "1")
        m_ticket.LogAgentActivity(SessionAgentID(), kActivityCreatedTicket, m_ticketId, box, 0);
}

void CMsgComp::SaveTicketField(int ticketId, int fieldId, const std::string& value) {
    CODBCQuery& q = *m_request->m_statement;
    try {
        int32_t t = ticketId, f = fieldId, found = 0;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindCol(found, &len);
        q.BindParam(t);
        q.BindParam(f);
        q.Execute(
            "SELECT TicketFieldsTicketID FROM TicketFieldsTicket WHERE TicketID=? AND "
            "TicketFieldID=?");
        int rows = 0;
        while (q.Fetch() == 0) ++rows;
        auto insert = [&]() {
            q.Initialize(1, 0);
            q.BindParam(t);
            q.BindParam(f);
            q.BindParam(value.c_str());
            q.Execute(
                "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
                "(?,?,?)");
        };
        if (rows == 1) {
            q.Initialize(1, 0);
            q.BindParam(value.c_str());
            q.BindParam(t);
            q.BindParam(f);
            q.Execute(
                "UPDATE TicketFieldsTicket SET DataValue=? WHERE TicketID=? AND "
                "TicketFieldID=?");
        } else if (rows == 0) {
            insert();
        } else {
            q.Initialize(1, 0);
            q.BindParam(t);
            q.BindParam(f);
            q.Execute("DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?");
            insert();
        }
    } catch (const ODBCError_t&) {
        Fail(__LINE__, kFailure, CORVString("Unable to update Custom Ticket Field(s)"), "");
    } catch (const CORVException&) {
        Fail(__LINE__, kFailure, CORVString("Unable to update Custom Ticket Field(s)"), "");
    }
}

void CMsgComp::Spool() {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_outbound.m_OutboundMessageID;
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    SQLLEN nowLen = sizeof now;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(now, &nowLen);
    if (m_approval) {
        q.Execute(
            "INSERT INTO OutboundMessageQueue (OutboundMessageID, DateSpooled, IsApproved) "
            "VALUES (?,?,0)");
        TApprovals approval;
        approval.m_RequestAgentID = SessionAgentID();
        if (m_approverId > 0)
            approval.m_ApproverAgentID = m_approverId;
        else
            approval.m_ApproverGroupID = -m_approverId;
        approval.m_ApprovalObjectTypeID = 1;
        approval.m_ActualID = id;
        approval.Insert(q);
        SendApprovalRequestAlerts();
    } else {
        q.Execute(
            "INSERT INTO OutboundMessageQueue (OutboundMessageID, DateSpooled, IsApproved) "
            "VALUES (?,?,1)");
    }
    CORVString text;
    text.Format("[%s] added OutboundMessage (%d) to the OutboundMessageQueue", GetAgentUserName(),
                id);
    m_request->m_engine.Log(kEngineInfoCode, text.c_str());
}

void CMsgComp::SendApprovalRequestAlerts() {
    CODBCQuery& q = *m_request->m_statement;
    const int agent = SessionAgentID();
    const int from =
        ReadInt(q, "SELECT OutboundApprovalFromID FROM Agents WHERE AgentID=? ", {agent});
    std::vector<int> approvers;
    if (from > 0) {
        approvers.push_back(from);
    } else if (from < 0) {
        int32_t id = 0, group = -from;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindCol(id, &len);
        q.BindParam(group);
        q.Execute(
            "SELECT AgentGroupings.AgentID FROM AgentGroupings INNER JOIN Groups ON "
            "AgentGroupings.GroupID = Groups.GroupID WHERE AgentGroupings.GroupID=?");
        while (q.Fetch() == 0) approvers.push_back(id);
    }
    std::string name;
    GetAgentName(agent, name);
    const std::string subject = m_outbound.m_Subject[0] ? m_outbound.m_Subject : "[No Subject]";
    const int messageId = m_outbound.m_OutboundMessageID;
    for (int approver : approvers) {
        std::vector<int> alerts;
        int32_t alertId = 0, a = approver;
        SQLLEN len = 0;
        q.Initialize(1, 0);
        q.BindCol(alertId, &len);
        q.BindParam(a);
        q.Execute("SELECT AlertID FROM Alerts WHERE AgentID=? AND AlertEventID=15 ");
        while (q.Fetch() == 0) alerts.push_back(alertId);
        for (int alert : alerts) {
            CORVString text;
            text.Format(
                "Outbound Message %d from Agent %s requires approval|||An Outbound message "
                "from Agent %s requires approval.\n\nOutbound Message #%d %s\r\n",
                messageId, name.c_str(), name.c_str(), messageId, subject.c_str());
            RaiseApprovalRequestAlert(alert, text.c_str());
        }
    }
}

void CMsgComp::ReleaseTicketLock() {
    CISAPIData& r = *m_request;
    CODBCQuery& q = *r.m_statement;
    int ticketId = 0, messageId = 0, noteId = 0;
    r.GetURLInt("ReleaseTicketLock", ticketId, true);
    r.GetURLInt("Message", messageId, true);
    r.GetURLInt("Note", noteId, true);

    // Everything named is checked before anything is removed: what a composer left unsaved
    // belongs to the agent who opened it, and a note is removed only by an agent who may edit
    // its ticket.
    const int agent = SessionAgentID();
    auto requireOwner = [&](int owner, const char* what) {
        if (owner == agent || SessionIsAdmin()) return;
        CORVString text;
        text.Format("Access denied: the unsaved %s belongs to another agent.", what);
        Fail(__LINE__, 1283, text, "");
    };
    bool purgeMessage = false;
    if (messageId != 0) {
        const int state =
            ReadInt(q, "SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=?",
                    {messageId}, &purgeMessage);
        purgeMessage = purgeMessage && state == kTicketUnsaved;
        if (purgeMessage)
            requireOwner(
                ReadInt(q, "SELECT AgentID FROM OutboundMessages WHERE OutboundMessageID=?",
                        {messageId}),
                "message");
    }
    bool noteFound = false;
    if (noteId != 0) {
        const int noteTicket = ReadInt(q, "SELECT TicketID FROM TicketNotes WHERE TicketNoteID=?",
                                       {noteId}, &noteFound);
        if (noteFound) CTicket(m_request, noteTicket).RequireEdit(true);
    }
    bool ticketFound = false;
    const int deleted =
        ReadInt(q, "SELECT IsDeleted FROM Tickets WHERE TicketID=?", {ticketId}, &ticketFound);
    const bool removeTicket = ticketFound && deleted == kTicketUnsaved;
    if (removeTicket)
        requireOwner(ReadInt(q, "SELECT OwnerID FROM Tickets WHERE TicketID=?", {ticketId}),
                     "ticket");

    if (purgeMessage) PurgeUnsavedMessage(m_request, messageId);
    if (noteFound) {
        CAttachment lister(m_request);
        std::list<CAttachment> attachments;
        lister.ListNoteAttachments(noteId, 1, attachments);
        Exec(q, "DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=1", noteId);
        for (CAttachment& a : attachments)
            if (GetAttachmentRefCount(q, a.m_AttachmentID) == 0) a.DeleteNoteAttachment();
        Exec(q, "DELETE FROM TicketNotesRead WHERE TicketNoteID=?", noteId);
        Exec(q, "DELETE FROM TicketNotes WHERE TicketNoteID=?", noteId);
    }
    if (!ticketFound) return;
    if (!removeTicket) {
        // Unlock releases only the agent's own lock.
        m_ticket.m_TicketID = ticketId;
        m_ticket.SetKeepLock(false);
        m_ticket.Unlock(true);
        return;
    }
    for (const char* sql :
         {"DELETE FROM Attachments WHERE AttachmentID IN (SELECT AttachmentID FROM NoteAttachments "
          "WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE "
          "TicketID=?))",
          "DELETE FROM NoteAttachments WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM "
          "TicketNotes WHERE TicketID=?)",
          "DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM TicketNotes "
          "WHERE TicketID=?)",
          "DELETE FROM TicketNotes WHERE TicketID=?", "DELETE FROM Tickets WHERE TicketID=?",
          "DELETE FROM TicketFieldsTicket WHERE TicketID=?"})
        Exec(q, sql, ticketId);
}
