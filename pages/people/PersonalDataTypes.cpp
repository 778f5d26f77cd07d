// Contact property types: list, edit, save with a unique name, and delete with every value of
// the type. The cached list of types is reloaded before the next request.
#include "pages/people/PersonalDataTypes.h"

#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/PersonalDataFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/people/PersonalDataTypes.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

void CPersonalDataTypes::List() {
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "PersonalDataTypes");
    for (const TypeRow& row : kTypes.All(Db()))
        if (!row.builtIn) CXMLChild(doc, "PersonalDataType").Attrs(row);
}

void CPersonalDataTypes::Show() {
    const int id = kIdField.Read(*m_request).id;
    std::string name;
    if (id == 0)
        m_entry->title = "New Property";
    else if (const std::optional<TypeRow> row = kType.One(Db(), id))
        name = row->name;
    CXMLChild(PageDoc(), "PersonalDataType").Attr("Description", name);
}

void CPersonalDataTypes::Update() {
    const TypeForm form = kTypeForm.Read(*m_request);
    if (kOtherNamed.One(Db(), form.id, form.name))
        ORV_THROW(kErrConflict, "The property description must be unique.", 1, "");
    if (form.id != 0) {
        if (kRename.Execute(Db(), form.name, form.id) != 1)
            ORV_THROW(kErrConflict, "Unable to edit property, the property may no longer exist.", 1,
                      "");
    } else {
        kAdd.Execute(Db(), form.name);
    }
    InvalidatePersonalDataTypes(false);
}

bool CPersonalDataTypes::RunListAction(std::string_view action) {
    static const CActionMap<CPersonalDataTypes> kActions{{"delete", &CPersonalDataTypes::Delete}};
    return kActions.Dispatch(*this, action);
}

void CPersonalDataTypes::Delete() {
    const Selection selection = kSelection.Read(*m_request);
    // The cache is marked stale however the loop ends: ids before a failing one are gone.
    struct Invalidate {
        CPersonalDataTypes* page;
        ~Invalidate() { page->InvalidatePersonalDataTypes(false); }
    } invalidate{this};
    for (int id : selection.ids) {
        if (id <= 0) ORV_THROW(kErrInvalid, "A property ID must be specified", 1, "");
        const std::optional<TypeRow> row = kType.One(Db(), id);
        if (!row || row->builtIn) continue;
        domain::DropPersonalDataOfType(Db(), id);
        kDeleteType.Execute(Db(), id);
    }
}
