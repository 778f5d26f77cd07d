// The message-destination pages. The default destination is server parameter 10: the first
// destination becomes it, and deleting it hands the role to another. Passwords are handled as
// on the message-source pages: enciphered in the row, a placeholder in the browser.
#include "pages/routing/MessageDestinations.h"

#include <strings.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AdminRequest.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr int kNotUnique = 1540;
constexpr int kDestinationsChanged = 2;  // engine notice kind
constexpr int kSendingTask = 6;          // servers that send mail
constexpr int kDefaultDestinationParam = 10;

[[noreturn]] void Fail(int line) {
    throw CORVException("MessageDestinations", line, kPageFailure, CORVString(5u), 1, "");
}

bool Changed(CODBCQuery& query, const char* sql) {
    return query.Execute(sql) != 100 && query.GetRowCount() != 0;
}

}  // namespace

CMessageDestinations::CMessageDestinations(CISAPIData* request) : CXMLDataClass(request) {
    m_row.m_SMTPPort = 25;
    m_row.m_IsActive = 1;
    m_row.m_ConnTimeoutSecs = 75;
    m_row.m_MaxOutboundMsgSize = 5000;
    m_row.m_MaxSendRetryHours = 48;
    m_row.m_ProcessFreqMins = 1;
    m_row.m_LastProcessIntervalLen = SQL_NULL_DATA;
}

int CMessageDestinations::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_id = target.id;
    const char* page = m_request->PageName().c_str();
    if (strcasecmp(page, "messagedestination") == 0) {
        if (target.action == "insert")
            Insert();
        else if (target.action == "update")
            Update();
        else
            Query(entry);
    } else if (strcasecmp(page, "deliveryfailures") == 0) {
        if (m_id == 0) Fail(__LINE__);
        if (target.action == "respool_selected")
            RespoolSelected();
        else if (target.action == "respool_olderthan")
            RespoolOlderThan();
        ListFailures();
    } else {
        if (target.action == "delete")
            Delete();
        else if (target.action == "makedefault")
            MakeDefault();
        else if (target.action == "sendMail")
            m_request->m_engine.SendMail();
        List();
    }
    return 0;
}

void CMessageDestinations::ReadForm() {
    const CISAPIData& r = *m_request;
    ReadFormText(r, "ServerAddress", m_row.m_ServerAddress, sizeof m_row.m_ServerAddress);
    ReadFormSwitch(r, "UseSMTPAuth", m_row.m_UseSMTPAuth);
    ReadFormText(r, "AuthUser", m_row.m_AuthUser, sizeof m_row.m_AuthUser);
    ReadFormText(r, "AuthPass", m_row.m_AuthPass, sizeof m_row.m_AuthPass);
    ReadFormInt(r, "SMTPPort", m_row.m_SMTPPort);
    ReadFormSwitch(r, "IsActive", m_row.m_IsActive);
    ReadFormInt(r, "ConnTimeoutSecs", m_row.m_ConnTimeoutSecs);
    ReadFormInt(r, "ProcessFreqMins", m_row.m_ProcessFreqMins);
    ReadFormInt(r, "MaxMsgSize", m_row.m_MaxOutboundMsgSize);
    ReadFormInt(r, "SendRetryHours", m_row.m_MaxSendRetryHours);
    ReadFormText(r, "Description", m_row.m_Description, sizeof m_row.m_Description);
    ReadFormInt(r, "ServerID", m_row.m_ServerID);
    ReadFormSwitch(r, "UseSSL", m_row.m_IsSSL);
    ReadFormInt(r, "sslMode", m_row.m_SSLMode);
    ReadFormInt(r, "OfficeHours", m_row.m_OfficeHours);
}

void CMessageDestinations::AddTextElement(const char* name, const char* text, bool forEditing) {
    CORVString value(text);
    if (forEditing)
        value.EscapeJavaScript(true);
    else
        value.EscapeAngleBrackets();
    PageDoc().AddElement(name, value.c_str(), false, true);
}

