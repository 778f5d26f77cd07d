// Every page class of the system, registered by the area that serves it, and the page table built
// over them.
#pragma once

class CPageMap;

// Registers the classes of every pages area and the extension's own, then builds the page table
// (runtime/PageTable.h); throws when the table and the classes disagree.
void RegisterPages(CPageMap& pages);
