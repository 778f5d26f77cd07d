// My contacts: the contacts an agent keeps at hand. Only default addresses find a contact to
// add; removal takes the list's entry ids, a batch of ids per statement.
#include "pages/people/MyContacts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/Statement.h"
#include "domain/ContactFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/AgentListActions.h"
#include "pages/people/MyContacts.sql.h"
#include "runtime/ISAPIData.h"

int CMyContacts::Run(PageEntry_t&) {
    RunAgentListAction(*this, *m_request, m_agentId, &CMyContacts::Add, &CMyContacts::Remove,
                       [&](unsigned char) { List(); });
    return 0;
}

void CMyContacts::Add() {
    const AddForm form = kAddForm.Read(*m_request);
    if (form.email.empty()) return;
    const std::optional<int32_t> contact = kContactOfAddress.One(Db(), form.email);
    if (!contact)
        ORV_THROW(kErrRequiredValue,
                  "The email address you are attempting to add does not exist in the Contacts "
                  "database!",
                  1, "Email Address");
    if (!domain::AddAgentContact(Db(), m_agentId, *contact))
        ORV_THROW(kErrRequiredValue,
                  "The email address you are attempting to add already exists in your MyContacts!",
                  1, "Email Address");
}

void CMyContacts::Remove() {
    const RemoveForm form = kRemoveForm.Read(*m_request);
    const std::vector<int32_t> ids(form.entries.begin(), form.entries.end());
    domain::RemoveAgentContacts(Db(), m_agentId, ids);
}

void CMyContacts::List() {
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "Contacts");
    // A name is written whole, in whatever script and punctuation it has: the document escapes it.
    for (const AgentContactRow& row : kList.All(Db(), m_agentId))
        CXMLChild(doc, "Contact")
            .Attr("ID", row.entry)
            .Attr("CID", row.contact)
            .Attr("Name", row.name)
            .Attr("Email", row.email);
}
