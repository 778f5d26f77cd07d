// The message-destination pages. The default destination is server parameter
// SP_DEFAULT_DESTINATION: the first destination becomes it, and deleting it hands the role to
// another. Passwords are handled as on the message-source pages: enciphered in the row, a
// placeholder in the browser.
#include "pages/routing/MessageDestinations.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/OutboundMessage.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/framework/ServerParameters.h"
#include "pages/routing/MailServerForm.h"
#include "pages/routing/MessageDestinations.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Serves the list of mail destinations, the editor of one destination and the list of messages it
// failed to deliver. A save goes from the posted form through the uniqueness check and password
// enciphering to a single insert or update; invalidation and the engine notice come last, once the
// row is stored. Which destination is the default is kept in a server parameter and not in the
// rows, so insert, delete and make-default all change it through SetDefault. That method also
// leaves the new id in members for a List in the same request.
constexpr int kDestinationsChanged = 2;  // engine notice kind
constexpr int kSendingTask = 6;          // servers that send mail

// Never returns, so code after a failed check may rely on the condition: Show, for example,
// dereferences row right after it.
[[noreturn]] void Fail() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

// The settings both pages show first, in their order.
CXMLScope& WriteSettings(CXMLScope& element, const DestinationRow& row) {
    // Returns the element so that List and Show can go on chaining the attributes that only their
    // own page writes.
    return element.Attrs(row)
        .Attr("LastProcessInterval", NullableDateText(row.lastProcessInterval))
        .Attr("ProcessFreqMins", row.processFreqMins);
}

using Form = CMessageDestinations::Form;
// The stored password's column holds this many bytes.
constexpr size_t kPasswordBytes = 125;

// The saved settings, in the order both the insert and the update take them.
auto SettingsOf(const Form& f) {
    // Values are bound by position, so a field added or moved here needs the same change in both
    // statements; the update takes m_id after the last one. The != 0 tests turn posted bytes into
    // flags: a posted 5 is stored as true. authPass must already be enciphered when this is
    // called, because the tuple copies it.
    return std::make_tuple(f.serverAddress, f.useSMTPAuth != 0, f.authUser, f.authPass, f.smtpPort,
                           f.isActive != 0, f.connTimeoutSecs, f.maxOutboundMsgSize,
                           f.maxSendRetryHours, f.processFreqMins, f.description, f.serverId,
                           f.isSSL != 0, f.sslMode, f.officeHours);
}

}  // namespace

CMessageDestinations::CMessageDestinations(CISAPIData* request) : CListEditPage(request) {}

bool CMessageDestinations::RunOtherPage(PageVariant page) {
    if (page != variants::MessageDestinations::Failures) return false;
    FailuresPage();
    return true;
}

void CMessageDestinations::FailuresPage() {
    // The failure list belongs to one destination, so a missing id is refused before any action
    // runs.
    if (m_id == 0) Fail();
    static const CActionMap<CMessageDestinations> kActions{
        {"respool_selected", &CMessageDestinations::RespoolSelected},
        {"respool_olderthan", &CMessageDestinations::RespoolOlderThan},
    };
    // The action runs before the listing, so the failures are queried only after the respooling.
    kActions.Dispatch(*this, m_action);
    ListFailures();
}

bool CMessageDestinations::RunListAction(std::string_view action) {
    static const CActionMap<CMessageDestinations> kActions{
        {"delete", &CMessageDestinations::Delete},
        {"makedefault", &CMessageDestinations::MakeDefault},
        {"sendMail", &CMessageDestinations::SendMail},
    };
    kActions.Dispatch(*this, action);
    return false;
}

void CMessageDestinations::SendMail() {
    m_request->m_engine.SendMail();
}

void CMessageDestinations::ReadForm() {
    m_form = kForm.Read(*m_request);
}

