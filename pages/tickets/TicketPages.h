// The rows of the page table for the pages of this area: ticket boxes, lists, properties, notes,
// history, search, trash and views.
#pragma once

class CPageMap;

void RegisterTicketPages(CPageMap& pages);
