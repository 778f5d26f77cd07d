// The named access levels and object types of the rights tables (AccessControl, Objects), shared
// by every check of what an agent may do, in the domain and in the pages.
#pragma once

#include <cstdint>
#include <optional>

class CODBCConn;

// Access levels, each including those below it. A check names the level it requires: no
// number converts to one.
enum AccessLevel : unsigned char {
    kAccessNone = 0,
    kAccessAssign = 1,  // may be made owner of a ticket
    kAccessView = 2,
    kAccessChange = 3,  // change, and create within
    kAccessDelete = 4,  // administrators hold this on everything
};

// Object types. The first six have item objects of their own; every other type has its default
// only.
enum : int {
    kObjectNone = 0,  // a row that names no object (a signature for every ticket)
    kObjectAgent = 1,
    kObjectTicketBox = 2,
    kObjectContacts = 3,
    kObjectGroup = 4,
    kObjectStdResponses = 5,
    kObjectTicketCategory = 6,
    kObjectStandardReports = 7,   // every report page
    kObjectScheduledReports = 8,  // the schedule pages
    kObjectAgentAuditReports = 10,
    kObjectAgentPreferences = 12,
    kObjectTypeLast = 24,
};

// How the access object of a new item starts. A ticket box, category or group follows its type's
// default rights until an administrator gives it rights of its own, so that it reaches whoever
// the defaults let in; an agent starts with rights of his own (those on himself).
enum class NewObjectRights : unsigned char { FollowDefaults, OwnRows };

namespace domain {

// The Objects row of an object: the rights rows hang on its ObjectID, unless it takes the
// rights of its type's default object.
struct AccessObject_t {
    int32_t objectId = 0;
    bool useDefault = false;
};
// The object of (type, actual id); none when it has no Objects row.
std::optional<AccessObject_t> FindAccessObject(CODBCConn& db, int objectTypeId, int actualId);
// Inserts the Objects row of a new item of the type and answers its ObjectID; the item's own id
// goes in with CompleteAccessObject once the item's row exists.
int32_t AddAccessObject(CODBCConn& db, int objectTypeId, NewObjectRights rights);
// Names the item of the object and stamps its creation with the local time.
void CompleteAccessObject(CODBCConn& db, int32_t objectId, int actualId);
// Removes the object of a deleted item with the rights rows that hang on it.
void RemoveAccessObject(CODBCConn& db, int32_t objectId);

}  // namespace domain
