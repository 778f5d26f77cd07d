// The page table: every page key of the system, the class that serves it and the area that
// registers that class, and how its answer is made.
#pragma once

#include <span>

struct PageRow;

std::span<const PageRow> PageTable();
