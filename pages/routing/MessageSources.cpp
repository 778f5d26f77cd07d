// The message-source pages. Passwords are enciphered in the row and never sent to the browser:
// the form shows a placeholder, and a placeholder posted back keeps the stored password.
#include "pages/routing/MessageSources.h"

#include <strings.h>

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
constexpr int kSourcesChanged = 1;  // engine notice kind
constexpr int kCollectionTask = 4;  // servers that collect mail

[[noreturn]] void Fail(int line) {
    throw CORVException("MessageSources", line, kPageFailure, CORVString(5u), 1, "");
}

}  // namespace

CMessageSources::CMessageSources(CISAPIData* request) : CXMLDataClass(request) {
    m_row.m_RemotePort = 110;
    m_row.m_LeaveCopiesOnServer = 1;
    m_row.m_IsActive = 1;
    m_row.m_CheckFreqMins = 2;
    m_row.m_MaxInboundMsgSize = 5000;
    m_row.m_ConnTimeoutSecs = 75;
    m_row.m_LastCheckedLen = SQL_NULL_DATA;
}

int CMessageSources::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_id = target.id;
    if (strcasecmp(m_request->PageName().c_str(), "messagesource") == 0) {
        if (target.action == "insert")
            Insert();
        else if (target.action == "update")
            Update();
        else
            Query(entry);
        return 0;
    }
    if (target.action == "delete")
        Delete();
    else if (target.action == "checkMail")
        m_request->m_engine.CheckMail();
    List();
    return 0;
}

void CMessageSources::AddSourceTextElement(const char* name, const char* text, bool forEditing) {
    CORVString value(text);
    if (forEditing)
        value.EscapeJavaScript(true);
    else
        value.EscapeAngleBrackets();
    CXMLDocument& doc = PageDoc();
    doc.AddElement(name, value.c_str(), false, true);
}

void CMessageSources::List() {
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    TMessageSources row;
    row.List(query);
    while (query.Fetch() == 0) {
        doc.AddElement("MessageSource", nullptr, false, true);
        doc.EnterElement();
        const int element = doc.GetCurrent();
        CORVString lastChecked;
        GetDateTimeString(&row.m_LastChecked, row.m_LastCheckedLen, &lastChecked, true, true);
        doc.SetAttribute(element, "ID", row.m_MessageSourceID);
        doc.SetAttribute(element, "RemotePort", row.m_RemotePort);
        doc.SetAttribute(element, "IsAPOP", row.m_IsAPOP);
        doc.SetAttribute(element, "LeaveCopiesOnServer", row.m_LeaveCopiesOnServer);
        doc.SetAttribute(element, "IsActive", row.m_IsActive);
        doc.SetAttribute(element, "CheckFreqMins", row.m_CheckFreqMins);
        doc.SetAttribute(element, "ConnTimeoutSecs", row.m_ConnTimeoutSecs);
        doc.SetAttribute(element, "LastChecked", lastChecked.c_str());
        doc.SetAttribute(element, "ServerID", row.m_ServerID);
        doc.SetAttribute(element, "IsSSL", row.m_IsSSL);
        doc.SetAttribute(element, "OfficeHours", row.m_OfficeHours);
        if (row.m_MessageDestinationID == 0)
            doc.SetAttribute(element, "MessageDestination", "-- Default --");
        else
            AddMessageDestinationAttrib("MessageDestination", row.m_MessageDestinationID, true);
        AddMessageSourceTypeAttrib("MessageSourceType", row.m_MessageSourceTypeID);
        AddSourceTextElement("AuthUserName", row.m_AuthUserName, false);
        doc.AddElement("AuthPassword", PasswordForDisplay(row.m_AuthPassword), false, true);
        AddSourceTextElement("RemoteAddress", row.m_RemoteAddress, false);
        AddSourceTextElement("Description", row.m_Description, false);
        doc.LeaveElement();
    }
    ListTaskServers(doc, query, kCollectionTask);
}

void CMessageSources::Query(PageEntry_t& entry) {
    if (m_id == 0) {
        entry.title = "New Message Source";
    } else {
        m_row.m_MessageSourceID = m_id;
        if (m_row.Query(*m_request->m_statement) != 0) Fail(__LINE__);
    }
    WriteEditXML();
}

