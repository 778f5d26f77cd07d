// Attachment files and folders: the configured folders, the joining of stored locations to them,
// and CMessageIO, which picks a free path for a new attachment file. The attachment rows and
// their links are in domain/AttachmentLinks.h.
#pragma once

#include <cstddef>
#include <string>

// The file can be opened for reading (a folder is no file).
bool FileExists(const char* path);

// The configured folders with '/' separators and a trailing '/'. Throw kErrNoFolder when
// the configuration holds no such value.
void GetInboundAttachFolder(std::string* out);
void GetOutboundAttachFolder(std::string* out);
void GetNoteAttachFolder(std::string* out);
void GetQuarantineFolder(std::string* out);

// out := folder + stored location. A location that would leave its folder (absolute, or with a
// ".." part) gives false and an empty out; the folder getter's exception passes through.
bool GetInboundAttachFilePath(const char* location, std::string* out);
bool GetOutboundAttachFilePath(const char* location, std::string* out);
bool GetNoteAttachFilePath(const char* location, std::string* out);
bool GetQuarantineFilePath(const char* location, std::string* out);

enum class AttachKind { Inbound, Outbound, Note, Quarantine };

// Note attachments live in the note folder whatever their inbound flag says.
inline AttachKind AttachKindOf(bool inbound, bool note) {
    return note ? AttachKind::Note : (inbound ? AttachKind::Inbound : AttachKind::Outbound);
}

// The folder of the kind, as the getters above give it.
std::string GetAttachFolder(AttachKind kind);

// Stored locations come from the engine and from archives in either separator style: gives
// folder + location with '/' separators, or false (out untouched) when the location is absolute
// or has a ".." part, so that no stored location can reach outside its folder.
bool JoinAttachLocation(const std::string& folder, const std::string& location, std::string* out);

// The most an attachment row's location (the path below its folder) holds, in bytes and so in
// characters too.
constexpr size_t kAttachLocationMax = 255;

// Chooses the path of a new attachment file: folder + dated sub-folder (year/month/day of the
// local date, or "Signatures/") + the file name, made free with "name(2).ext", "name(3).ext"...
// The path below the folder never passes kAttachLocationMax. It only probes: the caller creates
// the folders and the file while it holds the outbound-attachment mutex.
class CMessageIO {
public:
    virtual ~CMessageIO() = default;

    // fileLoc: in the file name (any directory part is dropped), out the full path. 1 done;
    // 0 when the name is empty, unusable (".", "..", control characters) or the folder cannot
    // be read, with fileLoc unchanged.
    int GenAttachPath(std::string& fileLoc, const std::string& key, const std::string& valueName,
                      bool dated);
    int GenInboundAttachPath(std::string& fileLoc, bool dated);
    int GenOutboundAttachPath(std::string& fileLoc, bool dated);
    int GenNoteAttachPath(std::string& fileLoc, bool dated);
};
