// CContactDetails: the page "contact": one contact with its personal data, the empty form for a
// new one, and the insert, update and merge of contacts (domain/Contact.h).
#pragma once

#include <optional>
#include <string>

#include "domain/Contact.h"
#include "pages/framework/XMLDataClass.h"

class CContactDetails : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

    void ShowContact(int contactId);
    void ShowNewContact(const std::string& email);
    // Reads the posted contact form into the contact, which checks it (kErrRequiredValue).
    void ReadForm();
    void Insert();
    void Update(int contactId);
    void Merge();
    void GenerateXML();

private:
    // The contact the page acts on from here.
    domain::CContact& Contact(int contactId);
    void WriteNewContact();
    void AppendPickers();
    // The contact element again from what the contact holds, for the answer of a failed save.
    void WriteAfterFailure();

    unsigned char m_accessLevel = 0;
    int m_seenMaxID = 0;  // one more than the largest row number seen
    std::optional<domain::CContact> m_contact;
};
