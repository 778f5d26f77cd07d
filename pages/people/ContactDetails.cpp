// The contact page: show a contact, the empty form for a new one, and insert, update and merge.
// A new contact is stored as "being created" and made live by the last statement, so a failure
// in between never leaves a half-made contact visible.
#include "pages/people/ContactDetails.h"

#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"
#include "services/ContactFns.h"
#include "services/ContactLock.h"

namespace {

constexpr int kNotFound = 771;
constexpr int kInvalid = 1541;
constexpr int kCommitFailed = 1792;
constexpr int kRowCount = 1793;

constexpr const char* kStoredRowsSql =
    "SELECT PersonalDataID, PersonalDataTypeID, DataValue, Note FROM PersonalData WHERE AgentID = "
    "? AND ContactID = ? ORDER BY PersonalDataTypeID";
constexpr const char* kLinkedTicketsSql =
    "SELECT TicketContacts.TicketID FROM TicketContacts INNER JOIN Tickets ON "
    "TicketContacts.TicketID = Tickets.TicketID WHERE Tickets.IsDeleted = 0 AND ContactID = ?";

// The contact's text fields as the form posts them.
struct FormField {
    const char* name;
    size_t offset;
    int size;
};
#define CONTACT_FIELD(form, member) \
    { form, offsetof(TContacts, member), static_cast<int>(sizeof(TContacts::member)) }
const FormField kFormFields[] = {
    CONTACT_FIELD("FULLNAME", m_Name),
    CONTACT_FIELD("TITLE", m_Title),
    CONTACT_FIELD("COMPANY", m_CompanyName),
    CONTACT_FIELD("WEBSITE", m_WebPageAddress),
    CONTACT_FIELD("ADDRESS1", m_StreetAddress1),
    CONTACT_FIELD("ADDRESS2", m_StreetAddress2),
    CONTACT_FIELD("CITY", m_City),
    CONTACT_FIELD("STATE", m_State),
    CONTACT_FIELD("ZIP", m_ZipCode),
    CONTACT_FIELD("COUNTRY", m_Country),
};
#undef CONTACT_FIELD

CORVString Text(const char* format, const char* value) {
    CORVString text;
    text.Format(format, value);
    return text;
}

CORVString Text(const char* format, int value) {
    CORVString text;
    text.Format(format, value);
    return text;
}

std::string RowField(int n) {
    return "PersonalData" + std::to_string(n);
}

std::vector<TPersonalData> ReadStoredRows(CODBCQuery& query, int contactId) {
    std::vector<TPersonalData> rows;
    TPersonalData row;
    const int32_t agent = 0, contact = contactId;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindParam(contact);
    query.BindCol(row.m_PersonalDataID, &row.m_PersonalDataIDLen);
    query.BindCol(row.m_PersonalDataTypeID, &row.m_PersonalDataTypeIDLen);
    query.BindCol(row.m_DataValue, sizeof row.m_DataValue, &row.m_DataValueLen);
    query.BindCol(row.m_Note, sizeof row.m_Note, &row.m_NoteLen);
    query.Execute(kStoredRowsSql);
    while (query.Fetch() == 0) {
        TPersonalData copy = row;
        if (copy.m_DataValueLen == SQL_NULL_DATA) copy.m_DataValue[0] = '\0';
        if (copy.m_NoteLen == SQL_NULL_DATA) copy.m_Note[0] = '\0';
        copy.m_ContactID = contactId;
        rows.push_back(copy);
        row = TPersonalData();
    }
    return rows;
}

std::vector<int> LinkedTickets(CODBCQuery& query, int contactId) {
    std::vector<int> tickets;
    int32_t ticket = 0;
    const int32_t contact = contactId;
    query.Initialize(1, 0);
    query.BindParam(contact);
    query.BindCol(ticket);
    query.Execute(kLinkedTicketsSql);
    while (query.Fetch() == 0) tickets.push_back(ticket);
    return tickets;
}

void RunWithIds(CODBCQuery& query, const char* sql, std::initializer_list<int> ids) {
    std::vector<int32_t> values(ids.begin(), ids.end());
    query.Initialize(1, 0);
    for (const int32_t& v : values) query.BindParam(v);
    query.Execute(sql);
}

}  // namespace

CContactDetails::CContactDetails(CISAPIData* request) : CXMLDataClass(request) {
    m_contact.m_DateCreatedLen = SQL_NULL_DATA;
    m_contact.m_DeletedTimeLen = SQL_NULL_DATA;
}

