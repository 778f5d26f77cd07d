// The configuration report and the effective-rights page. The report collects description/value
// lines in a map ordered byte-wise by description (the first line of a description wins) and
// writes them as XML rows or CSV; secrets in the database connection text are masked.
#include "pages/admin/ReportSysConfig.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "OrvVersion.h"
#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "foundation/CsvText.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/admin/ReportSysConfig.sql.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/ServerParameters.h"
#include "platform/EngineService.h"
#include "platform/Isapi.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// The limit counts characters, not bytes, so Cut does not end a shown value in the middle of a
// multi-byte character.
constexpr size_t kLineMax = 255;

// Object kinds of the rights form: object type and which request id names the object.
struct ObjectKind {
    int objectType;
    // A pointer to member lets one constant table serve every request: ComputeEffectiveRights
    // applies it to its own object to fetch the posted id.
    int CReportSysConfig::*actualId;  // null: the type's default object
};
// The position in this table is the posted ObjectID: 0 is an agent, 2 a ticket box, 7 the standard
// responses. Reordering the entries changes what the form's numbers mean, and a further entry
// stays out of reach until the upper bound in ComputeEffectiveRights is raised with it.
const ObjectKind kObjectKinds[] = {
    {kObjectAgent, &CReportSysConfig::m_AgentOID},
    {kObjectGroup, &CReportSysConfig::m_GroupOID},
    {kObjectTicketBox, &CReportSysConfig::m_TicketBoxID},
    {kObjectTicketCategory, &CReportSysConfig::m_TicketCategoryID},
    {kObjectContacts, nullptr},
    {kObjectScheduledReports, nullptr},
    {kObjectStandardReports, nullptr},
    {kObjectStdResponses, nullptr},
};

// Server parameter ids that no installation's rows fill, as ranges.
const std::initializer_list<std::pair<int, int>> kUnseededParameterIds = {
    {14, 19}, {22, 22}, {30, 31}, {60, 65}, {76, 77}};

// Both ends of a range belong to it: {14, 19} matches 14 through 19 and {22, 22} matches 22 alone.
bool InList(int id, std::initializer_list<std::pair<int, int>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [id](const auto& r) { return id >= r.first && id <= r.second; });
}

std::string Cut(const std::string& text) {
    return Utf8FirstCharacters(text, kLineMax);
}

// The result of the read is not checked; the text starts empty, and the report shows whatever the
// read leaves in it.
std::string RegText(const char* subKey, const char* name) {
    std::string value;
    RegReadString(HKEY_LOCAL_MACHINE, subKey, name, value);
    return value;
}

// The level one group's own rows give on an object, or on the type's default object while the
// object follows the default rights (a NULL maximum is no right: 0).
int GroupAccessLevel(CODBCConn& db, int groupId, int objectType, int actualId) {
    // A missing object and one flagged useDefault both end at the default level of the type. With
    // actualId 0 the flag does not matter, because the row found is the default object itself. For
    // example, ticket box 12 with useDefault 1 takes its level from kDefaultLevel; with 0 or NULL
    // it takes it from its own rows.
    const std::optional<ObjectRow> object = kObject.One(db, objectType, actualId);
    if (object && (actualId == 0 || object->useDefault.value_or(0) == 0))
        return kObjectLevel.One(db, object->id, groupId).value_or(0);
    return kDefaultLevel.One(db, objectType, groupId).value_or(0);
}

}  // namespace

CReportSysConfig::CReportSysConfig(CISAPIData* request) : CXMLDataClass(request) {}

// Closes a descriptor that is still open but leaves the file on disk, since its path has already
// been handed to the page entry for the download.
CReportSysConfig::~CReportSysConfig() {
    if (m_tempFile >= 0) ::close(m_tempFile);
}

// The configuration page always writes its report after the action, while the rights page leaves
// the writing to "show" when an action is posted and writes the plain form itself when none is.
int CReportSysConfig::Run(PageEntry_t& entry) {
    static const CActionMap<CReportSysConfig, PageEntry_t&> kConfigurationActions{
        {"download", &CReportSysConfig::StartDownload},
    };
    static const CActionMap<CReportSysConfig> kRightsActions{
        {"show", &CReportSysConfig::ShowEffectiveRights},
    };
    const std::optional<std::string> action = kActionForm.Read(*m_request).action;
    const variants::ReportSysConfig page = entry.variant.As<variants::ReportSysConfig>();
    if (page == variants::ReportSysConfig::Configuration) {
        // Must run before WriteConfiguration: "download" opens the temporary file and sets
        // m_CsvMode, which decides between CSV and XML rows.
        if (action) kConfigurationActions.Dispatch(*this, *action, entry);
        try {
            WriteConfiguration(entry);
        } catch (...) {
            // A report that failed halfway must not stay behind as a file. The bare throw then
            // passes the original exception on unchanged.
            if (m_CsvMode) DropTempFile();
            throw;
        }
    } else if (page == variants::ReportSysConfig::EffectiveRights) {
        if (!action) {
            m_AgentGroup = 0;
            m_ObjectID = 0;
            m_LevelShown = false;
            WriteEffectiveRights();
        } else {
            kRightsActions.Dispatch(*this, *action);
        }
    }
    return 0;
}

