// The Servers.ReloadConfig column carries the marks: it tells the services of a server to
// reload their configuration, which is what a front end does when its mark moves.
#include "runtime/ReloadMarks.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Registry.h"
#include "runtime/ReloadMarks.sql.h"

int ThisServerId() {
    DWORD id = 1;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", id) != 0) id = 1;
    return static_cast<int>(id);
}

void RaiseReloadMarks(CODBCQuery& query, int exceptServerId) {
    kRaiseMarks.Execute(*query.GetConnection(), exceptServerId);
}

std::optional<int> ReadReloadMark(CODBCQuery& query, int serverId) {
    // A NULL mark reads as 0.
    return kMark.One(*query.GetConnection(), serverId);
}
