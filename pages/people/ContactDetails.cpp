// The contact page: show a contact, the empty form for a new one, and insert, update and merge.
// A new contact is stored as "being created" and made live by the last statement, so a failure
// in between never leaves a half-made contact visible.
#include "pages/people/ContactDetails.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/ContactFns.h"
#include "domain/ContactLock.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/people/ContactDetails.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int32_t kEmailType = 1;

CORVString Text(const char* format, const char* value) {
    CORVString text;
    text.Format(format, value);
    return text;
}

CORVString Text(const char* format, const std::string& value) {
    return Text(format, value.c_str());
}

CORVString Text(const char* format, int value) {
    CORVString text;
    text.Format(format, value);
    return text;
}

std::string RowField(int n) {
    return "PersonalData" + std::to_string(n);
}

void InsertRow(CODBCConn& db, int contactId, PersonalDataItem& row) {
    kInsertRow.Run(db, contactId, row.typeId, row.value, row.note);
    row.id = LastInsertId(db);
}

}  // namespace

int CContactDetails::Run(PageEntry_t& entry) {
    int contactId = 0;
    m_request->GetURLInt("contact", contactId, true);
    std::string email = kAddressForm.Read(*m_request).email;

    CAgentSession* session = m_request->m_agentSession;
    if (email.empty() && session && session->ContactEmailPending) {
        // The address of a login link is used once.
        email = session->ContactEmail.substr(0, 255);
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
    } else if (!email.empty()) {
        const int owner = FindContactByEmail(Db().StatementQuery(), email.c_str());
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
    const std::optional<ContactRecord> stored = kContact.One(Db(), contactId);
    if (!stored) ORV_THROW(kErrInvalid, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
    m_contact = *stored;
    m_contact.id = contactId;
    m_rows.clear();
    m_personalDataMaxID = 0;
    for (const PersonalDataItem& row : kStoredRows.All(Db(), 0, contactId)) {
        if (row.id == m_contact.defaultEmailId) {
            m_defaultEmail = row;
            continue;
        }
        m_rows[row.id] = row;
        if (row.id + 1 > m_personalDataMaxID) m_personalDataMaxID = row.id + 1;
    }
    GenerateXML();
}

void CContactDetails::GenerateXML() {
    const int32_t noteCount = kNoteCount.One(Db(), m_contact.id).value_or(0);
    CORVString created;
    GetDateTimeString(m_contact.created, &created, true, true);

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "Contact");
        element.Attr("AccessLevel", m_accessLevel)
            .Attr("ID", m_contact.id)
            .Attr("DateCreated", created.c_str())
            .Attr("IsDeleted", m_contact.isDeleted)
            .Attr("Owner", m_contact.ownerId)
            .Attr("NoteCount", noteCount)
            .Attr("PersonalDataMaxID", m_personalDataMaxID);
        const std::pair<const char*, const std::string*> texts[] = {
            {"Title", &m_contact.title},
            {"Name", &m_contact.name},
            {"Company", &m_contact.company},
            {"StreetAddress1", &m_contact.street1},
            {"StreetAddress2", &m_contact.street2},
            {"City", &m_contact.city},
            {"State", &m_contact.state},
            {"Zip", &m_contact.zip},
            {"Country", &m_contact.country},
            {"Website", &m_contact.website},
            {"DefaultEmailAddress", &m_defaultEmail.value},
        };
        for (const auto& [name, value] : texts) doc.AddElement(name, *value, false, true);
        for (const auto& [id, row] : m_rows) CXMLChild(doc, "PersonalData").Attrs(row);
    }
    AppendPickers();
}

void CContactDetails::ShowNewContact(const std::string& email) {
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope element(doc, "Contact");
        element.Attr("AccessLevel", m_accessLevel).Attr("ID", 0);
        if (!email.empty()) doc.AddElement("DefaultEmailAddress", email, false, true);
    }
    AppendPickers();
}

void CContactDetails::AppendPickers() {
    ListPersonalDataTypes();
    ListAgentNames(kAccessChange, 0);
}

