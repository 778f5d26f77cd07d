// CTicketProperties: the page "ticketproperties" through which agents change one ticket or
// several at once (box, category, owner, state, priority, reopen date, folder, subject,
// custom fields, note, escalation) and which serves the one-property actions of ticket lists.
#pragma once

#include <sqltypes.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CTicketProperties : public CXMLDataClass {
public:
    // What the agent asked for, kept apart from the ticket object so that every ticket of a
    // list gets the same values whatever the operations read into that object. -1: unchanged.
    struct Requested {
        int ticketBoxId = -1;
        int categoryId = -1;
        int ownerId = -1;
        int stateId = -1;
        int priorityId = -1;
        int folderId = -1;
        int useTickler = 0;
        std::optional<TIMESTAMP_STRUCT> reopen;
        bool clearTickler = false;  // a reopen date was asked for without a date
    };
    struct FieldValue {
        int fieldId = 0;
        std::string text;
    };

    explicit CTicketProperties(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    // Reads the posted form into the requested values, the flags and the field values.
    void ReadForm();
    // Applies the posted form to every ticket of ids, the URL's "TicketID" list.
    void Save(const std::string& ids);
    // The properties form of the page document and the field settings of the second one.
    void GenerateXML();

    const Requested& Values() const { return m_values; }

private:
    // The whole form on one ticket, in one transaction; false when nothing was to change.
    bool SaveProperties();
    void RunQuickAction(const std::string& method);
    bool WantsTrash(const std::string& method) const;
    void AddNote(const std::string& note);
    void ListFolders();
    void ListFieldSettings();

    domain::CTicket m_ticket;
    Requested m_values;
    bool m_multiple = false;
    bool m_escalate = false;
    bool m_subjectToMessages = false;
    bool m_hasSubject = false;
    std::string m_subject;
    int m_alertId = -1;
    int m_loadedState = 0;
    std::vector<FieldValue> m_fields;
};
