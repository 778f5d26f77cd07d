// CMessageList: every list of messages that is not a list of tickets: an agent's outbox, sent
// items, drafts and approvals, and the administrators' inbound, outbound and unassigned queues,
// with the actions the browser starts on the selected messages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/TBVInfo.h"
#include "pages/framework/PagedList.h"

namespace domain {
class COutboundMessage;
}

class CMessageList : public CPagedList {
public:
    using CPagedList::CPagedList;

    // Queue mode when the URL carries "Queue", else the view of "TicketBoxView" (or of the
    // view handed over by UseView).
    int Run(PageEntry_t& entry) override;
    // Page info and rows of the current view, sorted as the view says.
    void ListView();
    // Page info and rows of one queue: 0 outbound, 1 inbound, 3 unassigned outbound, any other
    // value unassigned inbound.
    void ListQueue(int queue);

    // The ticket list hands over a view it has resolved already (a folder's parent view).
    void UseView(int ticketBoxViewID) { m_handedView = ticketBoxViewID; }

    // Turns the stored sort column into one this list can order by; answers the SQL column.
    static const char* NormaliseSort(int& sortField, unsigned char& ascending);

    domain::CTBVInfo m_tbv;

    // One message of a list, as every list statement reads it: a queue's or a view's.
    struct Row {
        int32_t state = 0, id = 0, ticketId = 0, priority = 0, attachCount = 0, agentId = 0,
                ticketBoxId = 0, noteCount = 0;
        std::optional<TIMESTAMP_STRUCT> date;
        std::string subject, to, from;
    };
    // Every queue row yields id, subject, from, primary To, priority, date, outbound state and
    // ticket.
    struct QueueRow : Row {
        auto Columns() { return std::tie(id, subject, from, to, priority, date, state, ticketId); }
    };
    // Every view selects the approvals columns too, so that the rows of all views carry the
    // author, box and note count.
    struct ViewRow : Row {
        auto Columns() {
            return std::tie(subject, to, date, state, priority, attachCount, id, ticketId, agentId,
                            ticketBoxId, from, noteCount);
        }
    };

private:
    std::string ReadAction();
    std::vector<int> SelectedIds();
    // Runs the action on the administrators' queue shown; returns the queue to list.
    int RunQueueAction(int queue, const std::string& action);
    void RemoveFromQueue(int& queue);
    void RevokeQueued(int& queue);
    void QueueInbound(int& queue);
    void DeleteQueued(int& queue);
    void DeleteAllQueued(int& queue);
    // Runs the action on the view shown.
    void RunViewAction(const std::string& action);
    void SortView();
    void DeleteSelected();
    void RevokeSelected();
    void ReleaseSelected();
    void ReturnSelected();
    void AddRefresh();
    // Runs the operation on each outbound message; the list refreshes when there was any.
    void ForEachOutbound(const std::vector<int>& ids,
                         const std::function<void(domain::COutboundMessage&)>& operation);
    void WriteRows(const std::vector<Row>& rows, bool approvals);

    int m_handedView = 0;
};