void CContactDetails::ReadForm() {
    kContactFields.ReadInto(*m_request, m_contact);
    const FormTail tail = kFormTail.Read(*m_request);
    m_defaultEmail.value = tail.defaultEmail;
    m_defaultEmail.typeId = kEmailType;
    m_personalDataMaxID = tail.maxId;

    const CORVString defaultAddress(DefaultAddress().c_str());
    if (!defaultAddress.empty()) {
        if (!defaultAddress.IsValidEmailAddress())
            ORV_THROW(kErrRequiredValue,
                      Text("The email address specified [%s] is invalid", defaultAddress.c_str()),
                      1, "DefaultEmail");
    } else if (m_contact.name.empty()) {
        ORV_THROW(kErrRequiredValue, "The default email address or full name must be specified", 1,
                  "DefaultEmail");
    }

    m_rows.clear();
    for (int n : kRowList.Read(*m_request).numbers) {
        const PostedRow posted = kPostedRow.Read(*m_request, n);
        if (n + 1 > m_seenMaxID) m_seenMaxID = n + 1;
        if (posted.value.empty()) continue;  // a cleared value: the stored row goes
        if (posted.type == kEmailType && !CORVString(posted.value.c_str()).IsValidEmailAddress())
            ORV_THROW(kErrRequiredValue,
                      Text("The email address specified [%s] is invalid", posted.value), 1,
                      RowField(n).c_str());
        m_rows[n] = PersonalDataItem{n, posted.type, posted.value, ""};
    }
}

void CContactDetails::CheckEmailAddresses(int ownerId) {
    const std::string defaultAddress = DefaultAddress();
    for (const auto& [n, row] : m_rows)
        if (defaultAddress == row.value)
            ORV_THROW(kErrRequiredValue, Text("The email address %s is already in use", row.value),
                      1, RowField(n).c_str());
    for (auto a = m_rows.begin(); a != m_rows.end(); ++a) {
        if (a->second.typeId != kEmailType) continue;
        for (auto b = std::next(a); b != m_rows.end(); ++b)
            if (b->second.typeId == kEmailType && a->second.value == b->second.value)
                ORV_THROW(kErrRequiredValue,
                          Text("The email address %s is already in use", a->second.value), 1,
                          RowField(a->first).c_str());
    }
    CODBCQuery& query = Db().StatementQuery();
    const int owner = FindContactByEmail(query, defaultAddress.c_str());
    if (owner != 0 && owner != ownerId)
        ORV_THROW(kErrRequiredValue,
                  Text("The email address %s is already in use by another contact", defaultAddress),
                  1, "DefaultEmail");
    for (const auto& [n, row] : m_rows) {
        if (row.typeId != kEmailType) continue;
        const int rowOwner = FindContactByEmail(query, row.value.c_str());
        if (rowOwner != 0 && rowOwner != ownerId)
            ORV_THROW(kErrRequiredValue,
                      Text("The email address %s is already in use by another contact", row.value),
                      1, RowField(n).c_str());
    }
}

void CContactDetails::WriteAfterFailure(int contactId) {
    // The answer keeps what was posted; a second failure here must not hide the first.
    try {
        m_contact.id = contactId;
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

        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        m_contact.created = now;
        m_contact.isDeleted = 2;
        m_contact.defaultEmailId = 0;
        const ContactRecord& c = m_contact;
        kInsertContact.Run(Db(), c.name, c.company, c.title, c.website, c.street1, c.street2,
                           c.city, c.state, c.zip, c.country, c.created, c.isDeleted, std::nullopt,
                           0, c.ownerId, 0);
        const int contactId = LastInsertId(Db());
        m_contact.id = contactId;

        InsertRow(Db(), contactId, m_defaultEmail);
        std::map<int, PersonalDataItem> saved;
        for (auto& [n, row] : m_rows) {
            row.note.clear();
            InsertRow(Db(), contactId, row);
            saved[row.id] = row;
            if (row.id + 1 > m_personalDataMaxID) m_personalDataMaxID = row.id + 1;
        }
        m_rows.swap(saved);

        if (SetContactDefaultEmail(Db().StatementQuery(), contactId, m_defaultEmail.id) != 1)
            ORV_THROW(kErrContact, Text("Unable to commit contact %d", contactId), 1, "");
        m_contact.isDeleted = 0;
        m_contact.defaultEmailId = m_defaultEmail.id;
        lock.Release();
        WriteNewContact();
    } catch (...) {
        WriteAfterFailure(0);
        throw;
    }
}

