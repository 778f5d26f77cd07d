// Personal data rows of agents, ticket boxes and contacts' dialled numbers.
#include "domain/PersonalDataFns.h"

#include <algorithm>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/PersonalDataFns.sql.h"

namespace domain {

namespace {

// The row as the agent's or box's: never a contact's.
PersonalDataRow OwnedBy(int32_t ownerKey, PersonalDataRow row) {
    // Both keys are overwritten whatever the caller had set, so a row copied from a contact cannot
    // stay attached to it. The row is taken by value and the caller's own is unchanged.
    row.ContactID = 0;
    row.AgentID = ownerKey;
    return row;
}

}  // namespace

PersonalDataRow PersonalDataItem(int32_t id, int32_t typeId, const std::string& value) {
    PersonalDataRow row;
    row.PersonalDataID = id;
    row.PersonalDataTypeID = typeId;
    row.DataValue = value;
    return row;
}

void SavePersonalData(CODBCConn& db, int32_t ownerKey, std::vector<PersonalDataRow>& rows,
                      int32_t kept) {
    CDbTransaction transaction(db);
    std::vector<int32_t> stored = kStoredIds.All(db, ownerKey);
    // Taken out of the stored ids, the kept row cannot reach the drop loop. With 4, 5 and 6
    // stored, 4 kept, and rows 5 and 0 given, 5 is rewritten, 0 is inserted and 6 is dropped.
    std::erase(stored, kept);
    std::vector<int32_t> given;
    for (PersonalDataRow& row : rows) {
        if (std::find(stored.begin(), stored.end(), row.PersonalDataID) != stored.end()) {
            ChangePersonalData(db, ownerKey, row);
            given.push_back(row.PersonalDataID);
        } else {
            // The new id goes into the caller's list, so saving that list again rewrites the row
            // and does not add another.
            row.PersonalDataID = AddPersonalData(db, ownerKey, row);
        }
    }
    for (int32_t id : stored)
        if (std::find(given.begin(), given.end(), id) == given.end()) kDrop.Execute(db, id);
    transaction.Commit();
}

int32_t AddPersonalData(CODBCConn& db, int32_t ownerKey, const PersonalDataRow& row) {
    return PersonalDataRow::Insert(db, OwnedBy(ownerKey, row));
}

void ChangePersonalData(CODBCConn& db, int32_t ownerKey, const PersonalDataRow& row) {
    PersonalDataRow::Update(db, OwnedBy(ownerKey, row));
}

void DropPersonalDataOf(CODBCConn& db, int32_t ownerKey) {
    kDropOf.Execute(db, ownerKey);
}

void DropPersonalDataOfType(CODBCConn& db, int32_t typeId) {
    kDropOfType.Execute(db, typeId);
}

void StoreDialledNumber(CODBCConn& db, int32_t contactId, int32_t numberId,
                        const std::string& number) {
    if (numberId < 0) {
        // So -2 gives type 2, -3 type 3, and -1 or -7 type 4.
        const int32_t type = numberId == -2 ? 2 : numberId == -3 ? 3 : 4;
        kAddNumber.Execute(db, contactId, type, number);
        return;
    }
    // The contact's id goes along with the number's id, so a number of another contact is not
    // rewritten.
    kChangeNumber.Execute(db, number, numberId, contactId);
}

}  // namespace domain