void CMessageSources::WriteEditXML() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("MessageSource", nullptr, false, true);
    doc.EnterElement();
    const int element = doc.GetCurrent();
    CORVString lastChecked;
    GetDateTimeString(&m_row.m_LastChecked, m_row.m_LastCheckedLen, &lastChecked, true, true);
    doc.SetAttribute(element, "ID", m_row.m_MessageSourceID);
    doc.SetAttribute(element, "RemotePort", m_row.m_RemotePort);
    doc.SetAttribute(element, "IsAPOP", m_row.m_IsAPOP);
    doc.SetAttribute(element, "LeaveCopiesOnServer", m_row.m_LeaveCopiesOnServer);
    doc.SetAttribute(element, "IsActive", m_row.m_IsActive);
    doc.SetAttribute(element, "CheckFreqMins", m_row.m_CheckFreqMins);
    doc.SetAttribute(element, "ConnTimeoutSecs", m_row.m_ConnTimeoutSecs);
    doc.SetAttribute(element, "LastChecked", lastChecked.c_str());
    doc.SetAttribute(element, "MessageDestination", m_row.m_MessageDestinationID);
    doc.SetAttribute(element, "MessageSourceType", m_row.m_MessageSourceTypeID);
    doc.SetAttribute(element, "MaxMsgSize", m_row.m_MaxInboundMsgSize);
    doc.SetAttribute(element, "usereplyto", m_row.m_UseReplyTo);
    doc.SetAttribute(element, "ServerID", m_row.m_ServerID);
    doc.SetAttribute(element, "IsSSL", m_row.m_IsSSL);
    doc.SetAttribute(element, "OfficeHours", m_row.m_OfficeHours);
    AddSourceTextElement("AuthUserName", m_row.m_AuthUserName, true);
    doc.AddElement("AuthPassword", PasswordForDisplay(m_row.m_AuthPassword), false, true);
    AddSourceTextElement("RemoteAddress", m_row.m_RemoteAddress, true);
    AddSourceTextElement("Description", m_row.m_Description, true);
    doc.LeaveElement();

    ListMessageSourceTypes();
    ListMessageDestinations();
    if (doc.GetTagName(doc.GetChild()) != "MessageDestinations")
        doc.AddElement("MessageDestinations", nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement("MessageDestination");
    doc.AddElement("MessageDestination", nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), "Address", "-- Default --");
    doc.LeaveElement();
    ListTaskServers(doc, *m_request->m_statement, kCollectionTask);
}

void CMessageSources::ReadForm() {
    const CISAPIData& r = *m_request;
    ReadFormText(r, "RemoteAddress", m_row.m_RemoteAddress, sizeof m_row.m_RemoteAddress);
    ReadFormInt(r, "RemotePort", m_row.m_RemotePort);
    ReadFormText(r, "AuthUserName", m_row.m_AuthUserName, sizeof m_row.m_AuthUserName);
    ReadFormText(r, "AuthPassword", m_row.m_AuthPassword, sizeof m_row.m_AuthPassword);
    ReadFormSwitch(r, "IsAPOP", m_row.m_IsAPOP);
    ReadFormSwitch(r, "LeaveCopiesOnServer", m_row.m_LeaveCopiesOnServer);
    ReadFormSwitch(r, "IsActive", m_row.m_IsActive);
    ReadFormInt(r, "CheckFreqMins", m_row.m_CheckFreqMins);
    ReadFormInt(r, "MaxMsgSize", m_row.m_MaxInboundMsgSize);
    ReadFormInt(r, "ConnTimeoutSecs", m_row.m_ConnTimeoutSecs);
    ReadFormInt(r, "MessageDestination", m_row.m_MessageDestinationID);
    ReadFormInt(r, "MessageSourceType", m_row.m_MessageSourceTypeID);
    ReadFormText(r, "Description", m_row.m_Description, sizeof m_row.m_Description);
    ReadFormSwitch(r, "usereplyto", m_row.m_UseReplyTo);
    ReadFormInt(r, "ServerID", m_row.m_ServerID);
    ReadFormSwitch(r, "IsSSL", m_row.m_IsSSL);
    ReadFormInt(r, "OfficeHours", m_row.m_OfficeHours);
}

