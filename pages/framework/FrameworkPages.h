// The rows of the page table for the pages of this area: the access-rights pages every object's
// administration opens.
#pragma once

class CPageMap;

void RegisterFrameworkPages(CPageMap& pages);