int CContactDetails::Run(PageEntry_t& entry) {
    int contactId = 0;
    m_request->GetURLInt("contact", contactId, true);
    char email[256] = {};
    m_request->GetFormBuffer("email", email, sizeof email, true);

    CAgentSession* session = m_request->m_agentSession;
    if (!email[0] && session && session->ContactEmailPending) {
        // The address of a login link is used once.
        std::strncpy(email, session->ContactEmail.c_str(), sizeof email - 1);
        if (m_request->m_sessions) {
            m_request->m_sessions->SetContactEmailPending(session->AgentID, 0);
            m_request->m_sessions->SetContactEmail(session->AgentID, "");
        }
        session->ContactEmailPending = 0;
        session->ContactEmail.clear();
    }

    std::string action;
    if (m_request->IsXMLRequest())
        m_request->GetXMLFormString("Action", action, true);
    else
        m_request->GetFormString("Action", action, true);

    if (action == "merge") {
        Merge();
    } else if (contactId != 0) {
        if (action == "update")
            Update(contactId);
        else
            ShowContact(contactId);
    } else if (email[0]) {
        const int owner = FindContactByEmail(*m_request->m_statement, email);
        if (owner != 0) {
            ShowContact(owner);
        } else {
            m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessChange);
            entry.title = "New Contact";
            ShowNewContact(email);
        }
    } else {
        if (action == "insert")
            Insert();
        else
            m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessChange);
        entry.title = "New Contact";
        ShowNewContact("");
    }
    return 0;
}

void CContactDetails::ShowContact(int contactId) {
    m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessView);
    CODBCQuery& query = *m_request->m_statement;
    m_contact.m_ContactID = contactId;
    if (m_contact.Query(query) != 0)
        ORV_THROW(kNotFound, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
    m_rows.clear();
    m_personalDataMaxID = 0;
    for (const TPersonalData& row : ReadStoredRows(query, contactId)) {
        if (row.m_PersonalDataID == m_contact.m_DefaultEmailAddressID) {
            m_defaultEmail = row;
            continue;
        }
        m_rows[row.m_PersonalDataID] = row;
        if (row.m_PersonalDataID + 1 > m_personalDataMaxID)
            m_personalDataMaxID = row.m_PersonalDataID + 1;
    }
    GenerateXML();
}

void CContactDetails::GenerateXML() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t noteCount = 0;
    const int32_t contact = m_contact.m_ContactID;
    query.Initialize(1, 0);
    query.BindParam(contact);
    query.BindCol(noteCount);
    query.Execute("SELECT COUNT(*) FROM ContactNotes WHERE ContactID=?");
    query.Fetch();

    CORVString created;
    GetDateTimeString(&m_contact.m_DateCreated, m_contact.m_DateCreatedLen, &created, true, true);

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "AccessLevel", m_accessLevel);
    doc.SetAttribute(el, "ID", m_contact.m_ContactID);
    doc.SetAttribute(el, "DateCreated", created.c_str());
    doc.SetAttribute(el, "IsDeleted", m_contact.m_IsDeleted);
    doc.SetAttribute(el, "Owner", m_contact.m_OwnerID);
    doc.SetAttribute(el, "NoteCount", noteCount);
    doc.SetAttribute(el, "PersonalDataMaxID", m_personalDataMaxID);
    const std::pair<const char*, const char*> texts[] = {
        {"Title", m_contact.m_Title},
        {"Name", m_contact.m_Name},
        {"Company", m_contact.m_CompanyName},
        {"StreetAddress1", m_contact.m_StreetAddress1},
        {"StreetAddress2", m_contact.m_StreetAddress2},
        {"City", m_contact.m_City},
        {"State", m_contact.m_State},
        {"Zip", m_contact.m_ZipCode},
        {"Country", m_contact.m_Country},
        {"Website", m_contact.m_WebPageAddress},
        {"DefaultEmailAddress", m_defaultEmail.m_DataValue},
    };
    for (const auto& [name, value] : texts) doc.AddElement(name, value, false, true);
    for (const auto& [id, row] : m_rows) {
        doc.AddElement("PersonalData", nullptr, false, true);
        const int item = doc.GetChild();
        doc.SetAttribute(item, "ID", row.m_PersonalDataID);
        doc.SetAttribute(item, "TypeID", row.m_PersonalDataTypeID);
        doc.SetAttribute(item, "Value", row.m_DataValue);
        doc.SetAttribute(item, "Note", row.m_Note);
    }
    doc.LeaveElement();
    AppendPickers();
}

