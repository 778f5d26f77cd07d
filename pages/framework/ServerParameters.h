// Server parameters: the numbered settings of the ServerParameters table that the engine
// service shares. The catalogue of the ids this system uses, reads through the reference cache
// with the catalogue's defaults, direct reads and the two forms of saving.
#pragma once

#include <string>

class CListCache;
class CODBCQuery;

enum ServerParameterID : int {
    SP_DAILY_MAINTENANCE = 1,
    SP_DO_BACKUP = 2,
    SP_DO_ARCHIVE = 3,
    SP_PURGE_OPTIONS = 4,  // bits: 1 tickets, 2 trash, 4 response usage, 8 alerts, 16 contacts
    SP_MAINTENANCE_TIME = 5,
    SP_PURGE_CUTOFF_DAYS = 6,
    SP_PURGE_LAST_RUN = 7,
    SP_ARCHIVE_CUTOFF_DAYS = 8,
    SP_ARCHIVE_LAST_RUN = 9,
    SP_DEFAULT_DESTINATION = 10,
    SP_VIRUS_ACTION = 11,
    SP_VIRUS_SCAN_ENABLED = 12,
    SP_BACKUP_LAST_RUN = 13,
    SP_SESSION_IP_LOCK = 23,
    SP_FORCE_HTTPS = 25,
    SP_XLR_ENABLED = 26,
    SP_XLR_CONNECTION = 28,
    SP_WORKER_THREADS = 29,
    SP_ASSIGN_OWNERSHIP = 32,
    SP_ASSIGN_TICKET_BOX = 33,
    SP_SYSTEM_EMAIL = 34,
    SP_UNSCANNABLE_ACTION = 35,
    SP_SUSPICIOUS_ACTION = 36,
    SP_ASSIGN_TO_AGENT = 37,
    SP_ASSIGN_TO_TICKET_BOX = 38,
    SP_ARCHIVE_REMOVE = 39,
    SP_DB_TIMEOUT = 40,
    SP_USE_CUTOFF_READ_DATE = 41,
    SP_CUTOFF_READ_DATE = 42,
    SP_ENABLE_MY_TICKETS = 43,
    SP_ENABLE_PUBLIC_TICKET_BOXES = 44,
    SP_ENABLE_AGENT_VIEWS = 45,
    SP_ASSIGN_TO_TICKET_CATEGORY = 46,
    SP_ENABLE_SCHEDULED_REPORTS = 47,
    SP_ENABLE_AGENT_ACTIVITY = 48,
    SP_ENABLE_AGENT_AUTH = 49,
    SP_ENABLE_TICKET_DELETE = 50,  // 50-59: one activity switch per ticket action
    SP_ENABLE_TICKET_CREATE = 51,
    SP_ENABLE_TICKET_MOVE = 52,
    SP_ENABLE_TICKET_ESCALATE = 53,
    SP_ENABLE_TICKET_REASSIGN = 54,
    SP_ENABLE_TICKET_RESTORE = 55,
    SP_ENABLE_TICKET_OPEN = 56,
    SP_ENABLE_TICKET_CLOSE = 57,
    SP_ENABLE_TICKET_MESSAGE_ADD = 58,
    SP_ENABLE_TICKET_MESSAGE_DELETE = 59,
    SP_MAX_TICKET_LOCK_TIME = 66,
    SP_TICKET_LIST_DATE = 67,
    SP_VOIP_INTEGRATION = 68,
    SP_LOG_TO_DB = 69,
    SP_DELETE_LOGS = 70,
    SP_DELETE_BACKUPS = 71,
    SP_MASTER_SERVER = 72,
    SP_ARCHIVE_FOLDER = 73,
    SP_BACKUP_FOLDER = 74,
    SP_INBOUND_ATTACH = 79,
    SP_OUTBOUND_ATTACH = 80,
    SP_DEFAULT_SPOOL_FOLDER = 81,
    SP_DEFAULT_TEMP_FOLDER = 82,
    SP_ENABLE_TICKET_MESSAGE_REVOKE = 84,
    SP_ENABLE_TICKET_MESSAGE_RELEASE = 85,
    SP_ENABLE_TICKET_MESSAGE_RETURN = 86,
    SP_PLUGIN_VERSION = 87,
    SP_CLIENT_VERSION = 88,
    SP_NOTE_ATTACH = 89,
    SP_TICKET_TRACKING = 90,
    SP_CREATE_NEW_TICKET = 91,
    SP_MATCH_METHOD = 92,
    SP_ENABLE_GET_OLDEST_SEARCH = 93,
    SP_CLOSE_TICKET_AFTER_SEND = 94,
    SP_AUTO_ROUTE_TO_INBOX = 95,
    SP_SERVER_ID = 1000,  // pseudo row: this server's number from the configuration
};

// One id of the catalogue.
struct ServerParameterInfo_t {
    int id;
    const char* name;  // element and form name in the pages
    // What a reader takes when the row is missing; null where a missing row has a rule of its
    // own (12 scanning stays on, 25 no HTTPS check, 29 worker count unchanged, 1000).
    const char* missing;
    // What the custom-settings page shows for a missing row; null when it does not show it.
    const char* settingsDefault;
};

// The catalogue entry of id, or null for an id this system does not use.
const ServerParameterInfo_t* FindServerParameterInfo(int id);

// Reads through the cache. True and out := the value when the id is cached (an empty value
// counts as present); false leaves out as it was.
bool FindServerParameter(CListCache& cache, int id, std::string& out);
// out := the cached value, or def when the id is not cached.
void GetServerParameter(CListCache& cache, int id, std::string& out, const char* def);
// The cached value, or the catalogue's value for a missing row ("" when it has none).
std::string GetServerParameter(CListCache& cache, int id);

// Reads the table itself, bypassing the cache (settings pages, values another process
// changes). False when there is no row; out is then left as it was.
bool QueryServerParameter(CODBCQuery& query, int id, std::string& out);

// Saves through the page base: the value is cut to the column (255 bytes, never inside a
// character), the row updated, and the cached list marked stale for the next job. A missing row
// changes nothing and reports nothing; database errors throw ODBCError_t.
void SetServerParameter(CODBCQuery& query, CListCache& cache, int id, const std::string& value);
// The direct save of the settings pages: at most 254 bytes, the cache is not marked (the page
// asks for the immediate reload itself).
void UpdateServerParameter(CODBCQuery& query, int id, const std::string& value);

// Rules of single parameters.
// Scanning runs unless parameter 12 is exactly "0" (a missing row included).
bool IsVirusScanEnabled(CListCache& cache);
// Number of workers from parameter 29: 0 gives 1, above 32 gives 32; a missing row keeps
// current.
int WorkerThreadCount(CListCache& cache, int current);
// 94 and 95: "0" gives 0, "1" gives 1, anything else (a missing row too) 2.
int ThreeWaySetting(const std::string& value);
// The values the custom-settings page stores: a query time-out below 60 seconds becomes 60; a
// ticket lock time of 1 to 19 minutes becomes 60, 0 stays 0.
int SavedQueryTimeout(int seconds);
int SavedTicketLockTime(int minutes);
