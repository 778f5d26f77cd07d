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
#include "domain/PersonalDataFns.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

namespace {

// The type of the value picks the overload, so the format must hold the one matching placeholder:
// %s for the two string forms, %d for the int form.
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

// The number is the row's key in m_data, so row 7 gives "PersonalData7"; the name goes along with
// an error to say which field caused it.
std::string RowField(int n) {
    return "PersonalData" + std::to_string(n);
}

// For an address repeated within the same contact; AddressOfAnother is for one that a different
// contact already holds.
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

CContact::CContact(CActor& actor, int contactId) : m_actor(actor), m_id(contactId) {}

// The right is asked for with id 0 instead of a contact's id, so one answer covers whichever
// contact is being worked on.
unsigned char CContact::Level(const CActor& actor) {
    return actor.Level(kObjectContacts, 0);
}

unsigned char CContact::Require(const CActor& actor, unsigned char requiredLevel) {
    return actor.Require(kObjectContacts, 0, requiredLevel);
}

CODBCConn& CContact::Db() const {
    return m_actor.Db();
}

// Throws in every case, which is why callers read their optional right after the call without
// testing it again.
void CContact::Invalid(int contactId) const {
    ORV_THROW(kErrInvalid, Text("Error - Invalid ContactID %d\n", contactId), 1, "");
}

// The default address is held apart in m_defaultEmail and the other rows are keyed by their stored
// id. m_dataMaxId becomes one past the highest of those: with default row 12 and others 15 and 18
// it is 19, and with no others it stays 0.
unsigned char CContact::Query() {
    const unsigned char level = Require(m_actor, kAccessView);
    std::optional<ContactsRow> stored = ContactsRow::ById(Db(), m_id);
    if (!stored) Invalid(m_id);
    m_row = std::move(*stored);
    // Cleared first, so that a second Query on the same object keeps nothing of the earlier load.
    m_defaultEmail = PersonalDataRow();
    m_data.clear();
    m_dataMaxId = 0;
    for (const PersonalDataRow& row : kStoredData.All(Db(), m_id)) {
        if (row.PersonalDataID == m_row.DefaultEmailAddressID) {
            m_defaultEmail = row;
            continue;
        }
        m_data[row.PersonalDataID] = row;
        if (row.PersonalDataID + 1 > m_dataMaxId) m_dataMaxId = row.PersonalDataID + 1;
    }
    return level;
}

int CContact::NoteCount() const {
    return kNoteCount.One(Db(), m_id).value_or(0);
}

// Leaves the row's id alone: Insert gives it a new one and Update overwrites it with the stored
// one.
void CContact::SetDefaultAddress(const std::string& address) {
    m_defaultEmail.DataValue = address;
    m_defaultEmail.PersonalDataTypeID = kPersonalDataEmail;
}

// A name is enough only when there is no address; an address that is given must be valid even
// beside a name. Insert and Update do not call this, so it has to run before them for the rule to
// hold.
void CContact::CheckNameOrAddress() const {
    if (!m_defaultEmail.DataValue.empty())
        RequireValidAddress(m_defaultEmail.DataValue, "DefaultEmail");
    else if (m_row.Name.empty())
        ORV_THROW(kErrRequiredValue, "The default email address or full name must be specified", 1,
                  "DefaultEmail");
}

// An empty value adds nothing. If m_data holds no row under that id, Update then deletes the
// stored one. A second call with the same number replaces the first.
void CContact::AddRow(int n, int32_t typeId, const std::string& value) {
    if (value.empty()) return;
    if (typeId == kPersonalDataEmail) RequireValidAddress(value, RowField(n));
    m_data[n] = PersonalDataItem(n, typeId, value);
}

// Compares the contact's own addresses with each other before asking the database about other
// owners. Insert and Update both call it with the contact lock held, so the answer still stands
// when they write.
void CContact::CheckAddresses() const {
    const std::string& defaultAddress = m_defaultEmail.DataValue;
    for (const auto& [n, row] : m_data)
        if (defaultAddress == row.DataValue) AddressInUse(row.DataValue, RowField(n));
    // Each address is compared only with those after it, and the error names the earlier one: if
    // rows 3 and 8 are equal, PersonalData3 is reported.
    for (auto a = m_data.begin(); a != m_data.end(); ++a) {
        if (a->second.PersonalDataTypeID != kPersonalDataEmail) continue;
        for (auto b = std::next(a); b != m_data.end(); ++b)
            if (b->second.PersonalDataTypeID == kPersonalDataEmail &&
                a->second.DataValue == b->second.DataValue)
                AddressInUse(a->second.DataValue, RowField(a->first));
    }
    // Zero means nobody has the address, and the contact's own id is accepted so that an update
    // can keep what it has. During Insert m_id is 0, so whichever owner is found counts as another
    // contact.
    const int owner = FindContactByEmail(Db(), defaultAddress.c_str());
    if (owner != 0 && owner != m_id) AddressOfAnother(defaultAddress, "DefaultEmail");
    for (const auto& [n, row] : m_data) {
        if (row.PersonalDataTypeID != kPersonalDataEmail) continue;
        const int rowOwner = FindContactByEmail(Db(), row.DataValue.c_str());
        if (rowOwner != 0 && rowOwner != m_id) AddressOfAnother(row.DataValue, RowField(n));
    }
}

// The new id is written back into the caller's row, which Insert and Update then use as its key.
void CContact::InsertData(PersonalDataRow& row) {
    TakeData(row);
    row.PersonalDataID = PersonalDataRow::Insert(Db(), row);
}

void CContact::TakeData(PersonalDataRow& row) const {
    row.ContactID = m_id;
    row.AgentID = 0;
}

void CContact::UpdateTicketTexts(const std::vector<int32_t>& tickets) {
    for (int32_t ticket : tickets) UpdateTicketContactsString(Db(), ticket);
}

int CContact::Insert() {
    // An id left from earlier use would let CheckAddresses accept addresses that belong to that
    // contact.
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
    // Declared ahead of the transaction because locals are destroyed in reverse order: the
    // transaction ends before the lock goes, on a throw as well.
    CContactLock lock;
    CheckAddresses();
    // Committed while the contact lock is held, so that the next check sees the addresses.
    CDbTransaction transaction(Db());

    m_row.DateCreated = Now();
    m_row.IsDeleted = kContactBeingCreated;
    m_row.DeletedTime.reset();
    m_row.DeletedBy = 0;
    // The address row needs the contact's id and the contact needs the address row's id, so 0
    // stands here until SetContactDefaultEmail supplies the real one.
    m_row.DefaultEmailAddressID = 0;
    m_id = m_row.ContactID = ContactsRow::Insert(Db(), m_row);

    InsertData(m_defaultEmail);
    // Rows move from the form's numbers to their stored ids: keys 0 and 1 stored as 41 and 42 end
    // up under 41 and 42, with m_dataMaxId at 43. A second map is filled because adding to m_data
    // during the loop could overwrite rows not yet reached or visit new ones.
    std::map<int, PersonalDataRow> saved;
    for (auto& [n, row] : m_data) {
        row.Note.clear();
        InsertData(row);
        saved[row.PersonalDataID] = row;
        if (row.PersonalDataID + 1 > m_dataMaxId) m_dataMaxId = row.PersonalDataID + 1;
    }
    m_data.swap(saved);

    if (SetContactDefaultEmail(Db(), m_id, m_defaultEmail.PersonalDataID) != 1)
        ORV_THROW(kErrContact, Text("Unable to commit contact %d", m_id), 1, "");
    transaction.Commit();
    // Set only after the commit, so a failed insert does not leave the object claiming to be live.
    m_row.IsDeleted = kContactLive;
    m_row.DefaultEmailAddressID = m_defaultEmail.PersonalDataID;
}

void CContact::Update() {
    Require(m_actor, kAccessChange);
    CContactLock lock;
    CheckAddresses();

    // The database decides which row is the default; whatever id m_row or m_defaultEmail carries
    // is replaced with this one.
    const std::optional<int32_t> storedDefault = kDefaultEmailId.One(Db(), m_id);
    if (!storedDefault) Invalid(m_id);
    const int32_t defaultId = *storedDefault;

    // One transaction: a failure part-way leaves the contact as it was.
    CDbTransaction transaction(Db());
    m_row.ContactID = m_id;
    m_row.IsDeleted = kContactLive;
    m_row.DeletedTime.reset();
    m_row.DeletedBy = 0;
    m_row.DefaultEmailAddressID = defaultId;
    if (kUpdate.Execute(Db(), m_row) != 1)
        ORV_THROW(kErrRowCount, Text("Invalid ContactID %d\n", m_id), 1, "");

    m_defaultEmail.PersonalDataID = defaultId;
    TakeData(m_defaultEmail);
    if (PersonalDataRow::Update(Db(), m_defaultEmail) != 1)
        ORV_THROW(kErrRowCount, Text("Unable to update default email address %d\n", defaultId), 1,
                  "");

    // Stored rows missing from m_data are deleted. With 15 and 18 stored, m_dataMaxId 19 and
    // m_data holding 15 and 19, row 18 is deleted, 15 updated and 19 inserted under a new id.
    std::set<int> storedIds;
    for (const PersonalDataRow& stored : kStoredData.All(Db(), m_id)) {
        const int32_t id = stored.PersonalDataID;
        // The default row is not in m_data, so without this it would be deleted as missing.
        if (id == defaultId) continue;
        storedIds.insert(id);
        if (m_data.count(id)) continue;
        if (PersonalDataRow::Delete(Db(), id) != 1)
            ORV_THROW(kErrRowCount, Text("Unable to delete personal data record: %d\n", id), 1, "");
    }

    // A number below the one the form was given out with names a stored row; above, a new one.
    const int givenMaxId = m_dataMaxId;
    std::map<int, PersonalDataRow> saved;
    for (auto& [n, row] : m_data) {
        // Both tests count. A lower number whose row has since gone is inserted again, and a
        // number at or above the limit is new even if another save has meanwhile stored a row
        // under that id. The limit is fixed before the loop because inserting raises m_dataMaxId:
        // once 19 is stored as 40, a new row 20 would otherwise fall below it.
        if (n < givenMaxId && storedIds.count(n)) {
            TakeData(row);
            if (PersonalDataRow::Update(Db(), row) != 1)
                ORV_THROW(kErrRowCount, Text("Unable to update personal data record: %d\n", n), 1,
                          "");
        } else {
            InsertData(row);
        }
        saved[row.PersonalDataID] = row;
        if (row.PersonalDataID + 1 > m_dataMaxId) m_dataMaxId = row.PersonalDataID + 1;
    }
    m_data.swap(saved);

    // Inside the transaction, so the ticket texts change together with the contact or not at all.
    UpdateTicketTexts(kLiveTickets.All(Db(), m_id));
    transaction.Commit();
    lock.Release();

    // The creation date is not given: the stored one stands.
    if (const std::optional<ContactsRow> stored = ContactsRow::ById(Db(), m_id))
        m_row.DateCreated = stored->DateCreated;
}

void CContact::MergeInto(int destinationId) {
    Require(m_actor, kAccessChange);
    if (m_id == destinationId)
        ORV_THROW(kErrInvalid, "A contact cannot be merged into itself", 1, "");

    CDbTransaction transaction(Db());
    // Links moved to a contact that is gone or in the trash would go with it.
    CContact(m_actor, destinationId).RequireLive();
    RequireLive();
    // Read before the links move, since afterwards these tickets can no longer be found through
    // this contact; their texts are rebuilt only once the links have changed.
    const std::vector<int32_t> tickets = kLiveTickets.All(Db(), m_id);
    // Each move comes before its drop, which clears what is still linked to this contact; the
    // other way round the links would be lost instead of moved.
    kMoveTicketLinks.Execute(Db(), destinationId, m_id, destinationId);
    kDropTicketLinks.Execute(Db(), m_id);
    kMoveMessageLinks.Execute(Db(), destinationId, m_id, destinationId);
    kDropMessageLinks.Execute(Db(), m_id);
    UpdateTicketTexts(tickets);
    kMoveAddresses.Execute(Db(), destinationId, m_id, kPersonalDataEmail);
    kTrash.Execute(Db(), m_actor.AgentId(), Now(), m_id);
    transaction.Commit();
}

// One row claimed means the contact is live. Otherwise the row is read only to choose the error:
// no row or an id below 1 is invalid, a trashed contact asks to be restored, and other states,
// such as one still being created, are reported as not there.
void CContact::RequireLive() const {
    if (m_id > 0 && kClaimLive.Execute(Db(), m_id) == 1) return;
    const std::optional<ContactsRow> row = m_id > 0 ? ContactsRow::ById(Db(), m_id) : std::nullopt;
    if (!row) Invalid(m_id);
    ORV_THROW(kErrInvalid,
              Text(row->IsDeleted == 1 ? "Contact %d is in the trash: restore it first."
                                       : "There is no contact %d.",
                   m_id),
              0, "");
}

// The contact goes to the trash under the agent's id and the current time, and Restore can bring
// it back. Here and in Restore the texts of kAllTickets are rebuilt, where Update and MergeInto
// use kLiveTickets.
void CContact::Delete() {
    Require(m_actor, kAccessDelete);
    CDbTransaction transaction(Db());
    if (kTrash.Execute(Db(), m_actor.AgentId(), Now(), m_id) != 1)
        ORV_THROW(kErrRowCount,
                  Text("Unable to delete contact (%d). The contact does not exist.", m_id), 1, "");
    kLeaveAgentLists.Execute(Db(), m_id);
    UpdateTicketTexts(kAllTickets.All(Db(), m_id));
    transaction.Commit();
}

// Needs the delete right, as Delete does, but returns false instead of throwing when there is
// nothing to restore; agent lists and ticket texts are then left alone.
bool CContact::Restore() {
    Require(m_actor, kAccessDelete);
    CDbTransaction transaction(Db());
    const bool restored = kRestore.Execute(Db(), m_id) == 1;
    if (restored) {
        kLeaveAgentLists.Execute(Db(), m_id);
        UpdateTicketTexts(kAllTickets.All(Db(), m_id));
    }
    transaction.Commit();
    return restored;
}

}  // namespace domain
