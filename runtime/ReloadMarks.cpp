// The Servers.ReloadConfig column carries the marks: it tells the services of a server to
// reload their configuration, which is what a front end does when its mark moves.
#include "runtime/ReloadMarks.h"

#include "db/ODBCQuery.h"
#include "foundation/Registry.h"

int ThisServerId() {
    DWORD id = 1;
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", id) != 0) id = 1;
    return static_cast<int>(id);
}

void RaiseReloadMarks(CODBCQuery& query, int exceptServerId) {
    int32_t except = exceptServerId;
    query.Initialize(1, 0);
    query.BindParam(except);
    query.Execute("UPDATE Servers SET ReloadConfig=COALESCE(ReloadConfig,0)+1 WHERE ServerID<>?");
    query.Initialize(1, 0);
}

std::optional<int> ReadReloadMark(CODBCQuery& query, int serverId) {
    int32_t id = serverId;
    int32_t mark = 0;
    SQLLEN markInd = 0;
    query.Initialize(1, 0);
    query.BindParam(id);
    query.BindCol(mark, &markInd);
    query.Execute("SELECT ReloadConfig FROM Servers WHERE ServerID=?");
    const bool found = query.Fetch() == 0;
    query.Initialize(1, 0);
    if (!found) return std::nullopt;
    return markInd == SQL_NULL_DATA ? 0 : mark;
}
