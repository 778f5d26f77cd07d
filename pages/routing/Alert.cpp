// The alert view. Reading another agent's alert needs what his other personal views need,
// deleting it full rights; an alert about a ticket the reader may not read is no alert to him.
// Only the owner's own reading marks an alert read.
#include "pages/routing/Alert.h"

#include <string>

#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/TicketReadRule.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/Alert.sql.h"
#include "pages/routing/AlertFns.h"
#include "pages/routing/MailServerForm.h"
#include "runtime/ISAPIData.h"

int CAlert::Run(PageEntry_t& entry) {
    (void)entry;
    // A list of ids opens its first.
    const OpenForm form = kOpenForm.Read(*m_request);
    m_id = FirstFormId(form.ids, "ID");

    // Without an action the alert is viewed; any action but these writes the empty alert.
    static const CActionMap<CAlert, int> kActions{{"delete", &CAlert::Delete}};
    const std::optional<std::string>& action = form.action;
    const auto step = action ? kActions.Find(*action) : &CAlert::View;
    AlertMessage row;
    if (step) {
        const CSqlFragment readable = domain::ReadableAlerts(SessionReader());
        const std::optional<AlertMessage> stored = kMessage.One(
            Db(), CSqlBuilder().Fragment("readable", readable), m_id, readable.Values());
        if (!stored) ThrowInvalid();
        row = *stored;
        (this->*step)(row.agentId);
    }

    CXMLDocument& doc = PageDoc();
    CXMLChild(doc, "RefreshList").Attr("Required", m_required ? 1 : 0);
    CXMLScope message(doc, "AlertMsg");
    message.Attrs(row)
        .Attr("DateCreated", NullableDateText(row.created))
        .Attr("Subject", AlertEventName(*m_request->m_cache, row.eventId));
    CXMLChild(doc, "Body").Text(AlertDisplayBody(row.eventId, row.ticketId, row.body), true);
    return 0;
}

void CAlert::ThrowInvalid() const {
    CORVString text;
    text.Format("The AlertID (%d) is invalid", m_id);
    ORV_THROW(kErrInvalid, text, 1, "");
}

void CAlert::View(int ownerId) {
    RequirePersonalViews(ownerId);
    if (ownerId != SessionAgentID()) return;
    if (kMarkRead.Execute(Db(), m_id) != 1) ThrowInvalid();
}

void CAlert::Delete(int ownerId) {
    RequireAlertDelete(ownerId);
    if (kDelete.Execute(Db(), m_id) != 1) ThrowInvalid();
    m_required = true;
}
