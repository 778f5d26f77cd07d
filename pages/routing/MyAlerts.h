// CMyAlerts: one agent's own alert subscriptions to the ticket-assignment and approval events:
// "myalerts" lists and deletes them, "editmyalert" shows and saves one. They always alert the
// agent itself.
#pragma once

#include "pages/framework/ListEditPage.h"

class CMyAlerts : public CListEditPage {
public:
    explicit CMyAlerts(CISAPIData* request) : CListEditPage(request) {}

private:
    // The agent whose alerts these are, with the right to change them; the forms post without
    // an action.
    AdminTarget_t ReadTarget() override;
    bool RunListAction(std::string_view action) override;
    void Delete();
    void List() override;
    void Show() override;
    // Saves the posted alert: a new one for ID 0.
    void Update() override;

    int m_agentId = 0;
};
