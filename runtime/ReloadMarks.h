// The reload marks of the Servers rows: how front ends that share one database tell each other
// that cached settings, lists or rights changed. A front end that changed something raises the
// mark of every other row; each front end watches the mark of its own row and reloads its caches
// when it moves. Counting up instead of setting a flag means no front end ever resets a mark, so
// no announcement can be lost between a read and a reset.
#pragma once

#include <optional>

class CODBCQuery;

// This front end's Servers row: the configuration's "ServerID", 1 when it has none.
int ThisServerId();
// Raises the mark of every row but exceptServerId's (0: of every row).
void RaiseReloadMarks(CODBCQuery& query, int exceptServerId);
// The mark of the row; none when the row does not exist.
std::optional<int> ReadReloadMark(CODBCQuery& query, int serverId);
