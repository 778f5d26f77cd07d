// Custom field values of tickets: look up the stored rows, then update, insert or replace them.
#include "domain/TicketFieldFns.h"

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/TicketFieldFns.sql.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"

namespace domain {

void SetTicketFieldValue(CODBCConn& db, int32_t ticketId, int32_t fieldId,
                         const std::string& text) {
    try {
        CDbTransaction transaction(db);
        // The rows are counted as read: drivers report no count for a SELECT, and a count of 0
        // while rows exist would add a duplicate.
        const size_t rows = kStoredRows.All(db, ticketId, fieldId).size();
        if (rows == 1) {
            kChange.Execute(db, text, ticketId, fieldId);
        } else {
            if (rows > 1) kDropValue.Execute(db, ticketId, fieldId);
            kAdd.Execute(db, ticketId, fieldId, text);
        }
        transaction.Commit();
    } catch (const ODBCError_t&) {
        ORV_THROW(kErrInvalid, "Unable to update Custom Ticket Field(s)", 1, "");
    } catch (const CORVException&) {
        ORV_THROW(kErrInvalid, "Unable to update Custom Ticket Field(s)", 1, "");
    }
}

void DropTicketFieldValues(CODBCConn& db, int32_t fieldId) {
    kDropField.Execute(db, fieldId);
}

}  // namespace domain
