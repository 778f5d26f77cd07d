// CTrash: the administrators' page of deleted items by kind and by the agent who deleted them,
// which restores selected items and destroys selected or all items of a kind for good.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pages/framework/PagedList.h"

class CTrash : public CPagedList {
public:
    explicit CTrash(CISAPIData* request) : CPagedList(request) {}

    int Run(PageEntry_t& entry) override;

private:
    void RestoreSelected(const std::string& ids);
    void RestoreTickets(const std::vector<int>& batch, std::vector<int>& restored);
    void RestoreMessages(const std::vector<int>& batch, bool inbound);
    void RestoreContacts(const std::vector<int>& batch);
    void DestroySelected(const std::string& ids);
    void DestroyAll();
    void DestroyAllOf(int kind);
    void DestroyAllContacts();
    // Ids of the batch that are in the trash of the current kind.
    // With tickets, also the ticket of each.
    std::vector<int> TrashedOf(const std::vector<int>& batch, std::vector<int>* tickets);

    void WriteSummary();
    void WriteList();
    void WriteAgents();

    int m_kind = 1;
    int m_agentFilter = -1;
    std::map<int, int> m_counts;  // deleting agent -> trashed items of the kind; -1 the total
};