void CMessageDestinations::List() {
    if (!m_defaultSet) {
        std::string value;
        GetServerParameter(kDefaultDestinationParam, value, "0");
        m_defaultId = std::atoi(value.c_str());
    }
    CODBCQuery& query = *m_request->m_statement;
    std::map<int32_t, int32_t> queued;
    {
        int32_t destination = 0, count = 0;
        SQLLEN destinationLen = 0, countLen = 0;
        query.Initialize(1, 0);
        query.BindCol(destination, &destinationLen);
        query.BindCol(count, &countLen);
        query.Execute(
            "SELECT MessageDestinationID,COUNT(*) FROM OutboundMessageQueue INNER JOIN "
            "OutboundMessages ON OutboundMessageQueue.OutboundMessageID = "
            "OutboundMessages.OutboundMessageID WHERE OutboundMessages.OutboundMessageStateID IN "
            "(3,4) GROUP BY MessageDestinationID");
        while (query.Fetch() == 0) queued[destination] = count;
    }

    CXMLDocument& doc = PageDoc();
    TMessageDestinations row;
    row.List(query);
    while (query.Fetch() == 0) {
        doc.AddElement("MessageDestination", nullptr, false, true);
        doc.EnterElement();
        const int element = doc.GetCurrent();
        CORVString lastRun;
        GetDateTimeString(&row.m_LastProcessInterval, row.m_LastProcessIntervalLen, &lastRun, true,
                          true);
        const auto count = queued.find(row.m_MessageDestinationID);
        doc.SetAttribute(element, "ID", row.m_MessageDestinationID);
        doc.SetAttribute(element, "UseSMTPAuth", row.m_UseSMTPAuth);
        doc.SetAttribute(element, "SMTPPort", row.m_SMTPPort);
        doc.SetAttribute(element, "IsActive", row.m_IsActive);
        doc.SetAttribute(element, "ConnTimeoutSecs", row.m_ConnTimeoutSecs);
        doc.SetAttribute(element, "LastProcessInterval", lastRun.c_str());
        doc.SetAttribute(element, "ProcessFreqMins", row.m_ProcessFreqMins);
        doc.SetAttribute(element, "IsDefault", row.m_MessageDestinationID == m_defaultId ? 1 : 0);
        doc.SetAttribute(element, "ServerID", row.m_ServerID);
        doc.SetAttribute(element, "IsSSL", row.m_IsSSL);
        doc.SetAttribute(element, "sslMode", row.m_SSLMode);
        doc.SetAttribute(element, "OfficeHours", row.m_OfficeHours);
        doc.SetAttribute(element, "QueuedMessages", count == queued.end() ? 0 : count->second);
        AddTextElement("ServerAddress", row.m_ServerAddress, false);
        AddTextElement("AuthUser", row.m_AuthUser, false);
        doc.AddElement("AuthPass", PasswordForDisplay(row.m_AuthPass), false, true);
        AddTextElement("Description", row.m_Description, false);
        doc.LeaveElement();
    }
    ListTaskServers(doc, query, kSendingTask);
}

void CMessageDestinations::Query(PageEntry_t& entry) {
    if (m_id == 0) {
        entry.title = "New Message Destination";
    } else {
        m_row.m_MessageDestinationID = m_id;
        if (m_row.Query(*m_request->m_statement) != 0) Fail(__LINE__);
    }
    WriteEditXML();
}

