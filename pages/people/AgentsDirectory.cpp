// The page "ntagents": the accounts of the configured account directory, from which an
// administrator makes an agent that logs in with its system account.
#include <strings.h>

#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "pages/people/Agents.h"
#include "pages/people/AgentsDirectory.sql.h"
#include "platform/AccountDirectory.h"
#include "runtime/ISAPIData.h"

namespace {

// Each value the page shows is cut to this many characters.
constexpr size_t kMaxValueCharacters = 511;

std::string Cut(const std::string& text) {
    return Utf8FirstCharacters(text, kMaxValueCharacters);
}

}  // namespace

void CAgents::ListDomainUsers() {
    const std::string domain = kDomainField.Read(*m_request).domain;
    std::unique_ptr<IAccountDirectory> directory = OpenAccountDirectory();
    // A domain this installation's directory does not serve has no accounts to offer.
    if (!domain.empty() && strcasecmp(domain.c_str(), directory->Domain().c_str()) != 0) return;

    CXMLDocument& doc = PageDoc();
    doc.AddElement("PDC", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Domain", Cut(domain.empty() ? directory->Domain() : domain));
    doc.SetAttribute(doc.GetChild(), "Name", Cut(directory->Server()));
    std::vector<DirectoryAccount> accounts;
    directory->ListAccounts(accounts);  // a failing source keeps the accounts read before
    for (const DirectoryAccount& account : accounts) {
        doc.AddElement("NTUser", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "username", Cut(account.name));
        doc.SetAttribute(element, "fullname", Cut(account.fullName));
        doc.SetAttribute(element, "comment", Cut(account.comment));
    }
}
