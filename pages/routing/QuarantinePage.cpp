// The quarantine page. Files stay where the scanner put them until an administrator acts; a row
// only ever names a location where its file is, so a file that is gone marks the row deleted and
// a move that fails leaves row and file as they were.
#include "pages/routing/QuarantinePage.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/ODBCQuery.h"
#include "foundation/AttachFns.h"
#include "foundation/DirectoryPath.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStateDeleted = 3;
constexpr int kStateQuarantined = 4;
constexpr int kStateRepaired = 5;
constexpr int kStateRestored = 9;

bool InQuarantine(int state) {
    return state == 4 || state == 7 || state == 8;
}

// The quarantine path of a stored location, or "" when the location cannot name a file in the
// quarantine folder; the missing-folder exception passes through.
std::string QuarantinePath(const std::string& location) {
    std::string path;
    if (!GetQuarantineFilePath(location.c_str(), &path)) return "";
    return path;
}

bool PathExists(const std::string& path) {
    return !path.empty() && FileExists(path.c_str());
}

// Renames, or copies and removes when the folders lie on different file systems.
bool MoveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return false;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
    fs::remove(from, ec);
    return true;
}

}  // namespace

int CQuarantinePage::Run(PageEntry_t&) {
    RequireAdmin();
    m_request->GetURLInt("CurrentPage", m_currentPage, true);
    if (!m_request->IsXMLRequest()) {
        ListFiles();
        return 0;
    }
    std::string action = "list";
    m_request->GetXMLFormString("Action", action, true);
    int id = 0;
    if (action == "delete" || action == "repair" || action == "restore")
        m_request->GetXMLFormInt("selectId", id, false);
    if (action == "delete")
        DeleteFile(id);
    else if (action == "deleteall")
        DeleteAll();
    else if (action == "repair")
        RepairFile(id);
    else if (action == "repairall")
        RepairAll();
    else if (action == "restore")
        RestoreFile(id);
    return 0;
}

void CQuarantinePage::ListFiles() {
    CODBCQuery& query = *m_request->m_statement;
    int32_t id = 0, size = 0;
    unsigned char inbound = 0;
    char name[256], location[256], mediaType[126], mediaSubType[126], virus[126];
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &len);
    query.BindCol(name, sizeof name, &len);
    query.BindCol(location, sizeof location, &len);
    query.BindCol(size, &len);
    query.BindCol(mediaType, sizeof mediaType, &len);
    query.BindCol(mediaSubType, sizeof mediaSubType, &len);
    query.BindCol(virus, sizeof virus, &len);
    query.BindColBit(inbound, &len);
    query.Execute(
        "SELECT AttachmentID,FileName,AttachmentLocation,FileSize,MediaType,MediaSubType,"
        "VirusName,IsInbound FROM Attachments WHERE VirusScanStateID IN (4,7,8) ORDER BY "
        "FileName");

    const int perPage = SessionRowsPerPage();
    const long long first = static_cast<long long>(m_currentPage - 1) * perPage + 1;
    const long long last = static_cast<long long>(m_currentPage) * perPage;
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Quarantine", nullptr, false, true);
    doc.EnterElement();
    long long row = 0;
    for (;;) {
        id = size = 0;
        name[0] = location[0] = mediaType[0] = mediaSubType[0] = virus[0] = '\0';
        if (query.Fetch() != 0) break;
        ++row;
        if (row < first || row > last) continue;
        doc.AddElement("File", nullptr, false, true);
        const int file = doc.GetChild();
        doc.SetAttribute(file, "ID", id);
        doc.SetAttribute(file, "Size", size);
        doc.EnterElement();
        const std::string path = QuarantinePath(location);
        CORVString media;
        media.Format("%s/%s", mediaType, mediaSubType);
        const std::pair<const char*, std::string> children[] = {
            {"Name", name},
            {"Location", PathExists(path) ? path : std::string("file not found")},
            {"MediaType", media.c_str()},
            {"VirusName", virus},
        };
        for (const auto& [element, text] : children) {
            doc.AddElement(element, nullptr, false, true);
            doc.SetElementData(doc.GetChild(), text, true);
        }
        doc.LeaveElement();
    }
    doc.LeaveElement();

    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
                      folder) != 0)
        folder.clear();
    doc.AddElement("QuarantineFolder", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), folder, true);

    const long long pages = row == 0 ? 1 : (row + perPage - 1) / perPage;
    doc.AddElement("Page", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Current", m_currentPage);
    doc.SetAttribute(doc.GetChild(), "Count", static_cast<int>(pages));
}

CQuarantinePage::Item CQuarantinePage::ReadItem(int id) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t key = id;
    Item item;
    char location[256] = {};
    unsigned char inbound = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(key);
    query.BindCol(location, sizeof location, &len);
    query.BindCol(item.state, &len);
    query.BindColBit(inbound, &len);
    query.Execute(
        "SELECT AttachmentLocation,VirusScanStateID,IsInbound FROM Attachments WHERE "
        "AttachmentID=?");
    if (query.Fetch() != 0) {
        CORVString message;
        message.Format("Error - Invalid AttachmentID %d\n", id);
        ORV_THROW(771, message, 0, "");
    }
    item.id = id;
    item.location = location;
    item.inbound = inbound != 0;
    return item;
}