void CMessageDestinations::WriteEditXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("MessageDestination", nullptr, false, true);
    doc.EnterElement();
    const int element = doc.GetCurrent();
    CORVString lastRun;
    GetDateTimeString(&m_row.m_LastProcessInterval, m_row.m_LastProcessIntervalLen, &lastRun, true,
                      true);
    doc.SetAttribute(element, "ID", m_row.m_MessageDestinationID);
    doc.SetAttribute(element, "UseSMTPAuth", m_row.m_UseSMTPAuth);
    doc.SetAttribute(element, "SMTPPort", m_row.m_SMTPPort);
    doc.SetAttribute(element, "IsActive", m_row.m_IsActive);
    doc.SetAttribute(element, "ConnTimeoutSecs", m_row.m_ConnTimeoutSecs);
    doc.SetAttribute(element, "LastProcessInterval", lastRun.c_str());
    doc.SetAttribute(element, "ProcessFreqMins", m_row.m_ProcessFreqMins);
    doc.SetAttribute(element, "MaxMsgSize", m_row.m_MaxOutboundMsgSize);
    doc.SetAttribute(element, "SendRetryHours", m_row.m_MaxSendRetryHours);
    doc.SetAttribute(element, "ServerID", m_row.m_ServerID);
    doc.SetAttribute(element, "UseSSL", m_row.m_IsSSL);
    doc.SetAttribute(element, "sslMode", m_row.m_SSLMode);
    doc.SetAttribute(element, "OfficeHours", m_row.m_OfficeHours);
    AddTextElement("AuthUser", m_row.m_AuthUser, true);
    doc.AddElement("AuthPass", PasswordForDisplay(m_row.m_AuthPass), false, true);
    AddTextElement("ServerAddress", m_row.m_ServerAddress, true);
    AddTextElement("Description", m_row.m_Description, true);

    if (m_id != 0) {
        CODBCQuery& query = *m_request->m_statement;
        const int32_t id = m_id;
        int32_t source = 0;
        SQLLEN sourceLen = 0;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.BindCol(source, &sourceLen);
        query.Execute("SELECT MessageSourceID FROM MessageSources WHERE MessageDestinationID=?");
        std::vector<int32_t> sources;
        while (query.Fetch() == 0) sources.push_back(source);
        for (int32_t s : sources) {
            doc.AddElement("MessageSource", nullptr, false, true);
            doc.EnterElement();
            AddMessageSourceAttrib("RemoteAddress", s, true);
            doc.LeaveElement();
        }
    }
    doc.LeaveElement();
    ListTaskServers(doc, *m_request->m_statement, kSendingTask);
}

std::string CMessageDestinations::StoredPassword() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    char stored[126] = {};
    SQLLEN storedLen = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(stored, sizeof stored, &storedLen);
    query.Execute("SELECT AuthPass FROM MessageDestinations WHERE MessageDestinationID=?");
    if (query.Fetch() != 0 || storedLen == SQL_NULL_DATA) return {};
    return stored;
}

void CMessageDestinations::SetDefault(int id) {
    SetServerParameter(kDefaultDestinationParam, std::to_string(id));
    m_defaultId = id;
    m_defaultSet = true;
}

void CMessageDestinations::Insert() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(m_row.m_ServerAddress);
    query.BindParam(m_row.m_SMTPPort);
    query.BindParam(m_row.m_AuthUser);
    query.Execute(
        "SELECT MessageDestinationID FROM MessageDestinations WHERE ServerAddress=? AND "
        "SMTPPort=? AND AuthUser=?");
    if (query.Fetch() == 0)
        throw CORVException("MessageDestinations", __LINE__, kNotUnique,
                            "Message destinations must be unique", 0, "");
    StorePostedPassword(m_row.m_AuthPass, sizeof m_row.m_AuthPass, "", "AuthPass");

    bool first = false;
    {
        // The first destination and its role as the default are stored together.
        CDbTransaction transaction(query);
        int32_t count = 0;
        SQLLEN countLen = 0;
        query.Initialize(1, 0);
        query.BindCol(count, &countLen);
        query.Execute("SELECT COUNT(*) FROM MessageDestinations ");
        query.Fetch();
        first = count == 0;
        m_row.m_LastProcessIntervalLen = SQL_NULL_DATA;
        m_row.Insert(query);
        if (first) SetDefault(m_row.m_MessageDestinationID);
        transaction.Commit();
    }
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
    if (first) {
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
    }
}

