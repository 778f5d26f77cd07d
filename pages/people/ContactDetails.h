// CContactDetails: the page "contact": one contact with its personal data, the empty form for a
// new one, and the insert, update and merge of contacts. Addresses stay unique among live
// contacts: every check-then-write runs under the contact lock.
#pragma once

#include <map>
#include <string>

#include "db/records/Contacts.h"
#include "db/records/PersonalData.h"
#include "pages/framework/XMLDataClass.h"

class CContactDetails : public CXMLDataClass {
public:
    explicit CContactDetails(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void ShowContact(int contactId);
    void ShowNewContact(const std::string& email);
    // Reads and checks the posted contact form into the page's records (code 1541).
    void ReadForm();
    // Refuses addresses used twice in the form or owned by a live contact other than ownerId
    // (0 for a new contact): code 1541 naming the offending field.
    void CheckEmailAddresses(int ownerId);
    void Insert();
    void Update(int contactId);
    void Merge();
    void GenerateXML();

private:
    void WriteNewContact();
    void AppendPickers();
    // The contact element again from what the page holds, for the answer of a failed save.
    void WriteAfterFailure(int contactId);
    std::string DefaultAddress() const { return m_defaultEmail.m_DataValue; }

    unsigned char m_accessLevel = 0;
    int m_personalDataMaxID = 0;
    int m_seenMaxID = 0;  // one more than the largest row number seen
    TContacts m_contact;
    TPersonalData m_defaultEmail;
    std::map<int, TPersonalData> m_rows;  // the other rows by id (or posted row number)
};
