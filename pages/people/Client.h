// CClient: the page "client", the endpoint of the desktop client and the telephony plug-in. By
// its "Action" it lists and deletes the agent's alerts, finds the contact that owns a calling
// number, answers a contact's details, or sends the client to the search result of one ticket.
#pragma once

#include <string>

#include "pages/framework/PagedList.h"

class CClient : public CPagedList {
public:
    using CPagedList::CPagedList;

    int Run(PageEntry_t& entry) override;

    void DeleteAlerts();
    void DeleteAllAlerts();
    // Alerts above the URL's "maxid": a client that passes the last MaxID back gets only newer
    // ones.
    void ListAlerts();
    // The calling number comes with its digits reversed, so that the match is on the end of the
    // stored number whatever its prefix or formatting.
    void FindContactByPhone();
    void ContactDetails();
    void TicketSearch();

private:
    PageEntry_t* m_entry = nullptr;  // the entry of the running request, for its redirect
};