std::vector<CQuarantinePage::Item> CQuarantinePage::ReadItems(const char* sql) {
    CODBCQuery& query = *m_request->m_statement;
    Item item;
    char location[256];
    unsigned char inbound = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(item.id, &len);
    query.BindCol(location, sizeof location, &len);
    query.BindCol(item.state, &len);
    query.BindColBit(inbound, &len);
    query.Execute(sql);
    std::vector<Item> items;
    for (;;) {
        location[0] = '\0';
        if (query.Fetch() != 0) break;
        item.location = location;
        item.inbound = inbound != 0;
        items.push_back(item);
    }
    return items;
}

void CQuarantinePage::SetState(int id, int state) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t newState = state, key = id;
    query.Initialize(1, 0);
    query.BindParam(newState);
    query.BindParam(key);
    query.Execute("UPDATE Attachments SET VirusScanStateID=? WHERE AttachmentID=?");
}

void CQuarantinePage::DeleteFile(int id) {
    const Item item = ReadItem(id);
    if (!InQuarantine(item.state)) ORV_THROW(771, "Error - File no longer in quarantine\n", 0, "");
    RemoveFile(item);
}

void CQuarantinePage::RemoveFile(const Item& item) {
    const std::string path = QuarantinePath(item.location);
    if (PathExists(path)) std::remove(path.c_str());
    SetState(item.id, kStateDeleted);
}

void CQuarantinePage::DeleteAll() {
    for (const Item& item :
         ReadItems("SELECT AttachmentID,AttachmentLocation,VirusScanStateID,IsInbound FROM "
                   "Attachments WHERE VirusScanStateID IN (4,7,8) "))
        RemoveFile(item);
}

void CQuarantinePage::RepairFile(int id) {
    const Item item = ReadItem(id);
    if (item.state != kStateQuarantined)
        ORV_THROW(771, "Error - File no longer in quarantine\n", 0, "");
    TryRepair(item);
    if (m_repaired == 0) WritePostResults(false, "error", "File could not be repaired");
}

void CQuarantinePage::RepairAll() {
    for (const Item& item :
         ReadItems("SELECT AttachmentID,AttachmentLocation,VirusScanStateID,IsInbound FROM "
                   "Attachments WHERE VirusScanStateID = 4 "))
        TryRepair(item);
    CORVString text;
    text.Format("Total files repaired: %d", m_repaired);
    WritePostResults(true, "moreInfo", text.c_str());
}

void CQuarantinePage::TryRepair(const Item& item) {
    const std::string path = QuarantinePath(item.location);
    if (!PathExists(path)) return;
    std::string virus, second;
    int result = -1;
    if (m_request->m_engine.ScanFile(path.c_str(), 1, &virus, &second, &result) != 1) return;
    // 0: nothing found, 1: found and repaired; anything else leaves the file in quarantine.
    if (result != 0 && result != 1) return;
    ++m_repaired;
    MoveBack(item, kStateRepaired);
}

void CQuarantinePage::RestoreFile(int id) {
    const Item item = ReadItem(id);
    if (!InQuarantine(item.state)) ORV_THROW(771, "Error - File no longer in quarantine\n", 0, "");
    MoveBack(item, kStateRestored);
}

void CQuarantinePage::MoveBack(const Item& item, int newState) {
    const std::string from = QuarantinePath(item.location);
    if (!PathExists(from)) {
        SetState(item.id, kStateDeleted);
        return;
    }
    // The folder getter throws 1033 when the attachment folder is not configured: the file
    // then stays in quarantine.
    const std::string folder =
        GetAttachFolder(item.inbound ? AttachKind::Inbound : AttachKind::Outbound);
    CMessageIO io;
    std::string to = item.location;
    const int made =
        item.inbound ? io.GenInboundAttachPath(to, true) : io.GenOutboundAttachPath(to, true);
    if (made != 1 || to.compare(0, folder.size(), folder) != 0)
        ORV_THROW(771, "Error - File could not be restored\n", 1, item.location.c_str());
    if (!MakeDirectoryPath(fs::path(to).parent_path().string()) || !MoveFile(from, to))
        ORV_THROW(771, "Error - File could not be restored\n", 1, to.c_str());
    const std::string location = to.substr(folder.size());

    CODBCQuery& query = *m_request->m_statement;
    const int32_t state = newState, key = item.id;
    query.Initialize(1, 0);
    query.BindParam(location.c_str());
    query.BindParam(state);
    query.BindParam(key);
    query.Execute(
        "UPDATE Attachments SET AttachmentLocation=?,VirusScanStateID=? WHERE AttachmentID=?");
}

void CQuarantinePage::WritePostResults(bool complete, const char* child, const std::string& text) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("postresults", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("complete", complete ? "true" : "false", false, true);
    doc.AddElement(child, text, false, true);
    doc.LeaveElement();
}
