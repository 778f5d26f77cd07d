// Golden files for page output: a page's XML document (before the stylesheet) is compared with
// tests/golden/<name>.xml. Run with ORV_UPDATE_GOLDEN=1 (scripts/update-golden.sh) to rewrite
// the expected files after an intended change; review the diff before committing it.
#pragma once

#include <initializer_list>
#include <string>

// Compares xml with the golden file; a missing file is written (and the check fails so that a
// new file is never committed unseen), or every file is rewritten when ORV_UPDATE_GOLDEN=1.
// volatileAttributes lists attribute names whose values (dates, generated ids) are blanked on
// both sides before comparing.
void ExpectGolden(const std::string& xml, const std::string& name,
                  std::initializer_list<const char*> volatileAttributes = {});
