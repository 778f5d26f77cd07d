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
#include "pages/framework/ListChoice.h"
#include "pages/routing/MailServerForm.h"
#include "pages/routing/MessageSources.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Serves the list of mail sources and the editor of one source. Insert and Update both end in
// Save, which reads the form, refuses a duplicate, enciphers the password and writes the row, with
// id 0 choosing the insert. A successful save or delete then notifies the engine and invalidates
// the sources. List and Show write their common attributes and texts through the same two helpers,
// so a change there reaches both pages.
constexpr int kSourcesChanged = 1;  // engine notice kind
constexpr int kCollectionTask = 4;  // servers that collect mail

[[noreturn]] void Fail() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

// The settings both pages show first, in their order.
CXMLScope& WriteSettings(CXMLScope& element, const SourceRow& row) {
    return element.Attrs(row).Attr("LastChecked", NullableDateText(row.lastChecked));
}

void WriteTexts(CXMLDocument& doc, const SourceRow& row, bool forEditing) {
    AddServerText(doc, "AuthUserName", row.authUserName, forEditing);
    doc.AddElement("AuthPassword", PasswordForDisplay(row.authPassword.c_str()), false, true);
    AddServerText(doc, "RemoteAddress", row.remoteAddress, forEditing);
    AddServerText(doc, "Description", row.description, forEditing);
}

// The stored password's column holds this many bytes.
constexpr size_t kPasswordBytes = 125;

// The saved settings, in the order both the insert and the update take them.
auto SettingsOf(const SourceForm& f) {
    // Bound by position to the insert and the update, so the order must match both statements; the
    // update takes the id after the last value. The password is copied as it stands and must be
    // enciphered beforehand.
    return std::make_tuple(f.remoteAddress, f.remotePort, f.authUserName, f.authPassword,
                           f.isAPOP != 0, f.leaveCopiesOnServer != 0, f.isActive != 0,
                           f.checkFreqMins, f.maxInboundMsgSize, f.connTimeoutSecs, f.destination,
                           f.sourceType, f.description, f.useReplyTo != 0, f.serverId, f.isSSL != 0,
                           f.officeHours);
}

}  // namespace

CMessageSources::CMessageSources(CISAPIData* request) : CListEditPage(request) {}

bool CMessageSources::RunListAction(std::string_view action) {
    static const CActionMap<CMessageSources> kActions{
        {"delete", &CMessageSources::Delete},
        {"checkMail", &CMessageSources::CheckMail},
    };
    kActions.Dispatch(*this, action);
    return false;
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
        // Destination 0 names no row but whichever destination is the default, so it gets a fixed
        // text instead of a lookup. Show writes the bare id, because its form offers the
        // destinations as choices.
        if (row.destination == 0)
            element.Attr("MessageDestination", "-- Default --");
        else
            AddMessageDestinationAttrib("MessageDestination", row.destination);
        AddMessageSourceTypeAttrib("MessageSourceType", row.sourceType);
        WriteTexts(doc, row, false);
    }
    ListTaskServers(doc, Db(), kCollectionTask);
}

void CMessageSources::Show() {
    const std::optional<SourceRow> row = StoredOrNew(kOne, "New Message Source");
    if (!row) Fail();
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "MessageSource");
        WriteSettings(element, *row)
            .Attr("MessageDestination", row->destination)
            .Attr("MessageSourceType", row->sourceType)
            .Attr("MaxMsgSize", row->maxInboundMsgSize)
            .Attr("usereplyto", row->useReplyTo)
            .Attr("ServerID", row->serverId)
            .Attr("IsSSL", row->isSSL)
            .Attr("OfficeHours", row->officeHours);
        WriteTexts(doc, *row, true);
    }

    ListMessageSourceTypes();
    ListMessageDestinations();
    // Must follow ListMessageDestinations, which writes the list this choice is put in front of.
    PutChoiceFirst(doc, "MessageDestinations", "MessageDestination", "Address", "-- Default --");
    ListTaskServers(doc, Db(), kCollectionTask);
}

void CMessageSources::Save(int id) {
    SourceForm form = kSourceForm.Read(*m_request);
    // The id keeps a source from colliding with its own row; 0, for a new source, excludes none.
    if (kOtherSame.One(Db(), id, form.remoteAddress, form.remotePort, form.authUserName))
        ORV_THROW(kErrConflict, "Message sources must be unique", 0, "");
    // A new source has no stored password, so a placeholder posted with it resolves to an empty
    // one.
    const std::string stored = id == 0 ? "" : StoredMailPassword(Db(), false, id);
    // Has to happen before SettingsOf copies the form, or the clear password would be written to
    // the row.
    form.authPassword = PasswordToStore(form.authPassword, kPasswordBytes, stored, "AuthPassword");
    // Spreads the tuple into separate statement parameters. Both branches return the number of
    // rows written, which is checked below for updates.
    const long changed = std::apply(
        [&](const auto&... values) {
            return id == 0 ? kInsert.Execute(Db(), values...)
                           : kUpdate.Execute(Db(), values..., id);
        },
        SettingsOf(form));
    // An update that touches no row fails here, before the engine hears of a change.
    if (id != 0 && changed == 0) Fail();
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}

void CMessageSources::Insert() {
    Save(0);
}

void CMessageSources::Update() {
    // Id 0 must not reach Save, which would take it for an insert and create a new source.
    if (m_id == 0) {
        // A missing field is reported before the missing source.
        kSourceForm.Read(*m_request);
        Fail();
    }
    Save(m_id);
}

void CMessageSources::Delete() {
    if (m_id == 0) Fail();
    {
        // Both deletes take effect together. Only the second must remove a row; if it finds none,
        // the exception leaves without a commit and the first is undone as well.
        CDbTransaction transaction(Db());
        kDeletes[0].Execute(Db(), m_id);
        if (kDeletes[1].Execute(Db(), m_id) == 0) Fail();
        transaction.Commit();
    }
    // Sent after the commit, so the engine does not reread a source whose deletion is still open.
    m_request->m_engine.NotifyConfigChange(kSourcesChanged);
    InvalidateMessageSources(false);
}