// Prepares the download only; the content follows when Run goes on to WriteConfiguration.
// m_CsvMode is set last, once the file exists and the entry knows its path.
void CReportSysConfig::StartDownload(PageEntry_t& entry) {
    std::error_code ignored;
    // With an error code argument, a failing lookup returns an empty path instead of throwing, and
    // the next line then falls back to /tmp.
    std::string folder = std::filesystem::temp_directory_path(ignored).string();
    if (folder.empty()) folder = "/tmp";
    std::string pattern = folder + "/orvXXXXXX";
    // mkstemp replaces the six X in the buffer itself and opens the new file, so pattern holds the
    // real name afterwards. That is why the path is stored only after the call.
    m_tempFile = ::mkstemp(pattern.data());
    if (m_tempFile < 0) ORV_THROW(kErrSystem, "Error creating temp file", 1, "");
    m_tempPath = pattern;
    entry.SetTempFileDownload(m_tempPath.c_str(), "Report.csv");
    m_CsvMode = true;
}

// Copies the posted form into the members, because both the computation and the page output read
// them from there. The level has to be computed before the page is written, and an exception from
// the computation leaves the page unwritten.
void CReportSysConfig::ShowEffectiveRights() {
    m_LevelShown = true;
    const RightsForm form = kRightsForm.Read(*m_request);
    m_AgentGroup = form.agentGroup;
    m_ObjectID = form.objectId;
    m_AgentID = form.agentId;
    m_GroupID = form.groupId;
    m_AgentOID = form.agentOid;
    m_GroupOID = form.groupOid;
    m_TicketBoxID = form.boxId;
    m_TicketCategoryID = form.categoryId;
    ComputeEffectiveRights();
    WriteEffectiveRights();
}

// The left-out ids are tested first, so an id that lies in both groups of ranges stays hidden. The
// ranges work on the numeric ids: a new parameter numbered inside one of them is hidden or shown
// as a switch without any further change here.
bool CReportSysConfig::DecodeParameter(int id, const std::string& stored, std::string& shown) {
    // Rows the report leaves out: unseeded ids and the settings it does not show.
    if (InList(id, kUnseededParameterIds) ||
        InList(id, {{SP_VIRUS_ACTION, SP_VIRUS_SCAN_ENABLED},
                    {SP_XLR_ENABLED, SP_MAIL_SERVER_DATABASE},
                    {SP_UNSCANNABLE_ACTION, SP_SUSPICIOUS_ACTION},
                    {SP_ENABLE_AGENT_AUTH, SP_ENABLE_TICKET_MESSAGE_DELETE},
                    {SP_ENABLE_TICKET_MESSAGE_REVOKE, SP_PLUGIN_VERSION}}))
        return false;
    if (InList(id, {{SP_DAILY_MAINTENANCE, SP_PURGE_OPTIONS},
                    {SP_SESSION_IP_LOCK, SP_SESSION_IP_LOCK},
                    {SP_FORCE_HTTPS, SP_FORCE_HTTPS},
                    {SP_USE_CUTOFF_READ_DATE, SP_ENABLE_AGENT_VIEWS},
                    {SP_ENABLE_SCHEDULED_REPORTS, SP_ENABLE_AGENT_ACTIVITY},
                    {SP_VOIP_INTEGRATION, SP_LOG_TO_DB}})) {
        // Text that does not start with a number reads as 0 and shows as "Disabled"; any non-zero
        // number shows as "Enabled".
        shown = std::atoi(stored.c_str()) != 0 ? "Enabled" : "Disabled";
        return true;
    }
    static const char* const kArchiveRemove[] = {"Nothing", "Messages", "Tickets and Messages"};
    static const char* const kListDate[] = {"Latest Ticket Open Date",
                                            "Latest Inbound/Outbound Message or Note Date",
                                            "First Inbound Message Date"};
    static const char* const kTracking[] = {
        "Place Ticket Tracking Data in Subject of Outbound Messages",
        "Place Ticket Tracking Data in Body of Outbound Messages",
        "Do not add Ticket Tracking Data to Outbound Messages"};
    const char* const* choices = id == SP_ARCHIVE_REMOVE     ? kArchiveRemove
                                 : id == SP_TICKET_LIST_DATE ? kListDate
                                 : id == SP_TICKET_TRACKING  ? kTracking
                                                             : nullptr;
    shown = stored;
    // Only the exact texts "0", "1" and "2" are translated, which keeps the index inside the
    // three-entry tables. A ticket list date of "1" becomes the second text of kListDate, while
    // "3" or an empty value is shown as stored.
    if (choices && (stored == "0" || stored == "1" || stored == "2"))
        shown = choices[stored[0] - '0'];
    return true;
}