void CMessageDestinations::List() {
    // After SetDefault in this request the member already holds the new id and the parameter is
    // not read. Otherwise the id comes from the parameter text, where atoi turns text that is not
    // a number into 0.
    if (!m_defaultSet) {
        std::string value;
        GetServerParameter(SP_DEFAULT_DESTINATION, value, "0");
        m_defaultId = std::atoi(value.c_str());
    }
    // The queue counts are fetched once and looked up by destination, which saves a query per row.
    // A destination without an entry shows 0: with the single entry 3 -> 12, row 3 shows 12 and
    // the others 0.
    std::map<int32_t, int32_t> queued;
    for (const QueuedRow& row : kQueued.All(Db())) queued[row.destination] = row.count;

    CXMLDocument& doc = PageDoc();
    for (const DestinationRow& row : kList.All(Db())) {
        const auto count = queued.find(row.id);
        CXMLScope element(doc, "MessageDestination");
        WriteSettings(element, row)
            .Attr("IsDefault", row.id == m_defaultId ? 1 : 0)
            .Attr("ServerID", row.serverId)
            .Attr("IsSSL", row.isSSL)
            .Attr("sslMode", row.sslMode)
            .Attr("OfficeHours", row.officeHours)
            .Attr("QueuedMessages", count == queued.end() ? 0 : count->second);
        AddServerText(doc, "ServerAddress", row.serverAddress, false);
        AddServerText(doc, "AuthUser", row.authUser, false);
        doc.AddElement("AuthPass", PasswordForDisplay(row.authPass.c_str()), false, true);
        AddServerText(doc, "Description", row.description, false);
    }
    ListTaskServers(doc, Db(), kSendingTask);
}

void CMessageDestinations::Show() {
    const std::optional<DestinationRow> row = StoredOrNew(kOne, "New Message Destination");
    if (!row) Fail();
    CXMLDocument& doc = PageDoc();
    {
        // The block closes this element before the servers are listed, so "Servers" becomes its
        // sibling and not its child.
        CXMLScope element(doc, "MessageDestination");
        WriteSettings(element, *row)
            .Attr("MaxMsgSize", row->maxOutboundMsgSize)
            .Attr("SendRetryHours", row->maxSendRetryHours)
            .Attr("ServerID", row->serverId)
            .Attr("UseSSL", row->isSSL)
            .Attr("sslMode", row->sslMode)
            .Attr("OfficeHours", row->officeHours);
        AddServerText(doc, "AuthUser", row->authUser, true);
        doc.AddElement("AuthPass", PasswordForDisplay(row->authPass.c_str()), false, true);
        AddServerText(doc, "ServerAddress", row->serverAddress, true);
        AddServerText(doc, "Description", row->description, true);
        // Sources that use this destination become child elements. A new destination has none, and
        // in a source row 0 stands for the default destination, so 0 is no id to look sources up
        // by.
        if (m_id != 0)
            for (const int32_t source : kSourcesUsing.All(Db(), m_id)) {
                CXMLScope element(doc, "MessageSource");
                AddMessageSourceAttrib("RemoteAddress", source);
            }
    }
    ListTaskServers(doc, Db(), kSendingTask);
}

// Stores the id as text and remembers it for List. It does not invalidate the server parameters:
// Insert and Delete call it inside a transaction, so each caller does that itself once the change
// is final.
void CMessageDestinations::SetDefault(int id) {
    SetServerParameter(SP_DEFAULT_DESTINATION, std::to_string(id));
    m_defaultId = id;
    m_defaultSet = true;
}

void CMessageDestinations::CheckUnique() {
    // m_id is passed so that a destination being saved does not collide with its own row. Two
    // destinations may share address and port as long as their users differ.
    if (kOtherSame.One(Db(), m_id, m_form.serverAddress, m_form.smtpPort, m_form.authUser))
        ORV_THROW(kErrConflict, "Message destinations must be unique", 0, "");
}

