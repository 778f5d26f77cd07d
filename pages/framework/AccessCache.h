// CAccessCache: the name lists of agents and ticket boxes filtered by an agent's access levels
// (domain/AccessLevels.h), written as XML from the cached lists. It knows nothing of
// administrators: callers handle them.
#pragma once

#include "domain/Access.h"

class CODBCConn;
class CXMLDocument;
class CListCache;

class CAccessCache {
public:
    static CAccessCache& Instance();

    CAccessCache(const CAccessCache&) = delete;
    CAccessCache& operator=(const CAccessCache&) = delete;

    // The agents (boxes) on which agentId holds at least minLevel, plus selectedId whatever its
    // level, as "AgentNames" ("TicketBoxNames", "DefaultEmailAddressNames") under the document's
    // current element. Returns the number of entries written.
    int ListAgentNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache, int agentId,
                       unsigned char minLevel, int selectedId);
    int ListTicketBoxNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache, int agentId,
                           unsigned char minLevel, int selectedId);
    int ListDefaultEmailAddressNames(CODBCConn& db, CXMLDocument& doc, CListCache* cache,
                                     int agentId, unsigned char minLevel, int selectedId);

private:
    CAccessCache() = default;

    // The ticket-box walk behind both ticket-box lists; addressNames picks the second list.
    int ListBoxes(CODBCConn& db, CXMLDocument& doc, CListCache* cache, int agentId,
                  unsigned char minLevel, int selectedId, bool addressNames);
};
