// Contact search: the form, the search over live contacts by any mix of criteria (each value
// bound, LIKE texts escaped so that wildcards in them match literally), and contact deletion.
#include "pages/people/ContactSearch.h"

#include <algorithm>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Contacts.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/ContactFns.h"

namespace {

struct CriterionDef {
    const char* param;
    const char* exactParam;
    // The condition is head + (" LIKE ?" or "=?") + tail; the address criterion repeats it for
    // its second column.
    const char* head;
    const char* tail;
};

const CriterionDef kCriteria[CContactSearch::kCriterionCount] = {
    {"CONTACT_NAME", "CONTACT_NAME_EXACT", " AND Name", ""},
    {"CONTACT_EMAIL", "CONTACT_EMAIL_EXACT",
     " AND EXISTS (SELECT PersonalDataID FROM PersonalData WHERE ContactID = Contacts.ContactID "
     "AND PersonalDataTypeID=1 AND DataValue",
     ")"},
    {"CONTACT_COMPANY_NAME", "CONTACT_COMPANY_NAME_EXACT", " AND CompanyName", ""},
    {"CONTACT_WEBSITE", "CONTACT_WEBSITE_EXACT", " AND WebPageAddress", ""},
    {"CONTACT_ADDRESS", "CONTACT_ADDRESS_EXACT", " AND (StreetAddress1", ""},
    {"CONTACT_CITY", "CONTACT_CITY_EXACT", " AND City", ""},
    {"CONTACT_STATE", "CONTACT_STATE_EXACT", " AND State ", ""},
    {"CONTACT_COUNTRY", "CONTACT_COUNTRY_EXACT", " AND Country ", ""},
    {"CONTACT_ZIP", "CONTACT_ZIP_EXACT", " AND ZipCode ", ""},
    {"CONTACT_PERSONALDATA_VALUE", "CONTACT_PERSONALDATA_EXACT", " AND PersonalData.DataValue",
     " )"},
};

constexpr const char* kSearchSql =
    "SELECT TOP %d Contacts.ContactID, Contacts.Name, (SELECT DataValue FROM PersonalData WHERE "
    "PersonalDataID = Contacts.DefaultEmailAddressID ) as Email, (SELECT COUNT(*) FROM "
    "ContactNotes WHERE ContactID = Contacts.ContactID) FROM Contacts WHERE %s ORDER BY "
    "Contacts.Name, Email";

}  // namespace

int CContactSearch::Run(PageEntry_t&) {
    std::string action;
    if (m_request->IsXMLRequest())
        m_request->GetXMLFormString("Action", action, true);
    else
        m_request->GetURLString("Action", action, true);
    if (!m_request->GetURLInt("MERGE", m_mergeSourceId, true))
        m_request->GetURLInt("MERGESOURCEID", m_mergeSourceId, true);

    CXMLDocument& doc = PageDoc();
    if (m_mergeSourceId != 0) {
        TContacts source;
        source.m_ContactID = m_mergeSourceId;
        if (source.Query(*m_request->m_statement) != 0) {
            CORVString text;
            text.Format("Invalid Merge Source ContactID (%d)", m_mergeSourceId);
            ORV_THROW(771, text, 1, "");
        }
        doc.AddElement("Merge", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "SourceID", m_mergeSourceId);
        doc.SetAttribute(doc.GetChild(), "SourceName", source.m_Name);
    }

    if (action == "search") {
        Search();
    } else if (action == "delete") {
        Delete();
    } else {
        doc.AddElement("Parameters", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "MaxRecs", SessionRowsPerPage());
        ListAllAgentNames();
        ListPersonalDataTypes();
    }
    return 0;
}

void CContactSearch::ReadCriteria() {
    for (int i = 0; i < kCriterionCount; ++i) {
        m_request->GetURLString(kCriteria[i].param, m_text[i], false);
        int exact = 0;
        m_request->GetURLInt(kCriteria[i].exactParam, exact, false);
        m_exact[i] = exact != 0;
    }
    m_request->GetURLInt("CONTACT_PERSONALDATA_TYPE", m_personalDataType, false);
    m_request->GetURLInt("CONTACT_OWNER", m_ownerId, false);
    m_maxLines = ReadMaxLines(false, 0);
}

const char* CContactSearch::BindText(std::string text) {
    m_boundTexts.push_back(std::move(text));
    const char* value = m_boundTexts.back().c_str();
    m_request->m_statement->BindParam(value);
    return value;
}

