// What the ticket list and the ticket search write alike for each ticket they list, and the
// actions both start on the tickets selected in them.
#pragma once

#include <sql.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace domain {
class CActor;
}  // namespace domain
class CISAPIData;
class CXMLDataClass;
class CXMLDocument;

// The date text of a listed ticket: numbered text 9 when there is none.
std::string ListedDate(const std::optional<TIMESTAMP_STRUCT>& date);
// "-- NONE --" for no owner, else the agent's name, or numbered text 235 for an unknown agent.
std::string ListedOwner(CXMLDataClass& page, int agentID);
// "Subject" and "Contact", with a text for none. The document escapes attribute text itself:
// replacing the brackets here as well would show the entities to the reader.
void AddListedSubject(CXMLDocument& doc, int item, const std::string& subject,
                      const std::string& contacts);
// "State" and "StateName" of a ticket; a closed ticket that reopens by its tickler shows as
// reopenState, named so.
void AddListedState(CXMLDataClass& page, CXMLDocument& doc, int item, int state, bool useTickler,
                    int reopenState);
// The unread attributes of the current item.
void AddUnreadAttributes(CXMLDocument& doc, int item, int messages, int notes);

// The tickets selected in the posted form ("selectId", a strict id list), changed one by one by
// the actor; taking them over makes him their owner. The ids changed, in order.
enum class SelectedChange { Delete, TakeOwnership, Escalate, Unlock };
std::vector<int> ChangeSelectedTickets(CISAPIData* request, domain::CActor& actor,
                                       SelectedChange change);

// The timing lines of the ticket pages in the debug log.
void ListLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline long long MillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}
