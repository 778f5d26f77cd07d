// The contact: a new one is stored as "being created" and made live by the last statement, so a
// half-made contact is never visible; each change runs in one transaction.
#include "domain/Contact.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Access.h"
#include "domain/Actor.h"
#include "domain/Contact.sql.h"
#include "domain/ContactFns.h"
#include "domain/ContactLock.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {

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

[[noreturn]] void AddressInUse(const std::string& address, const std::string& field) {
    ORV_THROW(kErrRequiredValue, Text("The email address %s is already in use", address), 1,
              field.c_str());
}

[[noreturn]] void AddressOfAnother(const std::string& address, const std::string& field) {
    ORV_THROW(kErrRequiredValue,
              Text("The email address %s is already in use by another contact", address), 1,
              field.c_str());
}

void RequireValidAddress(const std::string& address, const std::string& field) {
    if (!CORVString(address.c_str()).IsValidEmailAddress())
        ORV_THROW(kErrRequiredValue, Text("The email address specified [%s] is invalid", address),
                  1, field.c_str());
}

TIMESTAMP_STRUCT Now() {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    return now;
}

}  // namespace

namespace domain {

CContact::CContact(CActor& actor, int contactId) : m_actor(actor), m_id(contactId) {}

unsigned char CContact::Level(const CActor& actor) {
    return actor.Level(kObjectContacts, 0);
}

unsigned char CContact::Require(const CActor& actor, unsigned char requiredLevel) {
    return actor.Require(kObjectContacts, 0, requiredLevel);
}

CODBCConn& CContact::Db() const {
    return m_actor.Db();
}

void CContact::Invalid(int contactId) const {
    ORV_THROW(kErrInvalid, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
}

unsigned char CContact::Query() {
    const unsigned char level = Require(m_actor, kAccessView);
    std::optional<ContactRow> stored = kRow.One(Db(), m_id);
    if (!stored) Invalid(m_id);
    m_row = std::move(*stored);
    m_defaultEmail = PersonalDataRow();
    m_data.clear();
    m_dataMaxId = 0;
    for (const PersonalDataRow& row : kStoredData.All(Db(), m_id)) {
        if (row.id == m_row.defaultEmailId) {
            m_defaultEmail = row;
            continue;
        }
        m_data[row.id] = row;
        if (row.id + 1 > m_dataMaxId) m_dataMaxId = row.id + 1;
    }
    return level;
}

int CContact::NoteCount() const {
    return kNoteCount.One(Db(), m_id).value_or(0);
}

void CContact::SetDefaultAddress(const std::string& address) {
    m_defaultEmail.value = address;
    m_defaultEmail.typeId = kPersonalDataEmail;
}

void CContact::CheckNameOrAddress() const {
    if (!m_defaultEmail.value.empty())
        RequireValidAddress(m_defaultEmail.value, "DefaultEmail");
    else if (m_row.name.empty())
        ORV_THROW(kErrRequiredValue, "The default email address or full name must be specified", 1,
                  "DefaultEmail");
}

void CContact::AddRow(int n, int32_t typeId, const std::string& value) {
    if (value.empty()) return;
    if (typeId == kPersonalDataEmail) RequireValidAddress(value, RowField(n));
    m_data[n] = PersonalDataRow{n, typeId, value, ""};
}

void CContact::CheckAddresses() const {
    const std::string& defaultAddress = m_defaultEmail.value;
    for (const auto& [n, row] : m_data)
        if (defaultAddress == row.value) AddressInUse(row.value, RowField(n));
    for (auto a = m_data.begin(); a != m_data.end(); ++a) {
        if (a->second.typeId != kPersonalDataEmail) continue;
        for (auto b = std::next(a); b != m_data.end(); ++b)
            if (b->second.typeId == kPersonalDataEmail && a->second.value == b->second.value)
                AddressInUse(a->second.value, RowField(a->first));
    }
    const int owner = FindContactByEmail(Db(), defaultAddress.c_str());
    if (owner != 0 && owner != m_id) AddressOfAnother(defaultAddress, "DefaultEmail");
    for (const auto& [n, row] : m_data) {
        if (row.typeId != kPersonalDataEmail) continue;
        const int rowOwner = FindContactByEmail(Db(), row.value.c_str());
        if (rowOwner != 0 && rowOwner != m_id) AddressOfAnother(row.value, RowField(n));
    }
}

void CContact::InsertData(PersonalDataRow& row) {
    kInsertData.Run(Db(), m_id, row.typeId, row.value, row.note);
    row.id = LastInsertId(Db());
}

void CContact::UpdateTicketTexts(const std::vector<int32_t>& tickets) {
    for (int32_t ticket : tickets) UpdateTicketContactsString(Db(), ticket);
}

int CContact::Insert() {
    m_id = 0;
    try {
        InsertLocked();
    } catch (...) {
        m_id = 0;  // not created: its rows are undone with the transaction
        throw;
    }
    return m_id;
}

void CContact::InsertLocked() {
    Require(m_actor, kAccessChange);
    CContactLock lock;
    CheckAddresses();
    // Committed while the contact lock is held, so that the next check sees the addresses.
    CDbTransaction transaction(Db());

    m_row.created = Now();
    m_row.isDeleted = kContactBeingCreated;
    m_row.defaultEmailId = 0;
    const ContactRow& c = m_row;
    kInsert.Run(Db(), c.name, c.company, c.title, c.website, c.street1, c.street2, c.city, c.state,
                c.zip, c.country, c.created, c.isDeleted, std::nullopt, 0, c.ownerId, 0);
    m_id = LastInsertId(Db());

    InsertData(m_defaultEmail);
    std::map<int, PersonalDataRow> saved;
    for (auto& [n, row] : m_data) {
        row.note.clear();
        InsertData(row);
        saved[row.id] = row;
        if (row.id + 1 > m_dataMaxId) m_dataMaxId = row.id + 1;
    }
    m_data.swap(saved);

    if (SetContactDefaultEmail(Db(), m_id, m_defaultEmail.id) != 1)
        ORV_THROW(kErrContact, Text("Unable to commit contact %d", m_id), 1, "");
    transaction.Commit();
    m_row.isDeleted = kContactLive;
    m_row.defaultEmailId = m_defaultEmail.id;
}

void CContact::Update() {
    Require(m_actor, kAccessChange);
    CContactLock lock;
    CheckAddresses();

    const std::optional<int32_t> storedDefault = kDefaultEmailId.One(Db(), m_id);
    if (!storedDefault) Invalid(m_id);
    const int32_t defaultId = *storedDefault;

    // One transaction: a failure part-way leaves the contact as it was.
    CDbTransaction transaction(Db());
    m_row.isDeleted = kContactLive;
    m_row.defaultEmailId = defaultId;
    const ContactRow& c = m_row;
    if (kUpdate.Run(Db(), c.name, c.company, c.title, c.website, c.street1, c.street2, c.city,
                    c.state, c.zip, c.country, c.ownerId, defaultId, m_id) != 1)
        ORV_THROW(kErrRowCount, Text("Invalid ContactID %d\n", m_id), 1, "");

    m_defaultEmail.id = defaultId;
    if (kUpdateData.Run(Db(), m_id, m_defaultEmail.typeId, m_defaultEmail.value,
                        m_defaultEmail.note, defaultId) != 1)
        ORV_THROW(kErrRowCount, Text("Unable to update default email address %d\n", defaultId), 1,
                  "");

    std::set<int> storedIds;
    for (const PersonalDataRow& stored : kStoredData.All(Db(), m_id)) {
        if (stored.id == defaultId) continue;
        storedIds.insert(stored.id);
        if (m_data.count(stored.id)) continue;
        if (kDeleteData.Run(Db(), stored.id) != 1)
            ORV_THROW(kErrRowCount, Text("Unable to delete personal data record: %d\n", stored.id),
                      1, "");
    }

    // A number below the one the form was given out with names a stored row; above, a new one.
    const int givenMaxId = m_dataMaxId;
    std::map<int, PersonalDataRow> saved;
    for (auto& [n, row] : m_data) {
        if (n < givenMaxId && storedIds.count(n)) {
            if (kUpdateData.Run(Db(), m_id, row.typeId, row.value, row.note, n) != 1)
                ORV_THROW(kErrRowCount, Text("Unable to update personal data record: %d\n", n), 1,
                          "");
        } else {
            InsertData(row);
        }
        saved[row.id] = row;
        if (row.id + 1 > m_dataMaxId) m_dataMaxId = row.id + 1;
    }
    m_data.swap(saved);

    UpdateTicketTexts(kLiveTickets.All(Db(), m_id));
    transaction.Commit();
    lock.Release();

    // The creation date is not given: the stored one stands.
    if (const std::optional<ContactRow> stored = kRow.One(Db(), m_id))
        m_row.created = stored->created;
}

void CContact::MergeInto(int destinationId) {
    Require(m_actor, kAccessChange);
    if (m_id == destinationId)
        ORV_THROW(kErrInvalid, "A contact cannot be merged into itself", 1, "");
    // Both must exist: links moved to a missing contact would be lost.
    for (int id : {m_id, destinationId})
        if (!kRow.One(Db(), id)) Invalid(id);

    CDbTransaction transaction(Db());
    const std::vector<int32_t> tickets = kLiveTickets.All(Db(), m_id);
    kMoveTicketLinks.Run(Db(), destinationId, m_id, destinationId);
    kDropTicketLinks.Run(Db(), m_id);
    kMoveMessageLinks.Run(Db(), destinationId, m_id, destinationId);
    kDropMessageLinks.Run(Db(), m_id);
    UpdateTicketTexts(tickets);
    kMoveAddresses.Run(Db(), destinationId, m_id, kPersonalDataEmail);
    kTrash.Run(Db(), m_actor.AgentId(), Now(), m_id);
    transaction.Commit();
}

void CContact::Delete() {
    Require(m_actor, kAccessDelete);
    CDbTransaction transaction(Db());
    if (kTrash.Run(Db(), m_actor.AgentId(), Now(), m_id) != 1)
        ORV_THROW(kErrRowCount,
                  Text("Unable to delete contact (%d). The contact does not exist.", m_id), 1, "");
    kLeaveAgentLists.Run(Db(), m_id);
    UpdateTicketTexts(kAllTickets.All(Db(), m_id));
    transaction.Commit();
}

bool CContact::Restore() {
    Require(m_actor, kAccessDelete);
    CDbTransaction transaction(Db());
    const bool restored = kRestore.Run(Db(), m_id) == 1;
    if (restored) {
        kLeaveAgentLists.Run(Db(), m_id);
        UpdateTicketTexts(kAllTickets.All(Db(), m_id));
    }
    transaction.Commit();
    return restored;
}

}  // namespace domain
