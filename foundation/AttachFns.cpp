// Attachment folders, stored-location joins, reference counts, cid linking and free file paths.
#include "foundation/AttachFns.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"

namespace {

struct FolderSetting {
    const char* subKey;
    const char* value;
    const char* error;
};

FolderSetting SettingOf(AttachKind kind) {
    switch (kind) {
        case AttachKind::Inbound:
            return {ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                    "Error reading Inbound Attachment folder from registry"};
        case AttachKind::Outbound:
            return {ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                    "Error reading Outbound Attachment folder from registry"};
        case AttachKind::Note:
            return {ORV_PRODUCT_KEY, "NoteAttachFolder",
                    "Error reading Note Attachment folder from registry"};
        case AttachKind::Quarantine:
            break;
    }
    return {ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
            "Error reading Quarantine folder from registry"};
}

// Folders may be configured, and locations stored by the engine, with '\\' separators.
void ToSlashes(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
}

bool JoinToFolder(AttachKind kind, const char* location, std::string* out) {
    const std::string folder = GetAttachFolder(kind);
    if (JoinAttachLocation(folder, location ? location : "", out)) return true;
    out->clear();
    return false;
}

// Length of the longest prefix of text, at most limit bytes, that ends on a character boundary.
size_t Utf8Cut(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Content ids longer than the column never match a row, so they are not looked up.
constexpr size_t kContentIDMax = 255;

// Calls handle(contentID) for each "src=" value of the body that begins with "cid:".
template <typename Handler>
void ForEachCid(const char* html, Handler handle) {
    if (!html) return;
    const size_t n = std::strlen(html);
    auto matchesAt = [&](size_t at, const char* word) {
        return at + 4 <= n && strncasecmp(html + at, word, 4) == 0;
    };
    size_t i = 0;
    while (i < n) {
        if ((html[i] != 's' && html[i] != 'S') || !matchesAt(i, "src=")) {
            ++i;
            continue;
        }
        i += 4;
        bool quoted = false;
        if (i < n && html[i] == '"') {
            quoted = true;
            ++i;
        }
        if (!matchesAt(i, "cid:")) continue;
        i += 4;
        const size_t start = i;
        // An unquoted value also ends where its tag does, or "<img src=cid:a>" would name "a>".
        while (i < n &&
               (quoted ? html[i] != '"'
                       : !(std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '>')))
            ++i;
        std::string contentID(html + start, i - start);
        if (!contentID.empty() && contentID.size() <= kContentIDMax) handle(contentID);
        if (i < n) ++i;
    }
}

// The attachment with that content id linked to the outbound message, 0 when none is.
int FindOutboundCid(CODBCQuery& query, int outboundMessageID, const std::string& contentID) {
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(outboundMessageID);
    query.BindParam(contentID.c_str());
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments INNER JOIN "
        "OutboundMessageAttachments ON Attachments.AttachmentID = "
        "OutboundMessageAttachments.AttachmentID WHERE OutboundMessageID=? AND ContentID=? ");
    return query.Fetch() == 0 ? attachmentID : 0;
}

int FindInboundCid(CODBCQuery& query, int inboundMessageID, const std::string& contentID) {
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(inboundMessageID);
    query.BindParam(contentID.c_str());
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments INNER JOIN "
        "InboundMessageAttachments ON Attachments.AttachmentID = "
        "InboundMessageAttachments.AttachmentID WHERE InboundMessageID=? AND ContentID=? ");
    return query.Fetch() == 0 ? attachmentID : 0;
}

void LinkToOutbound(CODBCQuery& query, int attachmentID, int outboundMessageID) {
    query.Initialize(1, 0);
    query.BindParam(attachmentID);
    query.BindParam(outboundMessageID);
    query.Execute(
        "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?)");
}

// The message a composition belongs to, and what its author could see there.
struct Composition {
    int32_t ticketID = 0;
    int32_t replyToID = 0;
    unsigned char replyToInbound = 0;
};

bool LoadComposition(CODBCQuery& query, int outboundMessageID, Composition* out) {
    query.Initialize(1, 0);
    query.BindParam(outboundMessageID);
    query.BindCol(out->ticketID);
    query.BindCol(out->replyToID);
    query.BindColBit(out->replyToInbound);
    query.Execute(
        "SELECT TicketID, ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages "
        "WHERE OutboundMessageID=?");
    return query.Fetch() == 0;
}