void CReportSysConfig::CollectParameters(Lines& lines) {
    for (const ParameterRow& row : kParameters.All(Db())) {
        std::string shown;
        // Needs the request's cached list of destinations, which the static DecodeParameter cannot
        // reach. An id that is not in the list shows as "Undefined".
        if (row.id == SP_DEFAULT_DESTINATION) {
            IdTextRow_t destination;
            shown = m_request->m_cache->m_MessageDestinations.Find(std::atoi(row.value.c_str()),
                                                                   destination)
                        ? destination.Text
                        : "Undefined";
        } else if (!DecodeParameter(row.id, row.value, shown)) {
            continue;
        }
        // emplace keeps an existing entry. Since the parameters are collected before the further
        // lines, a parameter's description also wins over an equal fixed one.
        lines.emplace(row.description, Cut(shown));
    }
}

void CReportSysConfig::CollectFurtherLines(Lines& lines) {
    const char* product = ORV_PRODUCT_KEY;
    const char* msg = ORV_PRODUCT_KEY "\\MsgComponent";
    // The login is stored encrypted and has to be decrypted before masking, which looks for
    // readable keys.
    CORVString login(RegText(product, "DBLogin"));
    login.Decrypt();
    lines.emplace("URL Subdirectory", Cut(m_request->m_urlSubDir));
    // The second Cut is needed because masking can lengthen the text: a one-letter password turns
    // into eight asterisks, and each separator gains a blank.
    lines.emplace("Database Login", Cut(MaskConnectionString(Cut(login.str()))));
    lines.emplace("Database Type", Cut(RegText(product, "DBType")));
    lines.emplace("Install Path", Cut(RegText(product, "InstallPath")));
    const std::pair<const char*, Component> parts[] = {
        {"Version of orvhost", Component::kHost},
        {"Version of liborvisapi.so", Component::kExtension},
        {"Version of the database schema", Component::kSchema},
        {"Version of the engine stand-in", Component::kEngine}};
    for (const auto& [description, part] : parts) {
        std::string version;
        GetComponentVersion(part, version);
        lines.emplace(description, Cut(version));
    }
    lines.emplace("Lumora Tidewell Version", Cut(RegText(product, "Version")));
    lines.emplace("Outbound Attachment Folder", Cut(RegText(msg, "OutboundAttachFolder")));
    lines.emplace("Inbound Attachment Folder", Cut(RegText(msg, "InboundAttachFolder")));
    lines.emplace("Spool Folder", Cut(RegText(msg, "SpoolFolder")));
}

void CReportSysConfig::WriteConfiguration(PageEntry_t&) {
    Lines lines;
    CollectParameters(lines);
    CollectFurtherLines(lines);
    if (m_CsvMode) {
        WriteCsv(lines);
        return;
    }
    CXMLDocument& doc = PageDoc();
    for (const auto& [description, value] : lines)
        CXMLChild(doc, "Row").Attr("Description", description).Attr("Value", value);
}

void CReportSysConfig::WriteCsv(const Lines& lines) {
    std::string text = "Description, Value\r\n";
    for (const auto& [description, value] : lines)
        text += CsvCell(description) + "," + CsvCell(value) + "\r\n";
    // A short write would send a cut report as if it were whole.
    size_t done = 0;
    // write may accept only part of the data, so the loop goes on from the first unwritten byte. A
    // result of 0 counts as a failure too, as it would otherwise repeat without progress.
    while (done < text.size()) {
        const ssize_t n = ::write(m_tempFile, text.data() + done, text.size() - done);
        if (n <= 0) ORV_THROW(kErrSystem, "Error writing temp file", 1, "");
        done += static_cast<size_t>(n);
    }
    const int fd = m_tempFile;
    // The member is cleared before the close, so neither DropTempFile nor the destructor closes
    // the same descriptor number again if close reports an error. That error matters because a
    // delayed write failure may show up only here.
    m_tempFile = -1;
    if (::close(fd) != 0) ORV_THROW(kErrSystem, "Error writing temp file", 1, "");
}

