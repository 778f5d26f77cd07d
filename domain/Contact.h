// domain::CContact: a contact as the product's rules see it, over a connection and the acting
// agent: its row and personal data, the rights it asks for, the address rules, and creating,
// saving, merging, trashing and restoring it. Every contact takes the rights of the contacts
// object; administrators hold them all. Addresses stay unique among live contacts: every
// check-then-write runs under the contact lock (domain/ContactLock.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/rows/Rows.h"

class CODBCConn;

namespace domain {

class CActor;

// Contacts.IsDeleted.
enum : unsigned char {
    kContactLive = 0,
    kContactInTrash = 1,
    kContactBeingCreated = 2,  // made live by the last step of its creation
};

// PersonalData.PersonalDataTypeID of an e-mail address.
constexpr int32_t kPersonalDataEmail = 1;

class CContact {
public:
    // contactId 0 stands for a contact still to be created (Insert). The actor outlives the
    // contact.
    CContact(CActor& actor, int contactId);

    // The level the agent holds on contacts; Require refuses (access denied) below
    // requiredLevel.
    static unsigned char Level(const CActor& actor);
    static unsigned char Require(const CActor& actor, unsigned char requiredLevel);

    int Id() const { return m_id; }
    // What the contact knows of itself: what Query read or the holder set, as the operations
    // since left it. The default address is apart from the other rows, which are keyed by their
    // id, or by their posted number until they are stored.
    ContactsRow& Row() { return m_row; }
    const ContactsRow& Row() const { return m_row; }
    PersonalDataRow& DefaultEmail() { return m_defaultEmail; }
    const PersonalDataRow& DefaultEmail() const { return m_defaultEmail; }
    const std::map<int, PersonalDataRow>& Data() const { return m_data; }
    // One more than the largest row id known, the first number a new posted row may take.
    int DataMaxId() const { return m_dataMaxId; }
    void SetDataMaxId(int maxId) { m_dataMaxId = maxId; }

    // Loads the row and the personal data (a trashed contact too); needs view. Answers the level
    // found; an unknown id fails with kErrInvalid.
    unsigned char Query();
    int NoteCount() const;

    // The values of a save, checked as they are given (kErrRequiredValue naming the field).
    // The default address must be a valid address, or be empty with a name given.
    void SetDefaultAddress(const std::string& address);
    void CheckNameOrAddress() const;
    // The posted row numbered n; an empty value is dropped (a stored row of that number goes on
    // save), an address must be valid.
    void AddRow(int n, int32_t typeId, const std::string& value);
    void ClearRows() { m_data.clear(); }

    // Stores the contact as given, live, with its rows; needs change. Answers the new id; Id()
    // is 0 again after a failure. An address used twice in the contact or owned by another live
    // contact is refused (kErrRequiredValue naming the field), as is a contact lock held
    // elsewhere (kErrContact).
    int Insert();
    // Saves the row and the rows as given over the stored contact in one transaction, which
    // brings a trashed contact back to life; needs change. Rows not given go, rows given under
    // a stored id are updated, the others inserted. The linked tickets' contact texts follow.
    void Update();
    // Folds this contact into destination: the ticket and message links and the addresses move
    // (links the destination has already go), and this contact goes to the trash; needs change.
    // Both must be live (RequireLive), else nothing moves.
    void MergeInto(int destinationId);
    // Refuses (kErrInvalid, saying why) a contact that does not exist, is in the trash or is
    // still being created. Inside a transaction it holds the contact's row until the commit, so
    // that a delete or merge of it meanwhile either waits or is seen by this check.
    void RequireLive() const;
    // To the trash: it leaves every agent's contact list and its tickets' contact texts; needs
    // delete. A contact that does not exist fails with kErrRowCount.
    void Delete();
    // Out of the trash, which undoes a delete: needs delete. It is in no agent's contact list
    // afterwards and its tickets name it again. False, and nothing done, for a contact not in
    // the trash.
    bool Restore();

private:
    CODBCConn& Db() const;
    [[noreturn]] void Invalid(int contactId) const;
    // Refuses addresses used twice in the contact or owned by a live contact other than this.
    void CheckAddresses() const;
    // Insert's course; a failure leaves the id set.
    void InsertLocked();
    // Inserts the row as one of this contact's, giving it its new id.
    void InsertData(PersonalDataRow& row);
    // Makes the row one of this contact's, never an agent's.
    void TakeData(PersonalDataRow& row) const;
    void UpdateTicketTexts(const std::vector<int32_t>& tickets);

    CActor& m_actor;
    int m_id = 0;
    ContactsRow m_row;
    PersonalDataRow m_defaultEmail;
    std::map<int, PersonalDataRow> m_data;
    int m_dataMaxId = 0;
};

}  // namespace domain