void CMessageDestinations::Update() {
    ReadForm();
    if (m_id == 0) Fail(__LINE__);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindParam(m_row.m_ServerAddress);
    query.BindParam(m_row.m_SMTPPort);
    query.BindParam(m_row.m_AuthUser);
    query.Execute(
        "SELECT MessageDestinationID FROM MessageDestinations WHERE MessageDestinationID<>? AND "
        "ServerAddress=? AND SMTPPort=? AND AuthUser=?");
    if (query.Fetch() == 0)
        throw CORVException("MessageDestinations", __LINE__, kNotUnique,
                            "Message destinations must be unique", 0, "");
    StorePostedPassword(m_row.m_AuthPass, sizeof m_row.m_AuthPass, StoredPassword(), "AuthPass");
    query.Initialize(1, 0);
    query.BindParam(m_row.m_ServerAddress);
    query.BindParamBit(m_row.m_UseSMTPAuth);
    query.BindParam(m_row.m_SMTPPort);
    query.BindParamBit(m_row.m_IsActive);
    query.BindParam(m_row.m_ConnTimeoutSecs);
    query.BindParam(m_row.m_ProcessFreqMins);
    query.BindParam(m_row.m_MaxOutboundMsgSize);
    query.BindParam(m_row.m_MaxSendRetryHours);
    query.BindParam(m_row.m_AuthUser);
    query.BindParam(m_row.m_AuthPass);
    query.BindParam(m_row.m_Description);
    query.BindParam(m_row.m_ServerID);
    query.BindParamBit(m_row.m_IsSSL);
    query.BindParam(m_row.m_SSLMode);
    query.BindParam(m_row.m_OfficeHours);
    query.BindParam(id);
    if (!Changed(query,
                 "UPDATE MessageDestinations SET ServerAddress=?,UseSMTPAuth=?,SMTPPort=?,"
                 "IsActive=?,ConnTimeoutSecs=?,ProcessFreqMins=?,MaxOutboundMsgSize=?,"
                 "MaxSendRetryHours=?, AuthUser=?,AuthPass=?,Description=?,ServerID=?,IsSSL=?,"
                 "SSLMode=?,OfficeHours=? WHERE MessageDestinationID=?"))
        Fail(__LINE__);
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::Delete() {
    if (m_id == 0) Fail(__LINE__);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    int32_t found = 0;
    SQLLEN foundLen = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(found, &foundLen);
    query.Execute("SELECT MessageSourceID FROM MessageSources WHERE MessageDestinationID=?");
    if (query.Fetch() == 0)
        throw CORVException("MessageDestinations", __LINE__, kPageFailure,
                            "Message Destination cannot be deleted as it is\nin use by one or more "
                            "Message Source(s)",
                            1, "");

    std::string value;
    GetServerParameter(kDefaultDestinationParam, value, "0");
    bool newDefault = false;
    {
        // Row, queue fallback and default change together or not at all.
        CDbTransaction transaction(query);
        TMessageDestinations row;
        row.m_MessageDestinationID = m_id;
        if (row.Delete(query) == 0) Fail(__LINE__);
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(
            "UPDATE OutboundMessageQueue Set MessageDestinationID=0 WHERE MessageDestinationID=?");
        if (std::atoi(value.c_str()) == m_id) {
            int32_t next = 0;
            SQLLEN nextLen = 0;
            query.Initialize(1, 0);
            query.BindCol(next, &nextLen);
            query.Execute(
                "SELECT TOP 1 MessageDestinationID FROM MessageDestinations ORDER BY "
                "MessageDestinationID");
            if (query.Fetch() != 0 || nextLen == SQL_NULL_DATA) next = 0;
            SetDefault(next);
            newDefault = true;
        }
        transaction.Commit();
    }
    if (newDefault) InvalidateServerParameters(true);
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::MakeDefault() {
    if (m_id == 0) Fail(__LINE__);
    SetDefault(m_id);
    InvalidateServerParameters(true);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::RespoolSelected() {
    std::string text;
    m_request->GetFormString("IDCollection", text, false);
    CORVString ids(text);
    CODBCQuery& query = *m_request->m_statement;
    int id = 0;
    while (ids.GetNextInt(id)) {
        const int32_t message = id;
        query.Initialize(1, 0);
        query.BindParam(message);
        query.Execute(
            "UPDATE OutboundMessages SET OutboundMessageStateID=3 WHERE OutboundMessageID=?");
    }
}

void CMessageDestinations::RespoolOlderThan() {
    int days = 0;
    m_request->GetFormInt("numdays", days, false);
    const int32_t bound = days;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(bound);
    // The queue rows carry no date of their own: a message's age is that of its e-mail date.
    query.Execute(
        "UPDATE OutboundMessages SET OutboundMessageStateID=3 WHERE "
        "DATEDIFF(day,EmailDateTime,getdate()) > ? AND OutboundMessageID IN (SELECT "
        "OutboundMessageID FROM OutboundMessageQueue)");
}

void CMessageDestinations::ListFailures() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    char host[256] = {};
    SQLLEN hostLen = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(host, sizeof host, &hostLen);
    query.Execute("SELECT ServerAddress FROM MessageDestinations WHERE MessageDestinationID=?");
    if (query.Fetch() != 0) Fail(__LINE__);
    if (hostLen == SQL_NULL_DATA) host[0] = '\0';

    CXMLDocument& doc = PageDoc();
    doc.AddElement("FailedMessages", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "hostName", host);
    doc.SetAttribute(doc.GetCurrent(), "ID", m_id);

    int32_t message = 0;
    TIMESTAMP_STRUCT sent{}, lastAttempt{};
    char subject[256] = {}, from[256] = {};
    SQLLEN messageLen = 0, sentLen = 0, subjectLen = 0, fromLen = 0, lastAttemptLen = 0;
    char* to = nullptr;
    int toAlloc = 0;
    SQLLEN toLen = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(message, &messageLen);
    query.BindCol(sent, &sentLen);
    query.BindCol(subject, sizeof subject, &subjectLen);
    query.BindCol(from, sizeof from, &fromLen);
    query.BindCol(lastAttempt, &lastAttemptLen);
    query.Execute(
        "SELECT OutboundMessages.OutboundMessageID,EmailDateTime,Subject,EmailFrom,"
        "LastAttemptedDelivery,EmailTo FROM OutboundMessages INNER JOIN OutboundMessageQueue ON "
        "OutboundMessages.OutboundMessageID = OutboundMessageQueue.OutboundMessageID WHERE "
        "OutboundMessageQueue.MessageDestinationID=? AND OutboundMessageStateID=5 ");
    struct Freer {
        char*& p;
        ~Freer() { std::free(p); }
    } freeTo{to};
    while (query.Fetch() == 0) {
        query.GetData(SQL_C_CHAR, &to, &toAlloc, &toLen);
        if (subjectLen == SQL_NULL_DATA) subject[0] = '\0';
        if (fromLen == SQL_NULL_DATA) from[0] = '\0';
        CORVString sentText, attemptText, subjectText(subject);
        GetDateTimeString(&sent, sentLen, &sentText, true, true);
        GetDateTimeString(&lastAttempt, lastAttemptLen, &attemptText, true, true);
        subjectText.EscapeAngleBrackets();
        doc.AddElement("FailedMessage", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", message);
        doc.SetAttribute(element, "EmailDateTime", sentText.c_str());
        doc.SetAttribute(element, "Subject", subjectText.c_str());
        doc.SetAttribute(element, "To", toLen == SQL_NULL_DATA || !to ? "" : to);
        doc.SetAttribute(element, "From", from);
        doc.SetAttribute(element, "LastAttempt", attemptText.c_str());
    }
    doc.LeaveElement();
}
