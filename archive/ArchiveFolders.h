// The attachment folders as the archive code uses them: the folder of each kind from the
// configuration, and the join of a stored location that never leaves its folder.
#pragma once

#include <string>

enum class AttachKind { Inbound, Outbound, Note };

// Note attachments go to the note folder whatever the inbound flag says.
inline AttachKind AttachKindOf(bool inbound, bool note) {
    return note ? AttachKind::Note : (inbound ? AttachKind::Inbound : AttachKind::Outbound);
}

// The configured folder of the kind, with '/' separators and a trailing '/'.
// Throws CORVException 1033 when the configuration holds no such value.
std::string ArchiveAttachFolder(AttachKind kind);

// Stored locations come from the engine and from archives in either separator style. Gives
// folder + location with '/' separators; false (out untouched) when the location is absolute or
// has a ".." part, so that no stored or archived location can reach outside the folder.
bool JoinAttachLocation(const std::string& folder, const std::string& location, std::string* out);
