// Personal data rows of agents, ticket boxes and contacts' dialled numbers.
#include "domain/PersonalDataFns.h"

#include <algorithm>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/PersonalDataFns.sql.h"

void SavePersonalData(CODBCConn& db, int32_t ownerKey, std::vector<domain::PersonalDataRow>& rows,
                      int32_t kept) {
    CDbTransaction transaction(db);
    std::vector<int32_t> stored = kStoredIds.All(db, ownerKey);
    std::erase(stored, kept);
    std::vector<int32_t> given;
    for (domain::PersonalDataRow& row : rows) {
        if (std::find(stored.begin(), stored.end(), row.id) != stored.end()) {
            ChangePersonalData(db, ownerKey, row);
            given.push_back(row.id);
        } else {
            row.id = AddPersonalData(db, ownerKey, row);
        }
    }
    for (int32_t id : stored)
        if (std::find(given.begin(), given.end(), id) == given.end()) kDrop.Run(db, id);
    transaction.Commit();
}

int32_t AddPersonalData(CODBCConn& db, int32_t ownerKey, const domain::PersonalDataRow& row) {
    kAdd.Run(db, ownerKey, row.typeId, row.value, row.note);
    return LastInsertId(db);
}

void ChangePersonalData(CODBCConn& db, int32_t ownerKey, const domain::PersonalDataRow& row) {
    kChange.Run(db, ownerKey, row.typeId, row.value, row.note, row.id);
}

void DropPersonalDataOf(CODBCConn& db, int32_t ownerKey) {
    kDropOf.Run(db, ownerKey);
}

void DropPersonalDataOfType(CODBCConn& db, int32_t typeId) {
    kDropOfType.Run(db, typeId);
}

void StoreDialledNumber(CODBCConn& db, int32_t contactId, int32_t numberId,
                        const std::string& number) {
    if (numberId < 0) {
        const int32_t type = numberId == -2 ? 2 : numberId == -3 ? 3 : 4;
        kAddNumber.Run(db, contactId, type, number);
        return;
    }
    kChangeNumber.Run(db, number, numberId, contactId);
}
