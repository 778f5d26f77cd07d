// The message-source pages. Passwords are enciphered in the row and never sent to the browser:
// the form shows a placeholder, and a placeholder posted back keeps the stored password.
#include "pages/routing/MessageSources.h"

#include <tuple>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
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

struct SourceRow {
    int32_t id = 0;
    std::string remoteAddress;
    int32_t remotePort = 110;
    std::string authUserName;
    std::string authPassword;
    bool isAPOP = false;
    bool leaveCopiesOnServer = true;
    bool isActive = true;
    int32_t checkFreqMins = 2;
    int32_t maxInboundMsgSize = 5000;
    int32_t connTimeoutSecs = 75;
    std::optional<TIMESTAMP_STRUCT> lastChecked;
    int32_t destination = 0;
    int32_t sourceType = 0;
    std::string description;
    bool useReplyTo = false;
    int32_t serverId = 0;
    bool isSSL = false;
    int32_t officeHours = 0;
    auto Columns() {
        return std::tie(id, remoteAddress, remotePort, authUserName, authPassword, isAPOP,
                        leaveCopiesOnServer, isActive, checkFreqMins, maxInboundMsgSize,
                        connTimeoutSecs, lastChecked, destination, sourceType, description,
                        useReplyTo, serverId, isSSL, officeHours);
    }
};
const CStatement<SourceRow()> kList{
    "MessageSources.List",
    "SELECT MessageSourceID,RemoteAddress,RemotePort,AuthUserName,AuthPassword,IsAPOP,"
    "LeaveCopiesOnServer,IsActive,CheckFreqMins,MaxInboundMsgSize,ConnTimeoutSecs,LastChecked,"
    "MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,OfficeHours "
    "FROM MessageSources ORDER BY MessageSourceID"};
const CStatement<SourceRow(int32_t)> kOne{
    "MessageSources.One",
    "SELECT MessageSourceID,RemoteAddress,RemotePort,AuthUserName,AuthPassword,IsAPOP,"
    "LeaveCopiesOnServer,IsActive,CheckFreqMins,MaxInboundMsgSize,ConnTimeoutSecs,LastChecked,"
    "MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,OfficeHours "
    "FROM MessageSources WHERE MessageSourceID=?"};
// The settings both pages show first, in their order.
CXMLScope& WriteSettings(CXMLScope& element, const SourceRow& row) {
    return element.Attr("ID", row.id)
        .Attr("RemotePort", row.remotePort)
        .Attr("IsAPOP", row.isAPOP)
        .Attr("LeaveCopiesOnServer", row.leaveCopiesOnServer)
        .Attr("IsActive", row.isActive)
        .Attr("CheckFreqMins", row.checkFreqMins)
        .Attr("ConnTimeoutSecs", row.connTimeoutSecs)
        .Attr("LastChecked", NullableDateText(row.lastChecked));
}

void WriteTexts(CXMLDocument& doc, const SourceRow& row, bool forEditing) {
    AddServerText(doc, "AuthUserName", row.authUserName, forEditing);
    doc.AddElement("AuthPassword", PasswordForDisplay(row.authPassword.c_str()), false, true);
    AddServerText(doc, "RemoteAddress", row.remoteAddress, forEditing);
    AddServerText(doc, "Description", row.description, forEditing);
}

// A new source has id 0, which no stored row has.
const CStatement<int32_t(int32_t, std::string, int32_t, std::string)> kOtherSame{
    "MessageSources.OtherSame",
    "SELECT MessageSourceID FROM MessageSources WHERE MessageSourceID<>? AND RemoteAddress=? "
    "AND RemotePort=? AND AuthUserName=?"};

// The saved settings, in the order both the insert and the update take them.
using Settings =
    std::tuple<std::string, int32_t, std::string, std::string, bool, bool, bool, int32_t, int32_t,
               int32_t, int32_t, int32_t, std::string, bool, int32_t, bool, int32_t>;
Settings SettingsOf(const TMessageSources& r) {
    return {r.m_RemoteAddress,   r.m_RemotePort,           r.m_AuthUserName,
            r.m_AuthPassword,    r.m_IsAPOP != 0,          r.m_LeaveCopiesOnServer != 0,
            r.m_IsActive != 0,   r.m_CheckFreqMins,        r.m_MaxInboundMsgSize,
            r.m_ConnTimeoutSecs, r.m_MessageDestinationID, r.m_MessageSourceTypeID,
            r.m_Description,     r.m_UseReplyTo != 0,      r.m_ServerID,
            r.m_IsSSL != 0,      r.m_OfficeHours};
}
const CStatement<void(std::string, int32_t, std::string, std::string, bool, bool, bool, int32_t,
                      int32_t, int32_t, int32_t, int32_t, std::string, bool, int32_t, bool,
                      int32_t)>
    kInsert{"MessageSources.Insert",
            "INSERT INTO MessageSources (RemoteAddress,RemotePort,AuthUserName,AuthPassword,"
            "IsAPOP,LeaveCopiesOnServer,IsActive,CheckFreqMins,MaxInboundMsgSize,ConnTimeoutSecs,"
            "LastChecked,MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,"
            "ServerID,IsSSL,OfficeHours) VALUES (?,?,?,?,?,?,?,?,?,?,NULL,?,?,?,?,?,?,?)"};
const CStatement<void(std::string, int32_t, std::string, std::string, bool, bool, bool, int32_t,
                      int32_t, int32_t, int32_t, int32_t, std::string, bool, int32_t, bool, int32_t,
                      int32_t)>
    kUpdate{"MessageSources.Update",
            "UPDATE MessageSources SET RemoteAddress=?,RemotePort=?,AuthUserName=?,"
            "AuthPassword=?,IsAPOP=?,LeaveCopiesOnServer=?,IsActive=?,CheckFreqMins=?,"
            "MaxInboundMsgSize=?,ConnTimeoutSecs=?,MessageDestinationID=?,MessageSourceTypeID=?,"
            "Description=?,UseReplyTo=?,ServerID=?,IsSSL=?,OfficeHours=? WHERE "
            "MessageSourceID=?"};