void CContactDetails::ShowNewContact(const std::string& email) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Contact", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "AccessLevel", m_accessLevel);
    doc.SetAttribute(doc.GetCurrent(), "ID", 0);
    if (!email.empty()) doc.AddElement("DefaultEmailAddress", email, false, true);
    doc.LeaveElement();
    AppendPickers();
}

void CContactDetails::AppendPickers() {
    ListPersonalDataTypes();
    ListAgentNames(kAccessChange, 0);
}

void CContactDetails::ReadForm() {
    for (const FormField& f : kFormFields) {
        char* field = reinterpret_cast<char*>(&m_contact) + f.offset;
        std::memset(field, 0, f.size);
        m_request->GetXMLFormBuffer(f.name, field, f.size - 1, false);
    }
    int owner = 0;
    m_request->GetXMLFormInt("OWNERID", owner, false);
    m_contact.m_OwnerID = owner;
    std::memset(m_defaultEmail.m_DataValue, 0, sizeof m_defaultEmail.m_DataValue);
    m_request->GetXMLFormBuffer("DEFAULTEMAIL", m_defaultEmail.m_DataValue,
                                sizeof m_defaultEmail.m_DataValue - 1, false);
    m_defaultEmail.m_PersonalDataTypeID = 1;
    m_defaultEmail.m_AgentID = 0;
    m_request->GetXMLFormInt("PERSONALDATAMAXID", m_personalDataMaxID, false);

    const CORVString defaultAddress(DefaultAddress());
    if (!defaultAddress.empty()) {
        if (!defaultAddress.IsValidEmailAddress())
            ORV_THROW(kInvalid,
                      Text("The email address specified [%s] is invalid", defaultAddress.c_str()),
                      1, "DefaultEmail");
    } else if (!m_contact.m_Name[0]) {
        ORV_THROW(kInvalid, "The default email address or full name must be specified", 1,
                  "DefaultEmail");
    }

    std::string collection;
    m_request->GetXMLFormString("PERSONALDATAIDCOLLECTION", collection, false);
    CORVString list(collection);
    list.ResetListPos();
    m_rows.clear();
    int n = 0;
    while (list.GetNextInt(n)) {
        int type = 0;
        m_request->GetXMLFormInt(("PERSONALDATATYPE" + std::to_string(n)).c_str(), type, false);
        TPersonalData row;
        m_request->GetXMLFormBuffer(("PERSONALDATA" + std::to_string(n)).c_str(), row.m_DataValue,
                                    sizeof row.m_DataValue - 1, false);
        if (n + 1 > m_seenMaxID) m_seenMaxID = n + 1;
        if (!row.m_DataValue[0]) continue;  // a cleared value: the stored row goes
        if (type == 1 && !CORVString(row.m_DataValue).IsValidEmailAddress())
            ORV_THROW(kInvalid,
                      Text("The email address specified [%s] is invalid", row.m_DataValue), 1,
                      RowField(n).c_str());
        row.m_PersonalDataID = n;
        row.m_ContactID = m_contact.m_ContactID;
        row.m_AgentID = 0;
        row.m_PersonalDataTypeID = type;
        m_rows[n] = row;
    }
}

void CContactDetails::CheckEmailAddresses(int ownerId) {
    const std::string defaultAddress = DefaultAddress();
    for (const auto& [n, row] : m_rows)
        if (defaultAddress == row.m_DataValue)
            ORV_THROW(kInvalid, Text("The email address %s is already in use", row.m_DataValue), 1,
                      RowField(n).c_str());
    for (auto a = m_rows.begin(); a != m_rows.end(); ++a) {
        if (a->second.m_PersonalDataTypeID != 1) continue;
        for (auto b = std::next(a); b != m_rows.end(); ++b)
            if (b->second.m_PersonalDataTypeID == 1 &&
                std::strcmp(a->second.m_DataValue, b->second.m_DataValue) == 0)
                ORV_THROW(kInvalid,
                          Text("The email address %s is already in use", a->second.m_DataValue), 1,
                          RowField(a->first).c_str());
    }
    CODBCQuery& query = *m_request->m_statement;
    const int owner = FindContactByEmail(query, defaultAddress.c_str());
    if (owner != 0 && owner != ownerId)
        ORV_THROW(kInvalid,
                  Text("The email address %s is already in use by another contact",
                       defaultAddress.c_str()),
                  1, "DefaultEmail");
    for (const auto& [n, row] : m_rows) {
        if (row.m_PersonalDataTypeID != 1) continue;
        const int rowOwner = FindContactByEmail(query, row.m_DataValue);
        if (rowOwner != 0 && rowOwner != ownerId)
            ORV_THROW(
                kInvalid,
                Text("The email address %s is already in use by another contact", row.m_DataValue),
                1, RowField(n).c_str());
    }
}

