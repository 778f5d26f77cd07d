// CTicketBox: the administrators' ticket-box pages "ticketboxes" (the list, and deleting a box)
// and "editticketbox" (the form, saving, and bulk moves, deletes and state changes of a box's
// tickets). A box is its TicketBoxes row plus its object, personal data, field settings,
// automatic actions and the agents' views of it.
#pragma once

#include <string>
#include <tuple>
#include <vector>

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
    void SetCustomFieldValue(int ticketId, int fieldId, const std::string& text);
    void MoveAllTickets();
    void DeleteAllTickets();
    void ChangeStateOfAllTickets();

    // The stored columns of a box, in the order of its select list.
    struct Box_t {
        std::string name, description;
        bool ageAlertingEnabled = false;
        int ageAlertingThresholdMins = 0;
        int objectId = 0;
        int maxRecordsSize = 0;
        bool requireGetOldest = false;
        int lowWaterMark = 0, highWaterMark = 0;
        bool autoReplyEnable = false;
        int autoReplyWithStdResponse = 0, autoReplyThreshHoldMins = 0;
        bool autoReplyQuoteMsg = true, autoReplyCloseTicket = false;
        int headerId = 0, footerId = 0, ownerId = 0;
        std::string defaultEmailAddress;
        unsigned char waterMarkStatus = 0;
        std::string defaultEmailAddressName;
        unsigned char footerLocation = 0;
        bool autoReplyInTicket = true;
        int messageDestinationId = 0, unreadMode = 0, fromFormat = 0;
        auto Columns() {
            return std::tie(name, description, ageAlertingEnabled, ageAlertingThresholdMins,
                            objectId, maxRecordsSize, requireGetOldest, lowWaterMark, highWaterMark,
                            autoReplyEnable, autoReplyWithStdResponse, autoReplyThreshHoldMins,
                            autoReplyQuoteMsg, autoReplyCloseTicket, headerId, footerId, ownerId,
                            defaultEmailAddress, waterMarkStatus, defaultEmailAddressName,
                            footerLocation, autoReplyInTicket, messageDestinationId, unreadMode,
                            fromFormat);
        }
        // What an update writes: every column but the box's object, which never changes.
        auto Settings() {
            return std::tie(name, description, ageAlertingEnabled, ageAlertingThresholdMins,
                            maxRecordsSize, requireGetOldest, lowWaterMark, highWaterMark,
                            autoReplyEnable, autoReplyWithStdResponse, autoReplyThreshHoldMins,
                            autoReplyQuoteMsg, autoReplyCloseTicket, headerId, footerId, ownerId,
                            defaultEmailAddress, waterMarkStatus, defaultEmailAddressName,
                            footerLocation, autoReplyInTicket, messageDestinationId, unreadMode,
                            fromFormat);
        }
    };
    struct FieldSetting_t {
        int fieldId = 0;
        bool isRequired = false, isViewed = false, setDefault = false;
        std::string defaultValue;
        auto Columns() { return std::tie(fieldId, isRequired, isViewed, setDefault, defaultValue); }
    };
    struct AutoAction_t {
        int id = 0, val = 0, freq = 0, eventId = 0, typeId = 0, targetId = 0;
        auto Columns() { return std::tie(id, val, freq, eventId, typeId, targetId); }
    };
    struct PersonalData_t {
        int id = 0, typeId = 0;
        std::string value, note;
        auto Columns() { return std::tie(id, typeId, value, note); }
    };

    int m_id = 0;
    Box_t m_row;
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
    void ShowAgents();
    CTicket m_ticket;
};
