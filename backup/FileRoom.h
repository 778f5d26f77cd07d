// Room for the attachment files that a restore or an import would write, measured from the
// container before anything is written and held against the free space of each attachment
// folder's file system: a backup that the disk cannot hold is refused whole, not found out
// half-way once the disk is full.
#pragma once

#include <string>

class CArchiveFile;

// ARC_OK when every file system has room for the files that the container's attachment records
// would add (a file already in place with the same size adds nothing). Otherwise, with the
// reason in detail: the code of a record that cannot be read or whose file passes the size its
// row declares, ARC_CANNOT_CREATE when an attachment folder is not configured, or
// ARC_WRITE_FAILED when a file system lacks the room.
int CheckRoomForFiles(CArchiveFile& archive, std::string* detail);
