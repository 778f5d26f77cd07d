// The rows of the page table for the pages of this area: mail sources and destinations, rules,
// alerts and the tests of logins and expressions.
#pragma once

class CPageMap;

void RegisterRoutingPages(CPageMap& pages);
