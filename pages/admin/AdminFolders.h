// The usable-folder test of the administration pages: a folder counts as usable when a test
// file of the day can be created in it (and is removed again), or is already there.
#pragma once

#include <string>

// 0 when the folder is usable, else the system error of the failed create (ENOENT for an empty
// path).
int TestFolder(const std::string& folder);