void CMessageDestinations::Insert() {
    ReadForm();
    // CheckUnique leaves the row m_id out of its search, so an id that came with the request must
    // not hide a duplicate here.
    m_id = 0;
    CheckUnique();
    m_form.authPass = PasswordToStore(m_form.authPass, kPasswordBytes, "", "AuthPass");

    bool first = false;
    {
        // The first destination and its role as the default are stored together.
        CDbTransaction transaction(Db());
        // Counted before the insert, so 0 means that the new row will be the only one and must
        // become the default; with 1 or more the default stays as it is.
        first = kCount.One(Db()).value_or(0) == 0;
        std::apply([&](const auto&... values) { kInsert.Execute(Db(), values...); },
                   SettingsOf(m_form));
        // The new id is asked for right after the insert, before another statement runs on this
        // connection.
        if (first) SetDefault(LastInsertId(Db()));
        transaction.Commit();
    }
    // Follows the commit, so that nobody is told to reread a row that could still be rolled back.
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
    if (first) {
        InvalidateServerParameters(true);
        m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
    }
}

void CMessageDestinations::Update() {
    ReadForm();
    // Checked after the form is read, so a missing field is reported before a missing id.
    if (m_id == 0) Fail();
    CheckUnique();
    // The stored value is fetched because a posted placeholder has to resolve to it. From here on
    // authPass holds the stored form, which is what SettingsOf must copy.
    m_form.authPass = PasswordToStore(m_form.authPass, kPasswordBytes,
                                      StoredMailPassword(Db(), true, m_id), "AuthPass");
    const long changed =
        std::apply([&](const auto&... values) { return kUpdate.Execute(Db(), values..., m_id); },
                   SettingsOf(m_form));
    // No row was updated, so the request fails before any invalidation or notice.
    if (changed == 0) Fail();
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::Delete() {
    if (m_id == 0) Fail();
    // One source is enough to refuse the deletion, so a single row is fetched and not the whole
    // list.
    if (kSourcesUsing.One(Db(), m_id))
        ORV_THROW(kErrInvalid,
                  "Message Destination cannot be deleted as it is\nin use by one or more "
                  "Message Source(s)",
                  1, "");

    std::string value;
    GetServerParameter(SP_DEFAULT_DESTINATION, value, "0");
    bool newDefault = false;
    {
        // Row, queue fallback and default change together or not at all.
        CDbTransaction transaction(Db());
        // Zero rows means the destination is already gone; the exception leaves the block without
        // a commit.
        if (kDelete.Execute(Db(), m_id) == 0) Fail();
        domain::SendQueuedByDefault(Db(), m_id);
        if (std::atoi(value.c_str()) == m_id) {
            // Asked after the row is deleted, so the successor cannot be the deleted destination.
            // With default 3, deleting 3 while 5 comes first stores "5"; deleting the last
            // destination stores "0".
            SetDefault(kFirst.One(Db()).value_or(0));
            newDefault = true;
        }
        transaction.Commit();
    }
    if (newDefault) InvalidateServerParameters(true);
    InvalidateMessageDestinations(false);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::MakeDefault() {
    if (m_id == 0) Fail();
    SetDefault(m_id);
    InvalidateServerParameters(true);
    m_request->m_engine.NotifyConfigChange(kDestinationsChanged);
}

void CMessageDestinations::RespoolSelected() {
    for (const int id : kRespoolIdsField.Read(*m_request).ids)
        domain::RespoolOutboundMessage(Db(), id);
}

void CMessageDestinations::RespoolOlderThan() {
    domain::RespoolOutboundMessagesOlderThan(Db(), kRespoolDaysField.Read(*m_request).days);
}

void CMessageDestinations::ListFailures() {
    // The host name doubles as the existence check: an unknown id gives no value and fails before
    // any XML is written.
    const std::optional<std::string> host = kHost.One(Db(), m_id);
    if (!host) Fail();

    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "FailedMessages");
    list.Attr("hostName", *host).Attr("ID", m_id);
    for (const FailedRow& row : kFailed.All(Db(), m_id)) {
        CXMLChild(doc, "FailedMessage")
            .Attr("ID", row.id)
            .Attr("EmailDateTime", NullableDateText(row.sent))
            .Attr("Subject", row.subject)
            .Attr("To", row.to)
            .Attr("From", row.from)
            .Attr("LastAttempt", NullableDateText(row.lastAttempt));
    }
}
