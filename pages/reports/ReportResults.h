// The stored results of scheduled reports as the schedule and result pages share them: their
// folder, removing one with its file, and the texts of their outcomes and dates.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>

class CODBCConn;

// The outcome of a scheduled run as the result lists name it: "Unknown", "Success" or "Fail".
const char* ResultName(int code);
// A date of the schedule and result pages, with its time unless time is false; a NULL date gives
// the text for "none" (text 9).
std::string ScheduleDateText(const std::optional<TIMESTAMP_STRUCT>& when, bool time = true);
// A date of the schedule and result lists: a NULL date reads "Unknown".
std::string ReportDateOrUnknown(const std::optional<TIMESTAMP_STRUCT>& when);
// The report folder without trailing backslashes; throws kErrInvalid when it is not configured, so
// that nothing is deleted while the result files could not be found.
std::string ReportFolder();
// A report folder as a path of this host: folders may be configured with '\\' separators.
std::string HostFolder(std::string folder);
// Deletes one stored result's rows and file (a missing file is ignored); the result's own row
// stays for the caller.
void DeleteResultRowsAndFile(CODBCConn& db, const std::string& folder, int resultId);
