// CContactHistory: the page "contacthistory": the tickets linked to one contact, a page of rows
// at a time in the shape of a ticket list, and the ticket actions taken from that list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pages/framework/PagedList.h"
#include "pages/framework/UnreadCounts.h"

class CContactHistory : public CPagedList {
public:
    using CPagedList::CPagedList;

    int Run(PageEntry_t& entry) override;

    // The Contact element; the viewer needs view rights on contacts.
    void ShowContact(int contactId);
    void ListTickets(int contactId);
    // Unread inbound messages and notes of a ticket for the viewing agent.
    void CountUnread(int ticketId, int& unreadMessages, int& unreadNotes);
    void DeleteTickets(const std::string& ids);
    void TakeOwnership(const std::string& ids);
    void EscalateTickets(const std::string& ids);

private:
    unsigned char m_accessLevel = 0;
    CUnreadCutoff m_cutoff;                   // read once per page
    std::optional<std::vector<int>> m_taken;  // the tickets an action made the agent's own
};