// An attachment with the content id that the composition's author may see: one of a message
// of the same ticket, of the message answered, or an upload that no message, note or standard
// response owns yet (the inline images of signatures).
int FindVisibleCid(CODBCQuery& query, const Composition& c, const std::string& contentID) {
    const int32_t ticketID = c.ticketID > 0 ? c.ticketID : -1;
    const int32_t sourceInbound = c.replyToID > 0 && c.replyToInbound ? c.replyToID : -1;
    const int32_t sourceOutbound = c.replyToID > 0 && !c.replyToInbound ? c.replyToID : -1;
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(contentID.c_str());
    query.BindParam(ticketID);
    query.BindParam(ticketID);
    query.BindParam(sourceInbound);
    query.BindParam(sourceOutbound);
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments WHERE ContentID=? AND ("
        "Attachments.AttachmentID IN (SELECT InboundMessageAttachments.AttachmentID FROM "
        "InboundMessageAttachments INNER JOIN InboundMessages ON "
        "InboundMessageAttachments.InboundMessageID = InboundMessages.InboundMessageID WHERE "
        "InboundMessages.TicketID=?) "
        "OR Attachments.AttachmentID IN (SELECT OutboundMessageAttachments.AttachmentID FROM "
        "OutboundMessageAttachments INNER JOIN OutboundMessages ON "
        "OutboundMessageAttachments.OutboundMessageID = OutboundMessages.OutboundMessageID WHERE "
        "OutboundMessages.TicketID=?) "
        "OR Attachments.AttachmentID IN (SELECT AttachmentID FROM InboundMessageAttachments "
        "WHERE InboundMessageID=?) "
        "OR Attachments.AttachmentID IN (SELECT AttachmentID FROM OutboundMessageAttachments "
        "WHERE OutboundMessageID=?) "
        "OR (NOT EXISTS (SELECT 1 FROM InboundMessageAttachments WHERE "
        "InboundMessageAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM OutboundMessageAttachments WHERE "
        "OutboundMessageAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM NoteAttachments WHERE "
        "NoteAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM StdResponseAttachments WHERE "
        "StdResponseAttachments.AttachmentID = Attachments.AttachmentID))) "
        "ORDER BY Attachments.AttachmentID");
    return query.Fetch() == 0 ? attachmentID : 0;
}

void TraceGenAttachPath(const char* step) {
    std::string line = "CMessageIO::GenAttachPath - ";
    line += step;
    TheDebugLog().Write(line.c_str());
}

bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

}  // namespace

bool FileExists(const char* path) {
    if (!path || !*path) return false;
    // O_NONBLOCK: a probe must not hang on a FIFO that happens to carry the name.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

std::string GetAttachFolder(AttachKind kind) {
    const FolderSetting setting = SettingOf(kind);
    std::string folder;
    // An empty setting counts as missing: it would put attachments at the file-system root.
    if (RegReadString(HKEY_LOCAL_MACHINE, setting.subKey, setting.value, folder) != 0 ||
        folder.empty())
        ORV_THROW(1033, setting.error, 1, "");
    ToSlashes(folder);
    if (folder.back() != '/') folder += '/';
    return folder;
}

void GetInboundAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Inbound);
}
void GetOutboundAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Outbound);
}
void GetNoteAttachFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Note);
}
void GetQuarantineFolder(std::string* out) {
    *out = GetAttachFolder(AttachKind::Quarantine);
}

bool GetInboundAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Inbound, location, out);
}
bool GetOutboundAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Outbound, location, out);
}
bool GetNoteAttachFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Note, location, out);
}
bool GetQuarantineFilePath(const char* location, std::string* out) {
    return JoinToFolder(AttachKind::Quarantine, location, out);
}

bool JoinAttachLocation(const std::string& folder, const std::string& location, std::string* out) {
    std::string relative = location;
    ToSlashes(relative);
    if (!relative.empty() && relative.front() == '/') return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *out = folder + relative;
    return true;
}