// The engine's record of collected messages goes only together with its source.
const CStatement<void(int32_t)> kDeletes[] = {
    {"MessageSources.DeleteUIDLs", "DELETE FROM UIDLData WHERE MessageSourceID=?"},
    {"MessageSources.Delete", "DELETE FROM MessageSources WHERE MessageSourceID=?"},
};

}  // namespace

CMessageSources::CMessageSources(CISAPIData* request) : CXMLDataClass(request) {
    m_row.m_RemotePort = 110;
    m_row.m_LeaveCopiesOnServer = 1;
    m_row.m_IsActive = 1;
    m_row.m_CheckFreqMins = 2;
    m_row.m_MaxInboundMsgSize = 5000;
    m_row.m_ConnTimeoutSecs = 75;
}

int CMessageSources::Run(PageEntry_t& entry) {
    RequireAdmin();
    const AdminTarget_t target = ReadAdminTarget(*m_request);
    m_id = target.id;
    m_action = target.action;
    m_entry = &entry;
    static const CActionMap<CMessageSources> kPages{{"messagesource", &CMessageSources::Edit}};
    if (!kPages.Run(*this, m_request->PageName())) ListPage();
    return 0;
}

void CMessageSources::Edit() {
    static const CActionMap<CMessageSources> kActions{
        {"insert", &CMessageSources::Insert},
        {"update", &CMessageSources::Update},
    };
    if (!kActions.Run(*this, m_action)) Query(*m_entry);
}

void CMessageSources::ListPage() {
    static const CActionMap<CMessageSources> kActions{
        {"delete", &CMessageSources::Delete},
        {"checkMail", &CMessageSources::CheckMail},
    };
    kActions.Run(*this, m_action);
    List();
}

void CMessageSources::CheckMail() {
    m_request->m_engine.CheckMail();
}

void CMessageSources::List() {
    CXMLDocument& doc = PageDoc();
    for (const SourceRow& row : kList.All(Db())) {
        CXMLScope element(doc, "MessageSource");
        WriteSettings(element, row)
            .Attr("ServerID", row.serverId)
            .Attr("IsSSL", row.isSSL)
            .Attr("OfficeHours", row.officeHours);
        if (row.destination == 0)
            element.Attr("MessageDestination", "-- Default --");
        else
            AddMessageDestinationAttrib("MessageDestination", row.destination, true);
        AddMessageSourceTypeAttrib("MessageSourceType", row.sourceType);
        WriteTexts(doc, row, false);
    }
    ListTaskServers(doc, Db(), kCollectionTask);
}

void CMessageSources::Query(PageEntry_t& entry) {
    SourceRow row;
    if (m_id == 0) {
        entry.title = "New Message Source";
    } else {
        const std::optional<SourceRow> stored = kOne.One(Db(), m_id);
        if (!stored) Fail(__LINE__);
        row = *stored;
    }
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "MessageSource");
        WriteSettings(element, row)
            .Attr("MessageDestination", row.destination)
            .Attr("MessageSourceType", row.sourceType)
            .Attr("MaxMsgSize", row.maxInboundMsgSize)
            .Attr("usereplyto", row.useReplyTo)
            .Attr("ServerID", row.serverId)
            .Attr("IsSSL", row.isSSL)
            .Attr("OfficeHours", row.officeHours);
        WriteTexts(doc, row, true);
    }

    ListMessageSourceTypes();
    ListMessageDestinations();
    // The cached destination list gets the default's choice in front of the stored ones.
    if (doc.GetTagName(doc.GetChild()) != "MessageDestinations")
        doc.AddElement("MessageDestinations", nullptr, false, true);
    doc.EnterElement();
    doc.FindChildElement("MessageDestination");
    doc.AddElement("MessageDestination", nullptr, true, true);
    doc.SetAttribute(doc.GetChild(), "ID", 0);
    doc.SetAttribute(doc.GetChild(), "Address", "-- Default --");
    doc.LeaveElement();
    ListTaskServers(doc, Db(), kCollectionTask);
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

void CMessageSources::Save(int id) {
    ReadForm();
    if (kOtherSame.One(Db(), id, m_row.m_RemoteAddress, m_row.m_RemotePort, m_row.m_AuthUserName))
        throw CORVException("MessageSources", __LINE__, kNotUnique,
                            "Message sources must be unique", 0, "");
    const std::string stored = id == 0 ? "" : StoredMailPassword(Db(), false, id);
    StorePostedPassword(m_row.m_AuthPassword, sizeof m_row.m_AuthPassword, stored, "AuthPassword");
    const long changed = std::apply(
        [&](const auto&... values) {
            return id == 0 ? kInsert.Run(Db(), values...) : kUpdate.Run(Db(), values..., id);
        },
        SettingsOf(m_row));
    if (id != 0 && changed == 0) Fail(__LINE__);
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}

void CMessageSources::Insert() {
    Save(0);
}

void CMessageSources::Update() {
    if (m_id == 0) {
        ReadForm();
        Fail(__LINE__);
    }
    Save(m_id);
}

void CMessageSources::Delete() {
    if (m_id == 0) Fail(__LINE__);
    {
        CDbTransaction transaction(Db());
        kDeletes[0].Run(Db(), m_id);
        if (kDeletes[1].Run(Db(), m_id) == 0) Fail(__LINE__);
        transaction.Commit();
    }
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}
