// Header and footer pages: list, show, insert, new version (retire and repoint) and retire of
// the versioned texts that ticket boxes put around their outgoing messages. Every name of a kind
// is made from its word: for "Footer" the edit page "editticketboxfooter" (page keys compare
// without regard to case), the table TicketBoxFooters with its columns FooterID and Footer, and
// the element TicketBoxFooter.
#include "pages/tickets/TicketBoxTextPage.h"

#include <optional>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/tickets/TicketBoxTextPage.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// The two kinds share their statements; the table and its columns fill the slots.
const CColumnList kTables{"TicketBoxHeaders", "TicketBoxFooters"};
const CColumnList kIdColumns{"HeaderID", "FooterID"};
const CColumnList kTextColumns{"Header", "Footer"};

struct TextForm {
    int oldId = 0;
    std::string description, text;
};

}  // namespace

const TicketBoxTextKind_t CTicketBoxTextPage::kHeaders{
    "Header", "HEADERTEXT", &CListCache::m_TicketBoxHeaders, &CXMLDataClass::ListTicketBoxHeaders};
const TicketBoxTextKind_t CTicketBoxTextPage::kFooters{
    "Footer", "FOOTERTEXT", &CListCache::m_TicketBoxFooters, &CXMLDataClass::ListTicketBoxFooters};

// The errors name the table.
void CTicketBoxTextPage::Fail(int code, const char* text) const {
    ORV_THROW(code, text, 0, ("TicketBox" + m_word + "s").c_str());
}

// The slots of the shared statements filled for the kind.
CSqlBuilder CTicketBoxTextPage::Slots() const {
    return CSqlBuilder()
        .Column("table", kTables, "TicketBox" + m_word + "s")
        .Column("id", kIdColumns, m_word + "ID")
        .Column("text", kTextColumns, m_word);
}

int CTicketBoxTextPage::Run(PageEntry_t& entry) {
    // The URL's single id wins over the form's list, of which the first id is the one meant.
    int id = 0;
    if (const std::optional<int> linked = kLinkForm.Read(*m_request).id) {
        id = *linked;
    } else {
        const std::vector<int> ids = kSelectionForm.Read(*m_request).ids;
        if (!ids.empty()) id = ids.front();
    }
    static const CActionMap<CTicketBoxTextPage, int> kListActions{
        {"delete", &CTicketBoxTextPage::Retire}};
    const std::string action = kActionForm.Read(*m_request).action;

    if (entry.variant.As<variants::ListEdit>() != variants::ListEdit::Edit) {
        if (!kListActions.Dispatch(*this, action, id)) List();
    } else if (m_request->IsXMLRequest()) {
        Save();
    } else {
        if (id == 0) entry.title = "New TicketBox " + m_word;
        Show(entry, id);
    }
    return 0;
}

void CTicketBoxTextPage::List() {
    CXMLDocument& doc = PageDoc();
    for (const IdName& row : kList.All(Db(), Slots()))
        CXMLChild(doc, Element().c_str()).Attr("ID", row.id).Attr("Description", row.name);
}

void CTicketBoxTextPage::Show(PageEntry_t&, int id) {
    Version version;
    if (id != 0) {
        std::optional<Version> stored = kVersion.One(Db(), Slots(), id);
        if (!stored) Fail(kErrInvalid, CORVString(5u).c_str());
        version = std::move(*stored);
    }
    CXMLChild(PageDoc(), Element().c_str())
        .Attr("ID", id)
        .Attr("Description", version.description)
        .Text("\n" + version.text, true);
    (this->*m_kind.listCurrent)();
}

void CTicketBoxTextPage::Save() {
    const CFormFields<TextForm> fields{
        {"ID", FormSource::Xml, &TextForm::oldId, kRequired},
        {"DESCRIPTION", FormSource::Xml, &TextForm::description, kRequired,
         &m_kind == &kHeaders ? kHeaderNameLimit : kFooterNameLimit},
        {m_kind.textField, FormSource::Xml, &TextForm::text, kRequired},
    };
    const TextForm form = fields.Read(*m_request);
    const CSqlBuilder slots = Slots();
    const bool taken = form.oldId != 0
                           ? kOtherNamed.One(Db(), slots, form.oldId, form.description).has_value()
                           : kNamed.One(Db(), slots, form.description).has_value();
    if (taken)
        ORV_THROW(kErrRequiredValue, ("TicketBox " + m_word + " names must be unique").c_str(), 0,
                  "Description");

    kAdd.Execute(Db(), slots, form.description, form.text);
    const int32_t newId = LastInsertId(Db());
    if (form.oldId != 0) {
        kRetire.Execute(Db(), slots, form.oldId);
        kRepoint.Execute(Db(), slots, newId, form.oldId);
    }
    MarkListStale();
}

void CTicketBoxTextPage::Retire(int id) {
    if (kRetire.Execute(Db(), Slots(), id) < 1) Fail(kErrInvalid, CORVString(5u).c_str());
    MarkListStale();
}

void CTicketBoxTextPage::MarkListStale() {
    m_request->m_cache->MarkStale(m_request->m_cache->*m_kind.currentRows);
}
