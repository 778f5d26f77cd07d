// CTrash: the administrators' page of deleted items by kind and by the agent who deleted them,
// which restores selected items and destroys selected or all items of a kind for good.
#pragma once

#include <map>
#include <string>

#include "pages/framework/PagedList.h"

class CTrash : public CPagedList {
public:
    explicit CTrash(CISAPIData* request) : CPagedList(request) {}

    int Run(PageEntry_t& entry) override;

private:
    // The ticked items' ids, refused whole when the list is damaged.
    std::string ChosenIds();
    void RestoreChosen();
    void DestroyChosen();
    // Destroys every item of the kind shown (of the agent filtered on, if any).
    void Empty();
    void RestoreSelected(const std::string& ids);
    void WriteSummary();
    void WriteList();
    void WriteAgents();

    int m_kind = 1;
    int m_agentFilter = -1;
    std::map<int, int> m_counts;  // deleting agent -> trashed items of the kind; -1 the total
};
