// The rows of the page table for the pages of this area: agents, groups, contacts, IP ranges,
// client software and telephony.
#pragma once

class CPageMap;

void RegisterPeoplePages(CPageMap& pages);
