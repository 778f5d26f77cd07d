// CTicketBox: the administrators' ticket-box pages "ticketboxes" (the list, and deleting a box)
// and "editticketbox" (the form, saving, and bulk moves, deletes and state changes of a box's
// tickets). A box is its TicketBoxes row plus its object, personal data, field settings,
// automatic actions and the agents' views of it.
#pragma once

#include <memory>
#include <string>

#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CTicketBox : public CXMLDataClass {
public:
    explicit CTicketBox(CISAPIData* request);
    ~CTicketBox() override;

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
    void MoveAllTickets();
    void DeleteAllTickets();
    void ChangeStateOfAllTickets();

private:
    void ShowAgents();
    // Whether the agent may view the box (a new box: any box under the default rights).
    bool MayView(int agentId);
    // Refuses, naming the agent and what to change, a form that puts the box into the menu of an
    // agent who may not view it.
    void RequireAgentsMayView();
    bool HasOwnView();
    // "RefreshLeftPane" 1 when the save gave or took the saving agent's own view of the box.
    void AnswerOwnViewChange(bool hadOwnView);

    // The box as loaded or posted, with its hanging rows (row types of the page's own).
    struct EditedBox;
    std::unique_ptr<EditedBox> m_box;
    domain::CTicket m_ticket;
};
