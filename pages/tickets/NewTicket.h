// CNewTicket: the pages "newticket" and "selectcontact". Opening the form already stores the
// ticket, unsaved and locked by the agent; posting the form completes it with its contact, note
// and custom field values.
#pragma once

#include <string>
#include <vector>

#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CNewTicket : public CXMLDataClass {
public:
    explicit CNewTicket(CISAPIData* request) : CXMLDataClass(request), m_ticket(Actor(), 0) {}

    int Run(PageEntry_t& entry) override;

    void GenerateDefaults();
    void ReadForm(bool fromMessage);
    void CreateFromScratch();
    void CreateFromMessage();
    void SaveTicket();
    // False when the browser must first choose among contacts of the posted name ("postresults"
    // answers so); the contact is then left unset.
    bool FindOrCreateContact();
    // Contacts whose name is exactly the posted name; with writeXml one "Contact" each.
    int ListContactsByName(bool writeXml);

    int ContactId() const { return m_contactId; }

    // A posted value of one of the box's custom fields.
    struct FieldValue_t {
        int fieldId = 0;
        std::string value;
    };

private:
    TicketsRow& Row() { return m_ticket.Row(); }
    // The posted ticket must be an unsaved ticket this agent opened the form for (the form's
    // row is owned by its agent until saved).
    void RequireOwnUnsavedTicket();
    void RequireCreateRights();
    void WriteNote();
    void AddRefresh();
    void ListCategories();
    void ListFieldSettings();

    // The new ticket; before the form is posted it holds the values the form starts from.
    domain::CTicket m_ticket;
    std::string m_name;
    std::string m_email;
    std::string m_noteText;
    int m_closeTicket = 0;
    int m_contactId = 0;
    unsigned char m_phone = 0;
    unsigned char m_copy = 0;
    std::vector<FieldValue_t> m_fields;
};
