// Agent folders: list, add (names unique per agent, hung under the agent's own "my tickets"
// view) and delete in batches, moving the agent's tickets out of deleted folders first.
#include "pages/tickets/CustomTicketBoxViews.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "db/Statement.h"
#include "domain/TicketBulkFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AgentListActions.h"
#include "pages/framework/FormIdList.h"
#include "pages/tickets/CustomTicketBoxViews.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {}  // namespace

int CCustomTicketBoxViews::Run(PageEntry_t&) {
    RunAgentListAction(*this, *m_request, m_agentID, &CCustomTicketBoxViews::AddFolder,
                       &CCustomTicketBoxViews::DeleteFolders,
                       [&](unsigned char level) { ListFolders(level); });
    return 0;
}

std::vector<int> CCustomTicketBoxViews::ParseFolderIds(const std::string& text) {
    return ParseFormIdList(text, "selectID");
}

void CCustomTicketBoxViews::ListFolders(unsigned char level) {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope access(doc, "access");
        doc.AddElement("level", static_cast<int>(level));
    }
    CXMLScope list(doc, "myfolders");
    for (const Folder& f : kFolders.All(Db(), m_agentID)) {
        CXMLScope folder(doc, "folder");
        folder.Attr("id", f.id);
        doc.AddElement("name", f.name.c_str(), false, true);
    }
}

void CCustomTicketBoxViews::AddFolder() {
    const FolderForm form = kAddForm.Read(*m_request);
    if (form.name.empty()) return;
    const int32_t parent = kMyTicketsView.One(Db(), m_agentID, m_agentID).value_or(0);
    if (kNamed.One(Db(), m_agentID, form.name))
        ORV_THROW(kErrRequiredValue, "The specified folder already exists", 0, "txtFolder");
    kAdd.Execute(Db(), form.name, m_agentID, parent);
}

void CCustomTicketBoxViews::DeleteFolders() {
    // Items that are not integers are dropped, never sent: the folder list keeps its own rule.
    const std::vector<int> ids = ParseFolderIds(kDeleteForm.Read(*m_request).selection);
    ForEachIdBatch(ids, [&](IdSpan batch) {
        domain::TakeTicketsOutOfFolders(Db(), m_agentID, batch);
        kDelete.Execute(Db(), CSqlBuilder().Placeholders("ids", batch.size()), m_agentID, batch);
    });
}
