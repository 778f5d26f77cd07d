// The folders of the administration pages: the usable-folder test (a folder counts as usable when
// a test file of the day can be created in it, and is removed again, or is already there), the
// files of a folder as the backup and archive lists show them, and the rule that a recorded path
// never leads outside its folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 0 when the folder is usable, else the system error of the failed create (ENOENT for an empty
// path).
int TestFolder(const std::string& folder);
// The pages' folder check: an empty or unusable folder throws kErrSystem with the pages' text;
// with showError the system error's number follows it.
void RequireUsableFolder(const std::string& folder, bool showError = false);

struct FoundFile {
    std::string name;
    int64_t when = 0;  // last write, seconds since the epoch
    uintmax_t size = 0;
};

// A name longer than the extension that ends in it, in any letter case.
bool HasExtension(const std::string& name, const char* extension);
// Files of the folder whose names end in the extension (any letter case), in listing order.
std::vector<FoundFile> FindFiles(const std::string& folder, const char* extension);
// A file's date and size as the lists show them.
std::string FileDate(int64_t when);
std::string SizeText(uintmax_t bytes);
// A file's real place lies inside the folder's: a recorded path never leads a delete elsewhere.
bool InsideFolder(const std::string& path, const std::string& folder);
// The size of an archive's file. A recorded path is only a row's text: a file outside the
// archive folder is not looked at, so the page cannot tell what lies elsewhere on the machine.
std::string SizeOfArchive(const std::string& path, const std::string& folder);
std::string JoinFolder(const std::string& folder, const std::string& name);
