// Column editor: shows and saves the eleven standard columns, the default-set switch and one
// shown flag per custom ticket field of a view.
#include "pages/tickets/Columns.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/tickets/Columns.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

// An XML request is taken as the posted form and saved; any other request for the edit variant
// gets the editor's page data.
int CColumns::Run(PageEntry_t& entry) {
    if (entry.variant.As<variants::Columns>() != variants::Columns::Edit) return 0;
    if (m_request->IsXMLRequest()) {
        ReadForm();
        Save();
    } else {
        Show();
    }
    return 0;
}

// Works on the stored owner, so both callers run it after the view's row has been read: Show after
// Query, Save after ReadForm has filled m_AgentID.
void CColumns::CheckViewOwner(int ownerID) {
    if (ownerID != SessionAgentID()) RequireAccess(kObjectAgent, ownerID, kAccessChange);
}

void CColumns::Show() {
    const int viewID = kShowForm.Read(*m_request).viewId;
    if (viewID <= 0) ORV_THROW(kErrInvalid, "Unable to obtain TicketBoxView ID", 0, "");
    m_view.m_TicketBoxViewID = viewID;
    m_view.Query(Db(), SessionAgentID());
    CheckViewOwner(m_view.m_AgentID);
    // For a view that follows the default set, the flags written below are those left by
    // ApplyDefaultColumns, not the ones the query loaded.
    if (m_view.m_UseDefault) m_view.ApplyDefaultColumns();

    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "TicketBoxView").Attr("TBVIEWID", viewID);
    {
        CXMLScope standard(doc, "StandardColumns");
        standard.Attr("UseDefault", m_view.m_UseDefault ? 1 : 0);
        for (int i = 0; i < domain::CTBVInfo::kShowCount; ++i)
            CXMLChild(doc, "Column")
                .Attr("ID", domain::CTBVInfo::kShowNames[i])
                .Attr("Name", domain::CTBVInfo::kShowLabels[i])
                .Attr("IsEnabled", m_view.m_Show[i] ? 1 : 0);
    }
    {
        // A "my tickets" view is offered the full field list, while other views get the fields of
        // their own ticket box. ReadForm makes the same split, so the form is read for the kind of
        // list shown here.
        const std::vector<IdName> fields = m_view.m_TicketBoxViewTypeID == kViewMyTickets
                                               ? kAllFields.All(Db())
                                               : kBoxFields.All(Db(), m_view.m_TicketBoxID);
        CXMLScope custom(doc, "CustomColumns");
        for (const IdName& f : fields)
            CXMLChild(doc, "Column").Attr("ID", f.id).Attr("Name", f.name);
    }
    CXMLScope views(doc, "TicketFieldViews");
    for (const FieldView& v : kFieldViews.All(Db(), viewID))
        CXMLChild(doc, "TicketFieldView")
            .Attr("TFVID", v.id)
            .Attr("TFID", v.fieldId)
            .Attr("ShowField", v.show ? 1 : 0);
}

// Fills m_view and m_fields, from which Save then writes. The view's type and owner come from the
// database, so the posted form has no say in whose rights Save checks.
void CColumns::ReadForm() {
    const ColumnsForm form = kViewForm.Read(*m_request);
    const Switches s = kSwitchForm.Read(*m_request);
    m_view.m_TicketBoxViewID = form.viewId;
    m_view.m_UseDefault = form.useDefault;
    // The order here is the index order of m_Show: Show pairs entry i with kShowNames[i], and Save
    // passes on(0) to on(10) by position. Subject, for example, is the sixth entry, index 5, and
    // is saved through on(5). Swapping two entries would store one column's switch under another.
    const unsigned char shown[domain::CTBVInfo::kShowCount] = {
        s.state,   s.priority, s.numNotes, s.ticketId, s.numMsgs,  s.subject,
        s.contact, s.date,     s.category, s.owner,    s.ticketBox};
    std::copy(std::begin(shown), std::end(shown), m_view.m_Show);

    const std::optional<ViewRow> view = kView.One(Db(), form.viewId);
    if (!view) ORV_THROW(kErrInvalid, "Invalid TicketBoxView ID", 0, "");
    m_view.m_TicketBoxViewTypeID = view->type;
    m_view.m_AgentID = view->owner;

    const std::vector<int32_t> fieldIds = view->type == kViewMyTickets
                                              ? kAllFieldIds.All(Db())
                                              : kViewFieldIds.All(Db(), form.viewId);
    m_fields.clear();
    // The database decides which fields are read; a posted flag for a field outside this list is
    // ignored.
    for (int32_t fieldId : fieldIds) {
        FieldSetting_t field{form.viewId, fieldId, 0};
        kFieldForm.ReadInto(*m_request, field, std::to_string(fieldId));
        m_fields.push_back(field);
    }
}

void CColumns::Save() {
    CheckViewOwner(m_view.m_AgentID);
    CDbTransaction transaction(Db());
    const auto on = [this](int i) { return m_view.m_Show[i] != 0; };
    // Fewer than one row means the view was not updated; the throw then leaves before any field
    // flag is written and before Commit.
    if (kSaveView.Execute(Db(), on(0), on(1), on(2), on(3), on(4), on(5), on(6), on(7), on(8),
                          on(9), on(10), m_view.m_UseDefault != 0, m_view.m_TicketBoxViewID) < 1)
        ORV_THROW(kErrInvalid, "Invalid TicketBoxView ID", 0, "");

    for (const FieldSetting_t& field : m_fields) {
        // The condition tests whether a row exists, not its id. A field without a row gets one
        // even when its flag is off.
        if (const std::optional<int32_t> id = kFieldView.One(Db(), field.viewID, field.fieldID))
            kChangeFieldView.Execute(Db(), field.show != 0, *id);
        else
            kAddFieldView.Execute(Db(), field.show != 0, field.viewID, field.fieldID);
    }
    transaction.Commit();
}
