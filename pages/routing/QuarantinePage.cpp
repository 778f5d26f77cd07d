// The quarantine page. Files stay where the scanner put them until an administrator acts; a row
// only ever names a location where its file is, so a file that is gone marks the row deleted and
// a move that fails leaves row and file as they were.
#include "pages/routing/QuarantinePage.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/Statement.h"
#include "domain/Attachment.h"
#include "foundation/AttachFns.h"
#include "foundation/DirectoryPath.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/routing/QuarantinePage.sql.h"
#include "runtime/ISAPIData.h"

namespace fs = std::filesystem;

namespace {

// The files the quarantine lists: quarantined by the scanner, or kept there as unscannable or
// suspicious.
bool InQuarantine(ScanState state) {
    return state == ScanState::Quarantined || state == ScanState::Unscannable ||
           state == ScanState::Suspicious;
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

// The posted actions, on the file posted in "selectId" or on every file.
class QuarantineActions {
public:
    QuarantineActions(CODBCConn& db, CISAPIData& request, CXMLDocument& doc)
        : m_db(db), m_request(request), m_doc(doc) {}

    void Delete() { RemoveFile(Selected(InQuarantine)); }
    void DeleteAll() {
        for (const ItemRow& item : kQuarantined.All(m_db)) RemoveFile(item);
    }
    void Repair() {
        TryRepair(Selected([](ScanState state) { return state == ScanState::Quarantined; }));
        if (m_repaired == 0) WritePostResults(false, "error", "File could not be repaired");
    }
    void RepairAll() {
        for (const ItemRow& item : kRepairable.All(m_db)) TryRepair(item);
        CORVString text;
        text.Format("Total files repaired: %d", m_repaired);
        WritePostResults(true, "moreInfo", text.c_str());
    }
    void Restore() { MoveBack(Selected(InQuarantine), ScanState::NotRequired); }

private:
    // The row of the posted id; throws 771 when there is none or its state does not allow the
    // action.
    ItemRow Selected(bool (*allowed)(ScanState state)) {
        const int id = kSelectForm.Read(m_request).selectId;
        const std::optional<ItemRow> row = kItem.One(m_db, id);
        if (!row) {
            CORVString message;
            message.Format("Error - Invalid AttachmentID %d\n", id);
            ORV_THROW(kErrInvalid, message, 0, "");
        }
        if (!allowed(domain::ScanStateOf(row->state)))
            ORV_THROW(kErrInvalid, "Error - File no longer in quarantine\n", 0, "");
        return *row;
    }

    void RemoveFile(const ItemRow& item) {
        const std::string path = QuarantinePath(item.location);
        if (PathExists(path)) std::remove(path.c_str());
        domain::StoreScanState(m_db, item.id, ScanState::Deleted);
    }

    void TryRepair(const ItemRow& item) {
        const std::string path = QuarantinePath(item.location);
        if (!PathExists(path)) return;
        std::string virus, second;
        int result = -1;
        if (m_request.m_engine.ScanFile(path.c_str(), 1, &virus, &second, &result) != 1) return;
        // 0: nothing found, 1: found and repaired; anything else leaves the file in quarantine.
        if (result != 0 && result != 1) return;
        ++m_repaired;
        MoveBack(item, ScanState::Repaired);
    }

    void MoveBack(const ItemRow& item, ScanState newState) {
        const std::string from = QuarantinePath(item.location);
        if (!PathExists(from)) {
            domain::StoreScanState(m_db, item.id, ScanState::Deleted);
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
            ORV_THROW(kErrInvalid, "Error - File could not be restored\n", 1,
                      item.location.c_str());
        if (!MakeDirectoryPath(fs::path(to).parent_path().string()) || !MoveFile(from, to))
            ORV_THROW(kErrInvalid, "Error - File could not be restored\n", 1, to.c_str());
        domain::StoreFileMove(m_db, item.id, to.substr(folder.size()), newState);
    }

    void WritePostResults(bool complete, const char* child, const std::string& text) {
        CXMLScope results(m_doc, "postresults");
        m_doc.AddElement("complete", complete ? "true" : "false", false, true);
        m_doc.AddElement(child, text, false, true);
    }

    CODBCConn& m_db;
    CISAPIData& m_request;
    CXMLDocument& m_doc;
    int m_repaired = 0;
};

}  // namespace

CQuarantinePage::CQuarantinePage(CISAPIData* request) : CPagedList(request) {
    m_keepPageBeyondEnd = true;
}

int CQuarantinePage::Run(PageEntry_t&) {
    if (!m_request->IsXMLRequest()) {
        ListFiles();
        return 0;
    }
    static const CActionMap<QuarantineActions> kActions{
        {"delete", &QuarantineActions::Delete},   {"deleteall", &QuarantineActions::DeleteAll},
        {"repair", &QuarantineActions::Repair},   {"repairall", &QuarantineActions::RepairAll},
        {"restore", &QuarantineActions::Restore},
    };
    QuarantineActions actions(Db(), *m_request, PageDoc());
    kActions.Dispatch(actions, kActionForm.Read(*m_request).action);
    return 0;
}

void CQuarantinePage::ListFiles() {
    const std::vector<FileRow> files = FetchPage(kFileCount, kFilePage, CSqlBuilder());
    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "Quarantine");
        for (const FileRow& file : files) {
            CXMLScope element(doc, "File");
            element.Attr("ID", file.id).Attr("Size", file.size);
            const std::string path = QuarantinePath(file.location);
            const std::pair<const char*, std::string> children[] = {
                {"Name", file.name},
                {"Location", PathExists(path) ? path : std::string("file not found")},
                {"MediaType", file.mediaType + "/" + file.mediaSubType},
                {"VirusName", file.virus},
            };
            for (const auto& [name, text] : children) CXMLChild(doc, name).Text(text, true);
        }
    }

    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
                      folder) != 0)
        folder.clear();
    CXMLChild(doc, "QuarantineFolder").Text(folder, true);
    WritePageInfo(false);
}
