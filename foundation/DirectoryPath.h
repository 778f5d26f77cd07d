// MakeDirectoryPath: a folder and every missing folder above it, for the code that stores files
// (uploaded attachments, files restored from quarantine).
#pragma once

#include <string>

// True when the folder exists or was made, outer folders first. A trailing separator is
// ignored and backslashes count as separators. False when something on the way is not a folder
// (errno EEXIST) or cannot be made (errno from the system).
bool MakeDirectoryPath(std::string path);
