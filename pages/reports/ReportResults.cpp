// The stored results shared by the schedule and result pages.
#include "pages/reports/ReportResults.h"

#include <unistd.h>

#include <algorithm>

#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "pages/framework/DateText.h"
#include "pages/reports/ReportResults.sql.h"

// Finds the folder of the stored report files, removes a result's rows and file, and turns result
// codes and dates into text. The folder keeps its configured spelling until HostFolder changes the
// separators just before a file is touched, so callers pass the configured form to
// DeleteResultRowsAndFile.
std::string ReportFolder() {
    std::string path;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", path);
    while (!path.empty() && path.back() == '\\') path.pop_back();
    // Tested after the stripping, so a value made only of backslashes is refused like a missing
    // one.
    if (path.empty())
        ORV_THROW(kErrInvalid, "The report folder (ReportPath) is not configured.", 1, "");
    return path;
}

void DeleteResultRowsAndFile(CODBCConn& db, const std::string& folder, int resultId) {
    kDeleteResultRows.Execute(db, resultId);
    // Without a stored name the text is empty, and the function ends below before any file is
    // touched.
    const std::string name = kResultFile.One(db, resultId).value_or("");
    // Result files are plain names inside the folder; anything with a separator is refused.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name == "." || name == "..")
        return;
    ::unlink((HostFolder(folder) + "/" + name).c_str());
}

std::string HostFolder(std::string folder) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

std::string ScheduleDateText(const std::optional<TIMESTAMP_STRUCT>& when, bool time) {
    CORVString text;
    GetDateTimeString(when, &text, true, time);
    return text.str();
}

std::string ReportDateOrUnknown(const std::optional<TIMESTAMP_STRUCT>& when) {
    return when ? ScheduleDateText(when) : std::string("Unknown");
}

// Codes outside 0 to 2 give an empty text.
const char* ResultName(int code) {
    static const char* const kNames[] = {"Unknown", "Success", "Fail"};
    return code >= 0 && code <= 2 ? kNames[code] : "";
}
