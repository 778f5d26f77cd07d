// Registers the page classes of this area: message lists, the composer, attachments, downloads,
// signatures, standard responses and spelling.
#pragma once

class CPageMap;

void RegisterMessagePages(CPageMap& pages);