std::string CMessageSources::StoredPassword() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    char stored[126] = {};
    SQLLEN storedLen = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(stored, sizeof stored, &storedLen);
    query.Execute("SELECT AuthPassword FROM MessageSources WHERE MessageSourceID=?");
    if (query.Fetch() != 0 || storedLen == SQL_NULL_DATA) return {};
    return stored;
}

void CMessageSources::Insert() {
    ReadForm();
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(m_row.m_RemoteAddress);
    query.BindParam(m_row.m_RemotePort);
    query.BindParam(m_row.m_AuthUserName);
    query.Execute(
        "SELECT MessageSourceID FROM MessageSources WHERE RemoteAddress=? AND RemotePort=? AND "
        "AuthUserName=?");
    if (query.Fetch() == 0)
        throw CORVException("MessageSources", __LINE__, kNotUnique,
                            "Message sources must be unique", 0, "");
    StorePostedPassword(m_row.m_AuthPassword, sizeof m_row.m_AuthPassword, "", "AuthPassword");
    m_row.m_LastCheckedLen = SQL_NULL_DATA;
    m_row.Insert(query);
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}

void CMessageSources::Update() {
    ReadForm();
    if (m_id == 0) Fail(__LINE__);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindParam(m_row.m_RemoteAddress);
    query.BindParam(m_row.m_RemotePort);
    query.BindParam(m_row.m_AuthUserName);
    query.Execute(
        "SELECT MessageSourceID FROM MessageSources WHERE MessageSourceID<>? AND RemoteAddress=? "
        "AND RemotePort=? AND AuthUserName=?");
    if (query.Fetch() == 0)
        throw CORVException("MessageSources", __LINE__, kNotUnique,
                            "Message sources must be unique", 0, "");
    StorePostedPassword(m_row.m_AuthPassword, sizeof m_row.m_AuthPassword, StoredPassword(),
                        "AuthPassword");
    query.Initialize(1, 0);
    query.BindParam(m_row.m_RemoteAddress);
    query.BindParam(m_row.m_RemotePort);
    query.BindParam(m_row.m_AuthUserName);
    query.BindParam(m_row.m_AuthPassword);
    query.BindParamBit(m_row.m_IsAPOP);
    query.BindParamBit(m_row.m_LeaveCopiesOnServer);
    query.BindParamBit(m_row.m_IsActive);
    query.BindParam(m_row.m_CheckFreqMins);
    query.BindParam(m_row.m_ConnTimeoutSecs);
    query.BindParam(m_row.m_MessageDestinationID);
    query.BindParam(m_row.m_MessageSourceTypeID);
    query.BindParam(m_row.m_MaxInboundMsgSize);
    query.BindParam(m_row.m_Description);
    query.BindParamBit(m_row.m_UseReplyTo);
    query.BindParam(m_row.m_ServerID);
    query.BindParamBit(m_row.m_IsSSL);
    query.BindParam(m_row.m_OfficeHours);
    query.BindParam(id);
    if (query.Execute(
            "UPDATE MessageSources SET RemoteAddress=?,RemotePort=?,AuthUserName=?,"
            "AuthPassword=?,IsAPOP=?,LeaveCopiesOnServer=?,IsActive=?,CheckFreqMins=?,"
            "ConnTimeoutSecs=?,MessageDestinationID=?,MessageSourceTypeID=?,MaxInboundMsgSize=?,"
            "Description=?,UseReplyTo=?,ServerID=?,IsSSL=?,OfficeHours=? WHERE "
            "MessageSourceID=?") == 100 ||
        query.GetRowCount() == 0)
        Fail(__LINE__);
    InvalidateMessageSources(false);
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
}

void CMessageSources::Delete() {
    if (m_id == 0) Fail(__LINE__);
    CODBCQuery& query = *m_request->m_statement;
    const int32_t id = m_id;
    {
        // The engine's record of collected messages goes only together with its source.
        CDbTransaction transaction(query);
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute("DELETE FROM UIDLData WHERE MessageSourceID=?");
        TMessageSources row;
        row.m_MessageSourceID = m_id;
        if (row.Delete(query) == 0) Fail(__LINE__);
        transaction.Commit();
    }
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}
