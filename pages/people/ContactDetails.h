// CContactDetails: the page "contact": one contact with its personal data, the empty form for a
// new one, and the insert, update and merge of contacts. Addresses stay unique among live
// contacts: every check-then-write runs under the contact lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/people/PersonalDataItem.h"

// The contact as the page shows and saves it; Columns() is the stored row's select list.
struct ContactRecord {
    int32_t id = 0;
    std::string name, company, title, website, street1, street2, city, state, zip, country;
    std::optional<TIMESTAMP_STRUCT> created;
    unsigned char isDeleted = 0;  // 2 while being created
    int32_t ownerId = 0;
    int32_t defaultEmailId = 0;
    auto Columns() {
        return std::tie(name, company, title, website, street1, street2, city, state, zip, country,
                        created, isDeleted, ownerId, defaultEmailId);
    }
};

class CContactDetails : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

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
    std::string DefaultAddress() const { return m_defaultEmail.value; }

    unsigned char m_accessLevel = 0;
    int m_personalDataMaxID = 0;
    int m_seenMaxID = 0;  // one more than the largest row number seen
    ContactRecord m_contact;
    PersonalDataItem m_defaultEmail;
    std::map<int, PersonalDataItem> m_rows;  // the other rows by id (or posted row number)
};
