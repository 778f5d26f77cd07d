// Server parameters: the numbered settings of the ServerParameters table that the engine
// service shares. The catalogue of the ids this system uses, reads through the reference cache
// with the catalogue's defaults, direct reads and the two forms of saving.
#pragma once

#include <string>

#include "domain/ServerParameterIds.h"
#include "foundation/TextLimit.h"

class CListCache;
class CODBCConn;

// One id of the catalogue.
struct ServerParameterInfo_t {
    ServerParameterID id;
    const char* name;  // element and form name in the pages
    // What a reader takes when the row is missing; null where a missing row has a rule of its
    // own (SP_VIRUS_SCAN_ENABLED: scanning stays on, SP_FORCE_HTTPS: no HTTPS check,
    // SP_WORKER_THREADS: worker count unchanged, SP_SERVER_ID).
    const char* missing;
    // What the custom-settings page shows for a missing row; null when it does not show it.
    const char* settingsDefault;
};

// The catalogue entry of id, or null for an id this system does not use.
const ServerParameterInfo_t* FindServerParameterInfo(ServerParameterID id);

// Reads through the cache. True and out := the value when the id is cached (an empty value
// counts as present); false leaves out as it was.
bool FindServerParameter(CListCache& cache, ServerParameterID id, std::string& out);
// out := the cached value, or def when the id is not cached.
void GetServerParameter(CListCache& cache, ServerParameterID id, std::string& out, const char* def);
// The cached value, or the catalogue's value for a missing row ("" when it has none).
std::string GetServerParameter(CListCache& cache, ServerParameterID id);

// Reads the table itself, bypassing the cache (settings pages, values another process
// changes). False when there is no row; out is then left as it was.
bool QueryServerParameter(CODBCConn& db, ServerParameterID id, std::string& out);

// The limit of a value typed into the field of that label: the column's width.
TextLimit ServerParameterLimit(const char* label);

// Saves through the page base: the row updated, and the cached list marked stale for the next
// job. A value longer than the column is refused (kErrTooLong) rather than cut: pages read typed
// values with ServerParameterLimit, which names their field. A missing row changes nothing and
// reports nothing; database errors throw ODBCError_t.
void SetServerParameter(CODBCConn& db, CListCache& cache, ServerParameterID id,
                        const std::string& value);
// The direct save of the settings pages, held to the column alike; the cache is not marked (the
// page asks for the immediate reload itself).
void UpdateServerParameter(CODBCConn& db, ServerParameterID id, const std::string& value);

// Rules of single parameters.
// Scanning runs unless SP_VIRUS_SCAN_ENABLED is exactly "0" (a missing row included).
bool IsVirusScanEnabled(CListCache& cache);
// Number of workers from SP_WORKER_THREADS: 0 gives 1, above 32 gives 32; a missing row keeps
// current.
int WorkerThreadCount(CListCache& cache, int current);
// SP_CLOSE_TICKET_AFTER_SEND and SP_AUTO_ROUTE_TO_INBOX: "0" gives 0, "1" gives 1, anything else (a
// missing row too) 2.
int ThreeWaySetting(const std::string& value);
// The values the custom-settings page stores: a query time-out below 60 seconds becomes 60; a
// ticket lock time of 1 to 19 minutes becomes 60, 0 stays 0.
int SavedQueryTimeout(int seconds);
int SavedTicketLockTime(int minutes);