void CContactDetails::WriteAfterFailure(int contactId) {
    // The answer keeps what was posted; a second failure here must not hide the first.
    try {
        m_contact.m_ContactID = contactId;
        m_personalDataMaxID = m_seenMaxID;
        GenerateXML();
    } catch (...) {
    }
}

void CContactDetails::Insert() {
    try {
        m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessChange);
        ReadForm();
        CContactLock lock;
        CheckEmailAddresses(0);
        CODBCQuery& query = *m_request->m_statement;

        GetTimeStamp(&m_contact.m_DateCreated);
        m_contact.m_DateCreatedLen = sizeof m_contact.m_DateCreated;
        m_contact.m_IsDeleted = 2;
        m_contact.m_DeletedTimeLen = SQL_NULL_DATA;
        m_contact.m_DeletedBy = 0;
        m_contact.m_DefaultEmailAddressID = 0;
        m_contact.Insert(query);
        const int contactId = m_contact.m_ContactID;

        m_defaultEmail.m_ContactID = contactId;
        m_defaultEmail.Insert(query);

        std::map<int, TPersonalData> saved;
        for (auto& [n, row] : m_rows) {
            row.m_ContactID = contactId;
            row.m_Note[0] = '\0';
            row.Insert(query);
            saved[row.m_PersonalDataID] = row;
            if (row.m_PersonalDataID + 1 > m_personalDataMaxID)
                m_personalDataMaxID = row.m_PersonalDataID + 1;
        }
        m_rows.swap(saved);

        if (SetContactDefaultEmail(query, contactId, m_defaultEmail.m_PersonalDataID) != 1)
            ORV_THROW(kCommitFailed, Text("Unable to commit contact %d", contactId), 1, "");
        m_contact.m_IsDeleted = 0;
        m_contact.m_DefaultEmailAddressID = m_defaultEmail.m_PersonalDataID;
        lock.Release();
        WriteNewContact();
    } catch (...) {
        WriteAfterFailure(0);
        throw;
    }
}

void CContactDetails::Update(int contactId) {
    try {
        m_contact.m_ContactID = contactId;
        m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessChange);
        ReadForm();
        CContactLock lock;
        CheckEmailAddresses(contactId);
        CODBCQuery& query = *m_request->m_statement;

        int32_t defaultId = 0;
        {
            const int32_t contact = contactId;
            query.Initialize(1, 0);
            query.BindParam(contact);
            query.BindCol(defaultId);
            query.Execute("SELECT DefaultEmailAddressID FROM Contacts WHERE ContactID = ?");
            if (query.Fetch() != 0)
                ORV_THROW(kNotFound, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
        }

        // One transaction: a failure part-way leaves the contact as it was.
        CDbTransaction transaction(query);
        m_contact.m_IsDeleted = 0;
        m_contact.m_DeletedTimeLen = SQL_NULL_DATA;
        m_contact.m_DeletedBy = 0;
        m_contact.m_DefaultEmailAddressID = defaultId;
        if (m_contact.Update(query) != 1)
            ORV_THROW(kRowCount, Text("Invalid ContactID %d\n", contactId), 1, "");

        m_defaultEmail.m_PersonalDataID = defaultId;
        m_defaultEmail.m_ContactID = contactId;
        if (m_defaultEmail.Update(query) != 1)
            ORV_THROW(kRowCount, Text("Unable to update default email address %d\n", defaultId), 1,
                      "");

        std::set<int> storedIds;
        for (TPersonalData& stored : ReadStoredRows(query, contactId)) {
            if (stored.m_PersonalDataID == defaultId) continue;
            storedIds.insert(stored.m_PersonalDataID);
            if (m_rows.count(stored.m_PersonalDataID)) continue;
            if (stored.Delete(query) != 1)
                ORV_THROW(
                    kRowCount,
                    Text("Unable to delete personal data record: %d\n", stored.m_PersonalDataID), 1,
                    "");
        }

        const int postedMaxId = m_personalDataMaxID;
        std::map<int, TPersonalData> saved;
        for (auto& [n, row] : m_rows) {
            row.m_ContactID = contactId;
            if (n < postedMaxId && storedIds.count(n)) {
                if (row.Update(query) != 1)
                    ORV_THROW(kRowCount, Text("Unable to update personal data record: %d\n", n), 1,
                              "");
            } else {
                row.Insert(query);
            }
            saved[row.m_PersonalDataID] = row;
            if (row.m_PersonalDataID + 1 > m_personalDataMaxID)
                m_personalDataMaxID = row.m_PersonalDataID + 1;
        }
        m_rows.swap(saved);

        for (int ticket : LinkedTickets(query, contactId))
            UpdateTicketContactsString(query, ticket);
        transaction.Commit();
        lock.Release();

        // The creation date is not posted: show the stored one.
        TContacts stored;
        stored.m_ContactID = contactId;
        if (stored.Query(query) == 0) {
            m_contact.m_DateCreated = stored.m_DateCreated;
            m_contact.m_DateCreatedLen = stored.m_DateCreatedLen;
        }
    } catch (...) {
        WriteAfterFailure(contactId);
        throw;
    }
    GenerateXML();
    WriteNewContact();
}

