// Standard-response categories: the cached list, the name form, saving a unique name and
// deleting a category with its responses deleted or moved to "Uncategorized". Categories 0 and 1
// are built in and have no rows.
#include "pages/messages/StdRespCategories.h"

#include <optional>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormReader.h"
#include "pages/messages/StdRespCategories.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Run checks view access, takes the action and ID from the form and hands over to the edit or the
// list page, which try their own action map before they fall back to showing. Save and Delete
// demand the stronger right they need, write to the database and then invalidate the cached list.
// List writes from that cache, so the invalidation has to follow the change.
[[noreturn]] void FailMissing() {
    ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
}

}  // namespace

int CStdRespCategories::Run(PageEntry_t& entry) {
    const variants::StdRespCategories page = entry.variant.As<variants::StdRespCategories>();
    // This page needs the view check alone; no form is read and nothing is written to the
    // document.
    if (page == variants::StdRespCategories::Responses) {
        RequireAccess(kObjectStdResponses, 0, kAccessView);
        return 0;
    }
    m_level = RequireAccess(kObjectStdResponses, 0, kAccessView);
    const PageForm form = kPageForm.Read(*m_request);
    // Missing fields keep the initial values: an empty action leads to the plain page and ID 0
    // stands for a new category.
    m_action = form.action.value_or(m_action);
    m_id = form.id.value_or(m_id);

    if (page == variants::StdRespCategories::Edit)
        EditPage();
    else
        ListPage();
    return 0;
}

void CStdRespCategories::EditPage() {
    static const CActionMap<CStdRespCategories> kActions{{"update", &CStdRespCategories::Save}};
    if (!kActions.Dispatch(*this, m_action)) Show();
}

void CStdRespCategories::ListPage() {
    static const CActionMap<CStdRespCategories> kActions{{"delete", &CStdRespCategories::Delete}};
    if (!kActions.Dispatch(*this, m_action)) List();
}

void CStdRespCategories::List() {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope access(doc, "access");
        doc.AddElement("level", m_level);
    }
    {
        CXMLScope refresh(doc, "refresh");
        doc.AddElement("required", m_refresh);
        doc.AddElement("url", m_request->m_urlSubDir + "liststdrespcategories.orv?OutputXML=1",
                       false, true);
    }
    ListStdResponseCategories();
}

void CStdRespCategories::Show() {
    CXMLDocument& doc = PageDoc();
    int element = 0;
    {
        CXMLScope category(doc, "stdrespcategory");
        // The element's index is kept beyond the scope, so that the names can be set on it after
        // the stored one has been read.
        element = category.Element();
        doc.AddElement("id", m_id);
    }
    std::string name, raw;
    // A new category gets two empty names. An ID without a row fails, which includes the built-in
    // category 1.
    if (m_id != 0) {
        const std::optional<std::string> stored = kName.One(Db(), m_id);
        if (!stored) FailMissing();
        CORVString script(*stored);
        script.EscapeJavaScript(true);
        name = *stored;
        raw = script.str();
    }
    doc.SetAttribute(element, "name", name);
    doc.SetAttribute(element, "nameRaw", raw);
}

void CStdRespCategories::Save() {
    const std::string name = kNameField.Read(*m_request).name;
    RequireAccess(kObjectStdResponses, 0, kAccessChange);

    if (kOtherNamed.One(Db(), m_id, name))
        ORV_THROW(kErrConflict, "The standard response category name must be unique.", 0, "");

    // 0 inserts, 1 and negative IDs are refused, and from 2 on the category is renamed. The rename
    // must change exactly one row, so an ID that no longer exists fails.
    if (m_id == 0) {
        kInsert.Execute(Db(), name);
    } else if (m_id == 1 || m_id < 0) {
        FailMissing();
    } else {
        if (kRename.Execute(Db(), name, m_id) != 1) FailMissing();
    }
    m_refresh = 1;
    InvalidateStdResponseCategories(true);
}

void CStdRespCategories::Delete() {
    RequireAccess(kObjectStdResponses, 0, kAccessDelete);
    // The selection is read only when Run found no ID.
    if (m_id == 0) m_id = kSelectionForm.Read(*m_request).id;
    const OptionForm given = kOptionForm.Read(*m_request);
    // The XML field counts only when the form field is absent. Whatever is not "delete" moves the
    // responses to "Uncategorized", so a missing or unknown option does not delete them.
    const std::string option =
        given.formOption ? *given.formOption : kXmlOptionForm.Read(*m_request).option;
    // Refuses the built-in categories before the transaction starts and before a response is
    // touched.
    if (m_id <= 1) FailMissing();

    // The responses and the category change together: a failed delete leaves the responses
    // where they were.
    CDbTransaction transaction(Db());
    if (option == "delete") {
        TIMESTAMP_STRUCT now = {};
        GetTimeStamp(&now);
        kDeleteResponses.Execute(Db(), now, SessionAgentID(), m_id);
    } else {
        kUncategorize.Execute(Db(), m_id);
    }
    // Throwing here leaves the scope without Commit, which is what undoes the change to the
    // responses.
    if (kDelete.Execute(Db(), m_id) != 1) FailMissing();
    transaction.Commit();
    m_refresh = 1;
    InvalidateStdResponseCategories(true);
}
