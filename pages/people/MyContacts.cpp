// My contacts: the contacts an agent keeps at hand. Only default addresses find a contact to
// add; removal takes the list's entry ids, a batch of ids per statement.
#include "pages/people/MyContacts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"

int CMyContacts::Run(PageEntry_t&) {
    m_request->GetURLInt("AgentID", m_agentId, false);
    std::string action;
    m_request->GetXMLFormString("action", action, true);
    const unsigned char needed =
        (action == "insert" || action == "delete") ? kAccessChange : kAccessView;
    if (m_agentId != 0)
        RequireAccess(kObjectAgent, m_agentId, needed);
    else
        RequireAdmin();

    if (action == "insert")
        Add();
    else if (action == "delete")
        Remove();
    else
        List();
    return 0;
}

void CMyContacts::Add() {
    char email[256] = {};
    m_request->GetXMLFormBuffer("txtEmail", email, sizeof email - 1, false);
    if (!email[0]) return;
    CODBCQuery& query = *m_request->m_statement;
    int32_t contact = 0;
    query.Initialize(1, 0);
    query.BindParam(email);
    query.BindCol(contact);
    query.Execute(
        "SELECT PersonalData.ContactID FROM Contacts,PersonalData WHERE PersonalData.DataValue=? "
        "AND PersonalData.PersonalDataTypeID=1 AND Contacts.IsDeleted=0 AND "
        "PersonalDataID=Contacts.DefaultEmailAddressID");
    if (query.Fetch() != 0)
        ORV_THROW(1541,
                  "The email address you are attempting to add does not exist in the Contacts "
                  "database!",
                  1, "Email Address");

    const int32_t agent = m_agentId;
    int32_t existing = 0;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindParam(contact);
    query.BindCol(existing);
    query.Execute("SELECT AgentContactID FROM AgentContacts WHERE AgentID = ? AND ContactID = ?");
    if (query.Fetch() == 0)
        ORV_THROW(1541,
                  "The email address you are attempting to add already exists in your MyContacts!",
                  1, "Email Address");

    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindParam(contact);
    query.Execute("INSERT INTO AgentContacts (AgentID, ContactID) VALUES(?, ?)");
}

void CMyContacts::Remove() {
    std::string selection;
    m_request->GetXMLFormString("selectID", selection, false);
    CORVString list(selection);
    list.ResetListPos();
    std::vector<int32_t> ids;
    int id = 0;
    while (list.GetNextInt(id)) ids.push_back(id);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentId;
    for (size_t first = 0; first < ids.size(); first += kBatchSize) {
        const size_t count = std::min(ids.size() - first, static_cast<size_t>(kBatchSize));
        std::string sql = "DELETE FROM AgentContacts WHERE AgentID = ? AND AgentContactID IN (";
        for (size_t i = 0; i < count; ++i) sql += i ? ",?" : "?";
        sql += ")";
        query.Initialize(1, 0);
        query.BindParam(agent);
        for (size_t i = 0; i < count; ++i) query.BindParam(ids[first + i]);
        query.Execute(sql.c_str());
    }
}

void CMyContacts::List() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentId;
    int32_t entry = 0, contact = 0;
    char name[256] = {}, email[256] = {};
    SQLLEN nameLen = 0, emailLen = 0;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(entry);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(contact);
    query.BindCol(email, sizeof email, &emailLen);
    query.Execute(
        "SELECT AgentContacts.AgentContactID,Contacts.Name,Contacts.ContactID,(SELECT DataValue "
        "FROM PersonalData WHERE PersonalData.PersonalDataID = Contacts.DefaultEmailAddressID ) "
        "as DataValue FROM AgentContacts INNER JOIN Contacts ON AgentContacts.ContactID = "
        "Contacts.ContactID WHERE AgentContacts.AgentID=? AND Contacts.IsDeleted=0 Order By "
        "DataValue");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contacts", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        const CORVString shownName(nameLen == SQL_NULL_DATA ? "" : name);
        doc.AddElement("Contact", nullptr, false, true);
        const int el = doc.GetChild();
        doc.SetAttribute(el, "ID", entry);
        doc.SetAttribute(el, "CID", contact);
        doc.SetAttribute(el, "Name", shownName.HasOnlyNameChars() ? shownName.c_str() : "");
        doc.SetAttribute(el, "Email", emailLen == SQL_NULL_DATA ? "" : email);
    }
    doc.LeaveElement();
}
