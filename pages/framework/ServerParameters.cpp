// The server-parameter catalogue and the reads and writes of parameters.
#include "pages/framework/ServerParameters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.sql.h"

namespace {

// Holds the fixed table of parameters and the functions that read and save their values as text.
// Cached reads go through FindServerParameter, and its callers differ in what they do when it
// returns false: take the caller's default, take the catalogue's, or apply a rule of their own.
// QueryServerParameter asks the database instead. Both saves pass the value through Checked first,
// but only SetServerParameter marks the cached list stale, so after UpdateServerParameter cached
// reads keep the old value until the list is reloaded.
const ServerParameterInfo_t kCatalogue[] = {
    {SP_DAILY_MAINTENANCE, "Enabled", "0", nullptr},
    {SP_DO_BACKUP, "DoBackup", "0", nullptr},
    {SP_DO_ARCHIVE, "DoArchive", "0", nullptr},
    {SP_PURGE_OPTIONS, "PurgeOptions", "0", nullptr},
    {SP_MAINTENANCE_TIME, "Time", "", nullptr},
    {SP_PURGE_CUTOFF_DAYS, "PurgeCutoff", "0", nullptr},
    {SP_PURGE_LAST_RUN, "PurgeLastRun", "", nullptr},
    {SP_ARCHIVE_CUTOFF_DAYS, "ArchiveCutoff", "0", nullptr},
    {SP_ARCHIVE_LAST_RUN, "ArchiveLastRun", "", nullptr},
    {SP_DEFAULT_DESTINATION, "MessageDestinationID", "0", nullptr},
    {SP_VIRUS_ACTION, "Action", "0", nullptr},
    {SP_VIRUS_SCAN_ENABLED, "Enable", nullptr, nullptr},
    {SP_BACKUP_LAST_RUN, "BackupLastRun", "", nullptr},
    {SP_SESSION_IP_LOCK, "SessionIPLock", "0", nullptr},
    {SP_FORCE_HTTPS, "ForceHTTPS", nullptr, nullptr},
    {SP_XLR_ENABLED, "Enabled", "", nullptr},
    {SP_MAIL_SERVER_DATABASE, "XLRConnection", "", nullptr},
    {SP_WORKER_THREADS, "WorkerThreads", nullptr, nullptr},
    {SP_ASSIGN_OWNERSHIP, "AssignOwnership", "", nullptr},
    {SP_ASSIGN_TICKET_BOX, "AssignTicketBox", "", nullptr},
    {SP_SYSTEM_EMAIL, "SystemEmailAddress", "", nullptr},
    {SP_UNSCANNABLE_ACTION, "UnscannableAction", "0", nullptr},
    {SP_SUSPICIOUS_ACTION, "SuspiciousAction", "0", nullptr},
    {SP_ASSIGN_TO_AGENT, "AssignToAgentID", "", nullptr},
    {SP_ASSIGN_TO_TICKET_BOX, "AssignToTicketBoxID", "", nullptr},
    {SP_ARCHIVE_REMOVE, "RemoveTickets", "0", nullptr},
    {SP_DB_TIMEOUT, "dbtimeout", "60", "60"},
    {SP_USE_CUTOFF_READ_DATE, "usecufoffreaddate", "0", "0"},
    {SP_CUTOFF_READ_DATE, "cufoffreaddate", "", ""},
    {SP_ENABLE_MY_TICKETS, "enableMyTickets", "0", "0"},
    {SP_ENABLE_PUBLIC_TICKET_BOXES, "enablePublicTicketBoxes", "0", "0"},
    {SP_ENABLE_AGENT_VIEWS, "enableAgentViews", "0", "0"},
    {SP_ASSIGN_TO_TICKET_CATEGORY, "AssignToTicketCategory", "", nullptr},
    {SP_ENABLE_SCHEDULED_REPORTS, "enableScheduledReports", "0", "0"},
    {SP_ENABLE_AGENT_ACTIVITY, "enableAgentActivity", "0", "0"},
    {SP_ENABLE_AGENT_AUTH, "enableAgentAuth", "0", "0"},
    {SP_ENABLE_TICKET_DELETE, "enableTicketDelete", "0", "0"},
    {SP_ENABLE_TICKET_CREATE, "enableTicketCreate", "0", "0"},
    {SP_ENABLE_TICKET_MOVE, "enableTicketMove", "0", "0"},
    {SP_ENABLE_TICKET_ESCALATE, "enableTicketEscalate", "0", "0"},
    {SP_ENABLE_TICKET_REASSIGN, "enableTicketReassign", "0", "0"},
    {SP_ENABLE_TICKET_RESTORE, "enableTicketRestore", "0", "0"},
    {SP_ENABLE_TICKET_OPEN, "enableTicketOpen", "0", "0"},
    {SP_ENABLE_TICKET_CLOSE, "enableTicketClose", "0", "0"},
    {SP_ENABLE_TICKET_MESSAGE_ADD, "enableTicketMessageAdd", "0", "0"},
    {SP_ENABLE_TICKET_MESSAGE_DELETE, "enableTicketMessageDelete", "0", "0"},
    {SP_MAX_TICKET_LOCK_TIME, "maxTicketLockTime", "60", "60"},
    {SP_TICKET_LIST_DATE, "ticketListDate", "0", "0"},
    {SP_VOIP_INTEGRATION, "voipintegration", "0", "0"},
    {SP_LOG_TO_DB, "logtodb", "", nullptr},
    {SP_DELETE_LOGS, "deletelogs", "", nullptr},
    {SP_DELETE_BACKUPS, "DeleteBackups", "0", nullptr},
    {SP_MASTER_SERVER, "MasterServerID", "0", nullptr},
    {SP_ARCHIVE_FOLDER, "ArchiveFolder", "", nullptr},
    {SP_BACKUP_FOLDER, "BackupFolder", "", nullptr},
    {SP_INBOUND_ATTACH, "InboundAttach", "", nullptr},
    {SP_OUTBOUND_ATTACH, "OutboundAttach", "", nullptr},
    {SP_DEFAULT_SPOOL_FOLDER, "DefaultSpoolFolder", "", nullptr},
    {SP_DEFAULT_TEMP_FOLDER, "DefaultTempFolder", "", nullptr},
    {SP_ENABLE_TICKET_MESSAGE_REVOKE, "enableTicketMessageRevoke", "0", "0"},
    {SP_ENABLE_TICKET_MESSAGE_RELEASE, "enableTicketMessageRelease", "0", "0"},
    {SP_ENABLE_TICKET_MESSAGE_RETURN, "enableTicketMessageReturn", "0", "0"},
    {SP_PLUGIN_VERSION, "PlugIn3cxVersion", "", "0"},
    {SP_CLIENT_VERSION, "TidewellClientVersion", "", "0"},
    {SP_NOTE_ATTACH, "NoteAttach", "", nullptr},
    {SP_TICKET_TRACKING, "TicketTracking", "0", "0"},
    {SP_CREATE_NEW_TICKET, "CreateNewTicket", "", nullptr},
    {SP_MATCH_METHOD, "MatchMethod", "", nullptr},
    {SP_ENABLE_GET_OLDEST_SEARCH, "enableGetOldestSearch", "0", "0"},
    {SP_CLOSE_TICKET_AFTER_SEND, "CloseTicketAfterSend", "2", "0"},
    {SP_AUTO_ROUTE_TO_INBOX, "AutoRouteToInbox", "2", "0"},
    {SP_SERVER_ID, "ServerID", nullptr, nullptr},
};

// The value, which must fit its column.
const std::string& Checked(const std::string& value) {
    // Both saves call this while building the arguments of Execute, so a refused value never
    // reaches the statement. The reference handed back is the caller's own string, not a copy.
    RequireFits(value, kValueLimit, "");
    return value;
}

}  // namespace

