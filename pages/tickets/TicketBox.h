// CTicketBox: the administrators' ticket-box pages "ticketboxes" (the list, and deleting a box)
// and "editticketbox" (the form, saving, and bulk moves, deletes and state changes of a box's
// tickets). A box is its TicketBoxes row plus its object, personal data, field settings,
// automatic actions and the agents' views of it.
#pragma once

#include <string>
#include <vector>

#include "db/records/TicketBoxes.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CTicketBox : public CXMLDataClass {
public:
    explicit CTicketBox(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void List();
    void Query();
    void GenerateXML();
    void ReadForm();
    bool IsNameTaken();
    void Insert();
    void Update();
    void Delete();
    void SaveFieldSettings();
    void SaveAutoActions();
    void SaveAgentViews();
    void ApplyDefaultValues();
    void SetCustomFieldValue(int ticketId, int fieldId, const char* text);
    void MoveAllTickets();
    void DeleteAllTickets();
    void ChangeStateOfAllTickets();

    struct FieldSetting_t {
        int fieldId = 0;
        unsigned char isRequired = 0, isViewed = 0, setDefault = 0;
        std::string defaultValue;
    };
    struct AutoAction_t {
        int id = 0, val = 0, freq = 0, eventId = 0, typeId = 0, targetId = 0;
    };
    struct PersonalData_t {
        int id = 0, typeId = 0;
        std::string value, note;
    };

    int m_id = 0;
    TTicketBoxes m_row;
    std::string m_stdResponseSubject;
    std::vector<FieldSetting_t> m_fields;
    std::vector<AutoAction_t> m_actions;
    std::vector<PersonalData_t> m_personalData;
    std::vector<int> m_agentIds;
    int m_nextPersonalDataId = 0;
    int m_nextAutoActionId = 0;
    bool m_refreshLeftPane = false;
    bool m_assignDefaultValues = false;

private:
    // The integers of the first column of sql run with one bound value (the box id by default).
    std::vector<int> CollectIds(const char* sql, int value);
    std::vector<int> CollectIds(const char* sql) { return CollectIds(sql, m_id); }
    CTicket m_ticket;
};
