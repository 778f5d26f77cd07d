// Permanent deletion of tickets, messages, contacts and standard responses with every row that
// depends on them, and of attachment files that nothing links to any more.
#pragma once

#include <string>
#include <vector>

class CODBCConn;
class CORVString;

namespace domain {

// Each purge walks the comma list from its start in batches of kIdBatchSize ids and purges every
// id given, deleted or not, each batch in one transaction. Database failures throw ODBCError_t;
// batches before a failure stay purged.
void PurgeTickets(CORVString& ids, CODBCConn& db);
void PurgeInboundMessages(CORVString& ids, CODBCConn& db);
void PurgeOutboundMessages(CORVString& ids, CODBCConn& db);
void PurgeContacts(CORVString& ids, CODBCConn& db);
void PurgeStandardResponses(CORVString& ids, CODBCConn& db);

// The next batch of at most kIdBatchSize ids of the list as integers (an item that is no number
// reads as 0); false when no item is left.
bool NextIdBatch(CORVString& ids, std::vector<int>& batch);
// "1,2,3" from integers, for "IN (...)" texts.
std::string JoinIds(const std::vector<int>& ids);

}  // namespace domain
