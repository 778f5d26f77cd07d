// Personal data rows (addresses, telephone numbers, ...) as the product keeps them: a contact's
// under its ContactID, an agent's under his AgentID and a ticket box's under its negated id as
// the AgentID (both with ContactID 0). The contact's own save is domain::CContact's; every other
// write of the table is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/rows/Rows.h"

class CODBCConn;

namespace domain {

// A row of the type with the value, under the id (0 for one not stored yet); whose it is, is
// said where it is stored.
PersonalDataRow PersonalDataItem(int32_t id, int32_t typeId, const std::string& value);

// The rows of an agent or box (ownerKey: the AgentID, or the negated TicketBoxID) become the
// list, in one transaction: a row given under one of the owner's stored ids is rewritten, any
// other is inserted and takes its new id, and a stored row the list leaves out goes. The row
// `kept` (an agent's default address, saved apart) is neither rewritten nor removed.
void SavePersonalData(CODBCConn& db, int32_t ownerKey, std::vector<PersonalDataRow>& rows,
                      int32_t kept = 0);
// One more row of the owner; answers its id.
int32_t AddPersonalData(CODBCConn& db, int32_t ownerKey, const PersonalDataRow& row);
// Rewrites the owner's stored row row.PersonalDataID.
void ChangePersonalData(CODBCConn& db, int32_t ownerKey, const PersonalDataRow& row);
// Every row of the agent or box, as it goes.
void DropPersonalDataOf(CODBCConn& db, int32_t ownerKey);
// Every row of the type, whoever holds it, as the type goes.
void DropPersonalDataOfType(CODBCConn& db, int32_t typeId);

// The number an agent dialled, kept among the contact's telephone numbers as it was typed: a
// numberId below 0 adds a row (of type 2 for -2, 3 for -3, 4 for any other), any other id
// rewrites that row, and only when it is one of the contact's telephone numbers (types 2, 3, 4).
void StoreDialledNumber(CODBCConn& db, int32_t contactId, int32_t numberId,
                        const std::string& number);

}  // namespace domain