int GetAttachmentRefCount(CODBCQuery& query, int attachmentID) {
    int32_t count = 0;
    query.Initialize(1, 0);
    for (int i = 0; i < 4; ++i) query.BindParam(attachmentID);
    query.BindCol(count);
    query.Execute(
        "SELECT((SELECT COUNT(*) FROM InboundMessageAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM OutboundMessageAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM NoteAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM StdResponseAttachments WHERE AttachmentID=?))");
    return query.Fetch() == 0 ? count : 0;
}

void LinkCidAttachments(CODBCQuery& query, const char* html, int sourceMessageID,
                        bool sourceIsInbound, int outboundMessageID, int archiveID) {
    ForEachCid(html, [&](const std::string& contentID) {
        // A body may show one image several times; the message gets it once.
        if (FindOutboundCid(query, outboundMessageID, contentID) != 0) return;
        int attachmentID = 0;
        if (archiveID == 0) {
            attachmentID = sourceIsInbound ? FindInboundCid(query, sourceMessageID, contentID)
                                           : FindOutboundCid(query, sourceMessageID, contentID);
        } else if (RestoreArchivedAttachment(query, archiveID, 1, &attachmentID, &contentID) != 0) {
            attachmentID = 0;  // the image stays unlinked; the archive's reason is not needed
        }
        if (attachmentID != 0) LinkToOutbound(query, attachmentID, outboundMessageID);
    });
}

void LinkCidAttachmentsByContentID(CODBCQuery& query, const char* html, int outboundMessageID) {
    Composition composition;
    bool loaded = false;
    ForEachCid(html, [&](const std::string& contentID) {
        if (FindOutboundCid(query, outboundMessageID, contentID) != 0) return;
        if (!loaded) {
            if (!LoadComposition(query, outboundMessageID, &composition)) return;
            loaded = true;
        }
        const int attachmentID = FindVisibleCid(query, composition, contentID);
        if (attachmentID != 0) LinkToOutbound(query, attachmentID, outboundMessageID);
    });
}

int CMessageIO::GenAttachPath(std::string& fileLoc, const std::string& key,
                              const std::string& valueName, bool dated) {
    if (fileLoc.empty()) {
        TraceGenAttachPath("empty file name");
        return 0;
    }
    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), valueName.c_str(), folder) != 0) {
        TraceGenAttachPath("cannot read the attachment folder");
        return 0;
    }
    ToSlashes(folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';

    if (dated) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        folder += std::to_string(local.tm_year + 1900) + '/' + std::to_string(local.tm_mon + 1) +
                  '/' + std::to_string(local.tm_mday) + '/';
    } else {
        folder += "Signatures/";
    }

    // Uploaded names arrive in either separator style and may carry a drive: only the last
    // part names the file.
    std::string base = fileLoc;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    if (base.size() >= 2 && base[1] == ':' && std::isalpha(static_cast<unsigned char>(base[0])))
        base.erase(0, 2);
    if (base.empty() || base == "." || base == ".." || HasControlCharacter(base)) {
        TraceGenAttachPath("unusable file name");
        return 0;
    }
    const size_t dot = base.rfind('.');
    std::string name = dot == std::string::npos ? base : base.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : base.substr(dot);
    // Each part keeps at most 255 bytes; together they leave room for the counter within the
    // file system's 255-byte limit of one name.
    constexpr size_t kPartMax = 255, kNameMax = 240;
    extension.resize(Utf8Cut(extension, kPartMax));
    name.resize(Utf8Cut(name, kPartMax));
    if (name.size() + extension.size() > kNameMax) {
        const size_t room = extension.size() < kNameMax ? kNameMax - extension.size() : 0;
        name.resize(Utf8Cut(name, room));
        extension.resize(Utf8Cut(extension, kNameMax - name.size()));
    }

    std::string candidate = folder + name + extension;
    for (int n = 2; FileExists(candidate.c_str()); ++n) {
        std::string numbered = name + "(" + std::to_string(n) + ")";
        if (numbered.size() > 259) {
            TraceGenAttachPath("no free file name");
            return 0;
        }
        candidate = folder + numbered + extension;
    }
    fileLoc = candidate;
    return 1;
}

int CMessageIO::GenInboundAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder", dated);
}

int CMessageIO::GenOutboundAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder", dated);
}

int CMessageIO::GenNoteAttachPath(std::string& fileLoc, bool dated) {
    return GenAttachPath(fileLoc, ORV_PRODUCT_KEY, "NoteAttachFolder", dated);
}
