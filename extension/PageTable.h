// The page table of the whole system: every area's rows and the extension's own.
#pragma once

class CPageMap;

// Registers every page of the system; a key is registered once.
void RegisterPages(CPageMap& pages);