void CContactDetails::WriteNewContact() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("NewContact", nullptr, false, true);
    const int el = doc.GetChild();
    doc.SetAttribute(el, "ID", m_contact.m_ContactID);
    doc.SetAttribute(el, "Name", m_contact.m_Name);
    doc.SetAttribute(el, "DefaultEmailAddress", m_defaultEmail.m_DataValue);
}

void CContactDetails::Merge() {
    RequireAccess(kObjectContacts, 0, kAccessChange);
    std::string ids;
    m_request->GetFormString("SELECTID", ids, true);
    CORVString list(ids);
    list.ResetListPos();
    int source = 0, destination = 0;
    if (!list.GetNextInt(source))
        ORV_THROW(kNotFound, "A Source ContactID must be specified", 1, "");
    if (!list.GetNextInt(destination))
        ORV_THROW(kNotFound, "A Destination ContactID must be specified", 1, "");
    if (source == destination)
        ORV_THROW(kNotFound, "A contact cannot be merged into itself", 1, "");

    CODBCQuery& query = *m_request->m_statement;
    // Both must exist: links moved to a missing contact would be lost.
    for (int id : {source, destination}) {
        TContacts check;
        check.m_ContactID = id;
        if (check.Query(query) != 0)
            ORV_THROW(kNotFound, Text("Error - Invalid ContactID %d\n", id), 1, "");
    }

    {
        CDbTransaction transaction(query);
        const std::vector<int> tickets = LinkedTickets(query, source);
        RunWithIds(
            query,
            "UPDATE TicketContacts SET ContactID = ? WHERE ContactID = ? AND TicketID NOT IN "
            "(SELECT TicketID FROM TicketContacts WHERE ContactID = ?)",
            {destination, source, destination});
        RunWithIds(query, "DELETE FROM TicketContacts WHERE ContactID = ? ", {source});
        RunWithIds(
            query,
            "UPDATE OutboundMessageContacts SET ContactID = ? WHERE ContactID = ? AND "
            "OutboundMessageID NOT IN (SELECT OutboundMessageID FROM OutboundMessageContacts "
            "WHERE ContactID = ?)",
            {destination, source, destination});
        RunWithIds(query, "DELETE FROM OutboundMessageContacts WHERE ContactID = ? ", {source});
        for (int ticket : tickets) UpdateTicketContactsString(query, ticket);
        RunWithIds(query,
                   "Update PersonalData SET ContactID = ? WHERE ContactID = ? AND "
                   "PersonalDataTypeID = ?",
                   {destination, source, 1});

        const int32_t agent = SessionAgentID(), src = source;
        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        SQLLEN nowLen = sizeof now;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(now, &nowLen);
        query.BindParam(src);
        query.Execute(
            "Update Contacts SET IsDeleted=1,DeletedBy=?,DeletedTime=? WHERE ContactID = ?");
        transaction.Commit();
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("MERGE", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "SOURCE", source);
    doc.SetAttribute(doc.GetChild(), "DESTINATION", destination);
    ShowContact(destination);
}