void CContactSearch::BuildWhere(std::string& out) {
    CODBCQuery& query = *m_request->m_statement;
    out = "Contacts.IsDeleted = 0 ";
    if (m_mergeSourceId > 0) {
        out += " AND ContactID != ?";
        m_boundInts[0] = m_mergeSourceId;
        query.BindParam(m_boundInts[0]);
    }
    if (m_ownerId > 0) {
        out += " AND OwnerID = ?";
        m_boundInts[1] = m_ownerId;
        query.BindParam(m_boundInts[1]);
    }
    for (int i = 0; i < kCriterionCount; ++i) {
        if (m_text[i].empty()) continue;
        const char* op = m_exact[i] ? "=?" : " LIKE ?";
        std::string value = m_text[i];
        if (!m_exact[i]) {
            CORVString pattern(value);
            pattern.EscapeLikePattern();
            value = "%" + pattern.str() + "%";
        }
        if (i == kPersonalData) {
            out +=
                " AND EXISTS (SELECT PersonalDataID FROM PersonalData  WHERE ContactID = "
                "Contacts.ContactID";
            if (m_personalDataType > 0) {
                out += " AND PersonalDataTypeID=?";
                m_boundInts[2] = m_personalDataType;
                query.BindParam(m_boundInts[2]);
            }
        }
        out += kCriteria[i].head;
        out += op;
        if (i == kAddress) {
            out += std::string(" OR StreetAddress2") + op + ")";
            BindText(value);
        }
        out += kCriteria[i].tail;
        BindText(value);
    }
}

void CContactSearch::Search() {
    RequireAccess(kObjectContacts, 0, kAccessView);
    ReadCriteria();
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    std::string where;
    BuildWhere(where);

    int32_t id = 0, noteCount = 0;
    char name[256] = {}, email[256] = {};
    SQLLEN nameLen = 0, emailLen = 0, countLen = 0;
    query.BindCol(id);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindCol(email, sizeof email, &emailLen);
    query.BindCol(noteCount, &countLen);
    CORVString sql;
    sql.Format(kSearchSql, m_maxLines + 1, where.c_str());
    query.Execute(sql.c_str());

    CXMLDocument& doc = PageDoc();
    int rows = 0;
    while (query.Fetch() == 0) {
        if (++rows > m_maxLines) break;
        const bool hasName = nameLen != SQL_NULL_DATA && name[0];
        const bool hasEmail = emailLen != SQL_NULL_DATA && email[0];
        doc.AddElement("Item", nullptr, false, true);
        doc.EnterElement();
        const int item = doc.GetCurrent();
        doc.SetAttribute(item, "ID", id);
        doc.SetAttribute(item, "NoteCount", countLen == SQL_NULL_DATA ? 0 : noteCount);
        doc.SetAttribute(item, "HasName", hasName ? 1 : 0);
        doc.SetAttribute(item, "HasEmail", hasEmail ? 1 : 0);
        doc.AddElement("Name", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), hasName ? name : "[No name defined]", true);
        doc.AddElement("DefaultEmail", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), hasEmail ? email : "[No default email address defined]",
                           true);
        doc.LeaveElement();
    }
    if (rows > m_maxLines) {
        CORVString text;
        text.Format("Maxium search result count reached (%d).", m_maxLines);
        doc.AddElement("More", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "Description", text.c_str());
    }
}

void CContactSearch::Delete() {
    RequireAccess(kObjectContacts, 0, kAccessDelete);
    std::string selection;
    m_request->GetXMLFormString("SelectID", selection, false);
    CORVString list(selection);
    list.ResetListPos();
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    const int32_t agent = SessionAgentID();
    bool refreshed = false;
    int contactId = 0;
    // Every item is a contact id (the results page posts them so).
    while (list.GetNextInt(contactId)) {
        const int32_t contact = contactId;
        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        SQLLEN nowLen = sizeof now;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(now, &nowLen);
        query.BindParam(contact);
        if (query.Execute("UPDATE Contacts SET IsDeleted=1, DeletedBy=?, DeletedTime=? WHERE "
                          "ContactID=?") == 100 ||
            query.GetRowCount() != 1) {
            CORVString text;
            text.Format("Unable to delete contact (%d). The contact does not exist.", contactId);
            ORV_THROW(1793, text, 1, "");
        }
        query.Initialize(1, 0);
        query.BindParam(contact);
        query.Execute("DELETE FROM AgentContacts WHERE ContactID=?");
        if (!refreshed) {
            doc.AddElement("Refresh", nullptr, false, true);
            refreshed = true;
        }

        std::vector<int> tickets;
        int32_t ticket = 0;
        query.Initialize(1, 0);
        query.BindParam(contact);
        query.BindCol(ticket);
        query.Execute("SELECT TicketID FROM TicketContacts WHERE ContactID=?");
        while (query.Fetch() == 0) tickets.push_back(ticket);
        for (int t : tickets) UpdateTicketContactsString(query, t);
    }
}
