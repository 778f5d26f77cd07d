// The rows of the page table for the pages of this area: message lists, the composer, attachments,
// downloads, signatures, standard responses and spelling.
#pragma once

class CPageMap;

void RegisterMessagePages(CPageMap& pages);