// Works whether or not WriteCsv has already closed the descriptor, and does nothing when no file
// was created.
void CReportSysConfig::DropTempFile() {
    if (m_tempFile >= 0) ::close(m_tempFile);
    m_tempFile = -1;
    if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

// Walks the text item by item and rebuilds it with "; " between items. "DSN=a;PWD={x;y};UID=u"
// becomes "DSN=a; PWD=********; UID=u": the first semicolon inside the braces is skipped because
// the search for the item's end resumes at the closing brace.
std::string CReportSysConfig::MaskConnectionString(const std::string& text) {
    // Items are "key=value" separated by ';'; a value in braces may itself hold ';'.
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        size_t semi = text.find(';', pos);
        // An equals sign that lies behind the next semicolon belongs to a later item. In
        // "Trusted;DSN=a" the first item therefore has no key and is copied as it stands.
        if (eq != std::string::npos && (semi == std::string::npos || eq < semi)) {
            const std::string key = AsciiLower(text.substr(pos, eq - pos));
            size_t valueEnd = semi;
            // Without a closing brace the value runs to the end of the text. This can happen
            // because the caller cuts the login before masking it; a secret value is then masked
            // through to the end.
            if (eq + 1 < text.size() && text[eq + 1] == '{') {
                const size_t close = text.find('}', eq + 1);
                valueEnd = close == std::string::npos ? std::string::npos : text.find(';', close);
            }
            // Matching part of the lowercased key also catches "Password" and keys with blanks
            // around them.
            const bool secret =
                key.find("pwd") != std::string::npos || key.find("pass") != std::string::npos;
            out += text.substr(pos, eq + 1 - pos);
            if (secret)
                out += "********";
            else
                out += text.substr(
                    eq + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - eq - 1);
            // Moves the end of the item from the first semicolon found to the one behind the
            // braces, so the next round starts at a real item.
            semi = valueEnd;
        } else {
            out += text.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        }
        if (semi == std::string::npos) break;
        out += "; ";
        pos = semi + 1;
    }
    return out;
}

void CReportSysConfig::GetComponentVersion(Component part, std::string& out) const {
    std::string version;
    switch (part) {
        case Component::kHost: {
            // The host names itself "orvhost/<version>".
            if (const std::optional<std::string> software =
                    CISAPIData::ServerVariable(m_request->Ecb(), "SERVER_SOFTWARE")) {
                version = *software;
                // "orvhost/2.1" gives "2.1"; a name without a slash is kept whole.
                const size_t slash = version.find('/');
                if (slash != std::string::npos) version.erase(0, slash + 1);
            }
            break;
        }
        case Component::kExtension:
            version = ORV_VERSION_TEXT;
            break;
        case Component::kSchema:
            version = RegText(ORV_PRODUCT_KEY, "SchemaVersion");
            break;
        case Component::kEngine:
            version = TheEngineProvider()->Version();
            break;
    }
    out.clear();
    // Brings differently written versions into one form: "8, 0, 1" becomes "8.0.1", as commas turn
    // into dots and blanks are dropped.
    for (char c : version) {
        if (c == ',') c = '.';
        if (c != ' ') out += c;
    }
    if (out.empty()) out = "N/A";
}

void CReportSysConfig::ComputeEffectiveRights() {
    // The number comes from the posted form and is used as an index into kObjectKinds right below,
    // so it has to be checked first.
    if (m_ObjectID < 0 || m_ObjectID > 7)
        ORV_THROW(kErrRequiredValue, "Please choose a valid object.", 0, "ObjectID");
    const ObjectKind& kind = kObjectKinds[m_ObjectID];
    const int actualId = kind.actualId ? this->*kind.actualId : 0;
    // 0 asks for an agent, whose level CAccessLevels works out; any other value asks for a group,
    // judged by the group's rows alone.
    if (m_AgentGroup == 0)
        m_Level =
            domain::CAccessLevels::Instance().Level(Db(), m_AgentID, kind.objectType, actualId);
    else
        m_Level = GroupAccessLevel(Db(), m_GroupID, kind.objectType, actualId);
    if (m_Level < 0 || m_Level > 5)
        ORV_THROW(kErrInvalid, "Process failed to return valid right level!", 1, "");
}

void CReportSysConfig::WriteEffectiveRights() {
    CXMLDocument& doc = PageDoc();
    CXMLChild rights(doc, "EffectiveRights");
    rights.Attr("AgentID", m_AgentID)
        .Attr("GroupID", m_GroupID)
        .Attr("AgentGroup", m_AgentGroup)
        .Attr("ObjectID", m_ObjectID)
        .Attr("AgentOID", m_AgentOID)
        .Attr("GroupOID", m_GroupOID)
        .Attr("TicketBoxID", m_TicketBoxID)
        .Attr("TicketCategoryID", m_TicketCategoryID);
    // The plain form carries no Level attribute, which distinguishes it from a computed level of
    // 0.
    if (m_LevelShown) rights.Attr("Level", m_Level);
    ListAllAgentNames();
    ListGroupNames();
    ListTicketBoxNames(doc);
    ListAllTicketCategories(doc);
}
