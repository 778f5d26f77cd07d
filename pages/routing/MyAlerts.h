// CMyAlerts: one agent's own alert subscriptions to the ticket-assignment and approval events:
// "myalerts" lists and deletes them, "editmyalert" shows and saves one. They always alert the
// agent itself.
#pragma once

#include "pages/framework/XMLDataClass.h"

class CMyAlerts : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void List();
    void Edit(PageEntry_t& entry);
    void Save();
    void DeleteSelected();

    int m_agentId = 0;
};