const ServerParameterInfo_t* FindServerParameterInfo(ServerParameterID id) {
    // The id is the key, not the name: "Enabled" stands for both SP_DAILY_MAINTENANCE and
    // SP_XLR_ENABLED. The result points into the static table, so it stays valid and is not the
    // caller's to free.
    auto it = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                           [id](const ServerParameterInfo_t& p) { return p.id == id; });
    return it == std::end(kCatalogue) ? nullptr : it;
}

bool FindServerParameter(CListCache& cache, ServerParameterID id, std::string& out) {
    ServerParametersRow row;
    // Find copies the row under the list's read lock, so no lock is held any more when out is
    // filled.
    if (!cache.m_ServerParameters.Find(id, row)) return false;
    out = row.DataValue;
    return true;
}

void GetServerParameter(CListCache& cache, ServerParameterID id, std::string& out,
                        const char* def) {
    // An empty cached value is a hit and does not fall back to def. A null def gives an empty
    // text.
    if (!FindServerParameter(cache, id, out)) out = def ? def : "";
}

std::string GetServerParameter(CListCache& cache, ServerParameterID id) {
    const ServerParameterInfo_t* info = FindServerParameterInfo(id);
    std::string value;
    // Takes missing, not settingsDefault: without a row SP_CLOSE_TICKET_AFTER_SEND reads as "2"
    // here, although its settings default is "0". An unknown id and an entry whose missing is null
    // both end as an empty text.
    GetServerParameter(cache, id, value, info && info->missing ? info->missing : "");
    return value;
}

