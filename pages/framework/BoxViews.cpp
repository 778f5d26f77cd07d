// Ticket-box views from the access rules of ticket boxes: one statement finds who may read what,
// so that the views match the rights inside the caller's transaction.
#include "pages/framework/BoxViews.h"

#include <algorithm>
#include <cstdint>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "pages/framework/BoxViews.sql.h"

void GiveViewsOfReadableBoxes(CODBCConn& db, int agentId, int boxId) {
    for (const ReadableBox& pair : kReadable.All(db, agentId, agentId, boxId, boxId, 1))
        kAddView.Execute(db, pair.agentId, pair.boxId);
}

std::vector<int> BoxReaders(CODBCConn& db, int boxId) {
    std::vector<int> agents;
    for (const ReadableBox& pair : kReadable.All(db, 0, 0, boxId, boxId, 0))
        agents.push_back(pair.agentId);
    return agents;
}

void GiveViewsToNewReaders(CODBCConn& db, int boxId, const std::vector<int>& readersBefore) {
    for (const ReadableBox& pair : kReadable.All(db, 0, 0, boxId, boxId, 1))
        if (!std::binary_search(readersBefore.begin(), readersBefore.end(), pair.agentId))
            kAddView.Execute(db, pair.agentId, pair.boxId);
}