void CContactDetails::Update(int contactId) {
    try {
        m_contact.id = contactId;
        m_accessLevel = RequireAccess(kObjectContacts, 0, kAccessChange);
        ReadForm();
        CContactLock lock;
        CheckEmailAddresses(contactId);

        const std::optional<int32_t> storedDefault = kDefaultEmailId.One(Db(), contactId);
        if (!storedDefault)
            ORV_THROW(kErrInvalid, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
        const int32_t defaultId = *storedDefault;

        // One transaction: a failure part-way leaves the contact as it was.
        CDbTransaction transaction(Db());
        m_contact.isDeleted = 0;
        m_contact.defaultEmailId = defaultId;
        const ContactRecord& c = m_contact;
        if (kUpdateContact.Run(Db(), c.name, c.company, c.title, c.website, c.street1, c.street2,
                               c.city, c.state, c.zip, c.country, c.ownerId, defaultId,
                               contactId) != 1)
            ORV_THROW(kErrRowCount, Text("Invalid ContactID %d\n", contactId), 1, "");

        m_defaultEmail.id = defaultId;
        if (kUpdateRow.Run(Db(), contactId, m_defaultEmail.typeId, m_defaultEmail.value,
                           m_defaultEmail.note, defaultId) != 1)
            ORV_THROW(kErrRowCount, Text("Unable to update default email address %d\n", defaultId),
                      1, "");

        std::set<int> storedIds;
        for (const PersonalDataItem& stored : kStoredRows.All(Db(), 0, contactId)) {
            if (stored.id == defaultId) continue;
            storedIds.insert(stored.id);
            if (m_rows.count(stored.id)) continue;
            if (kDeleteRow.Run(Db(), stored.id) != 1)
                ORV_THROW(kErrRowCount,
                          Text("Unable to delete personal data record: %d\n", stored.id), 1, "");
        }

        const int postedMaxId = m_personalDataMaxID;
        std::map<int, PersonalDataItem> saved;
        for (auto& [n, row] : m_rows) {
            if (n < postedMaxId && storedIds.count(n)) {
                if (kUpdateRow.Run(Db(), contactId, row.typeId, row.value, row.note, n) != 1)
                    ORV_THROW(kErrRowCount, Text("Unable to update personal data record: %d\n", n),
                              1, "");
            } else {
                InsertRow(Db(), contactId, row);
            }
            saved[row.id] = row;
            if (row.id + 1 > m_personalDataMaxID) m_personalDataMaxID = row.id + 1;
        }
        m_rows.swap(saved);

        for (int32_t ticket : kLinkedTickets.All(Db(), contactId))
            UpdateTicketContactsString(Db().StatementQuery(), ticket);
        transaction.Commit();
        lock.Release();

        // The creation date is not posted: show the stored one.
        if (const std::optional<ContactRecord> stored = kContact.One(Db(), contactId))
            m_contact.created = stored->created;
    } catch (...) {
        WriteAfterFailure(contactId);
        throw;
    }
    GenerateXML();
    WriteNewContact();
}

void CContactDetails::WriteNewContact() {
    CXMLChild(PageDoc(), "NewContact")
        .Attr("ID", m_contact.id)
        .Attr("Name", m_contact.name)
        .Attr("DefaultEmailAddress", m_defaultEmail.value);
}

void CContactDetails::Merge() {
    RequireAccess(kObjectContacts, 0, kAccessChange);
    std::string list;
    m_request->GetFormString("SELECTID", list, true);
    const std::vector<int> ids = ParseFormIdList(list, "SELECTID");
    if (ids.empty()) ORV_THROW(kErrInvalid, "A Source ContactID must be specified", 1, "");
    if (ids.size() < 2) ORV_THROW(kErrInvalid, "A Destination ContactID must be specified", 1, "");
    const int source = ids[0], destination = ids[1];
    if (source == destination)
        ORV_THROW(kErrInvalid, "A contact cannot be merged into itself", 1, "");

    // Both must exist: links moved to a missing contact would be lost.
    for (int id : {source, destination})
        if (!kContact.One(Db(), id))
            ORV_THROW(kErrInvalid, Text("Error - Invalid ContactID %d\n", id), 1, "");

    {
        CDbTransaction transaction(Db());
        const std::vector<int32_t> tickets = kLinkedTickets.All(Db(), source);
        kMoveTicketLinks.Run(Db(), destination, source, destination);
        kDropTicketLinks.Run(Db(), source);
        kMoveMessageLinks.Run(Db(), destination, source, destination);
        kDropMessageLinks.Run(Db(), source);
        for (int32_t ticket : tickets) UpdateTicketContactsString(Db().StatementQuery(), ticket);
        kMoveAddresses.Run(Db(), destination, source, kEmailType);
        TIMESTAMP_STRUCT now{};
        GetTimeStamp(&now);
        kRetire.Run(Db(), SessionAgentID(), now, source);
        transaction.Commit();
    }

    CXMLChild(PageDoc(), "MERGE").Attr("SOURCE", source).Attr("DESTINATION", destination);
    ShowContact(destination);
}