bool QueryServerParameter(CODBCConn& db, ServerParameterID id, std::string& out) {
    const std::optional<std::string> value = kValue.One(db, id);
    // The optional keeps "no row" apart from a row with an empty value, which returns true and
    // empties out.
    if (!value) return false;
    out = *value;
    return true;
}

TextLimit ServerParameterLimit(const char* label) {
    // Built from the same kValueLimit that Checked applies, so the check of a typed field and the
    // check at saving cannot drift apart.
    return AtMost(kValueLimit.characters, label, kValueLimit.column);
}

void SetServerParameter(CODBCConn& db, CListCache& cache, ServerParameterID id,
                        const std::string& value) {
    kSetValue.Execute(db, Checked(value), id);
    // Marked only after the write: a reload that fell between an earlier mark and the write would
    // load the old value and count as fresh. If Execute throws, the list is not marked.
    cache.MarkStale(cache.m_ServerParameters);
}

void UpdateServerParameter(CODBCConn& db, ServerParameterID id, const std::string& value) {
    kSetValue.Execute(db, Checked(value), id);
}

bool IsVirusScanEnabled(CListCache& cache) {
    std::string value;
    // The missing row is tested first, so value is compared only when it was filled. Just the
    // exact text "0" switches scanning off; an empty value or "00" leaves it on.
    return !FindServerParameter(cache, SP_VIRUS_SCAN_ENABLED, value) || value != "0";
}

int WorkerThreadCount(CListCache& cache, int current) {
    std::string value;
    // A missing row returns current as it is, without the limits below.
    if (!FindServerParameter(cache, SP_WORKER_THREADS, value)) return current;
    const int count = std::atoi(value.c_str());
    // The result lies between 1 and 32: "8" gives 8 and "40" gives 32. atoi reads text without a
    // leading number as 0, so an empty value gives 1.
    return count < 1 ? 1 : count > 32 ? 32 : count;
}

int ThreeWaySetting(const std::string& value) {
    // The text is compared whole and not as a number, so "01" gives 2.
    if (value == "0") return 0;
    if (value == "1") return 1;
    return 2;
}

int SavedQueryTimeout(int seconds) {
    // 45 becomes 60 and 90 stays 90; there is no upper limit.
    return seconds < 60 ? 60 : seconds;
}

int SavedTicketLockTime(int minutes) {
    // 19 becomes 60, while 20 is kept as typed.
    return minutes >= 1 && minutes <= 19 ? 60 : minutes;
}
