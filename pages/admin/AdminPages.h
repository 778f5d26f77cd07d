// The rows of the page table for the pages of this area: the system's settings, logs, maintenance
// and the about page.
#pragma once

class CPageMap;

void RegisterAdminPages(CPageMap& pages);
