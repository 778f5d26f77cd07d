// The list and edit pages of a lookup table; what differs between tables is in LookupTable and
// the page's overrides.
#include "pages/framework/LookupTablePage.h"

#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/LookupTablePage.sql.h"
#include "runtime/ISAPIData.h"

namespace {

struct EditForm {
    int id = 0;
    std::string description;
};

}  // namespace

void CLookupTablePage::Fail(int code, const char* text) const {
    ORV_THROW(code, text, 0, m_table.source);
}

// m_table.add is null unless the table sets it, so a table without that statement must override
// Add. The id is asked for right after the insert and through the same Db(), since a later insert
// there would change the answer.
int CLookupTablePage::Add(const std::string& description) {
    m_table.add->Execute(Db(), description);
    return LastInsertId(Db());
}

void CLookupTablePage::List() {
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, m_table.listElement);
    for (const LookupRow& row : m_table.list.All(Db()))
        CXMLChild(doc, m_table.rowElement).Attr("ID", row.id).Attr("Description", row.description);
}

void CLookupTablePage::Show() {
    const int id = kShowForm.Read(*m_request).id;
    std::string description;
    if (id == 0)
        m_entry->title = m_table.newTitle;
    else
        description = m_table.description.One(Db(), id).value_or("");
    CXMLChild row(PageDoc(), m_table.rowElement);
    row.Attr("Description", description);
    if (m_table.showId) row.Attr("ID", id);
    ShowMore(id);
}

void CLookupTablePage::Update() {
    // Built for each request and not as a constant, because the limit of the description comes
    // from the page's own table.
    const CFormFields<EditForm> fields{
        {"ID", FormSource::Url, &EditForm::id, kRequired},
        {"Description", FormSource::Xml, &EditForm::description, kRequired,
         m_table.descriptionLimit},
    };
    const EditForm form = fields.Read(*m_request);

    // The id goes along so that a row does not collide with itself: row 5 may be saved under the
    // name it already has, while a new row, with id 0, is checked against every row.
    if (m_table.otherNamed.One(Db(), form.id, form.description))
        Fail(kErrConflict, m_table.existsText);
    int id = form.id;
    if (id == 0) {
        id = Add(form.description);
    } else {
        CheckRename(id);
        if (m_table.rename.Execute(Db(), form.description, id) != 1)
            Fail(kErrConflict, m_table.goneText);
    }
    // For a new row id is by now the one Add returned, not the posted 0, so SaveMore can store
    // against a row that exists in both cases.
    SaveMore(id);
    Changed();
}

bool CLookupTablePage::RunListAction(std::string_view action) {
    // PostedTarget gives "delete" for a posted list page and an empty action otherwise, which
    // matches no entry, so List follows.
    static const CActionMap<CLookupTablePage> kActions{{"delete", &CLookupTablePage::Delete}};
    return kActions.Dispatch(*this, action);
}

void CLookupTablePage::Delete() {
    for (int id : kDeleteForm.Read(*m_request).ids) DeleteOne(id);
    Changed();
}
