// Custom ticket field values: look up the stored rows, then update, insert or replace them.
#include "pages/tickets/TicketFieldValue.h"

#include <string>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/tickets/TicketFieldValue.sql.h"

void SetCustomFieldValue(CODBCConn& db, int ticketId, int fieldId, const char* text,
                         bool insertEmpty) {
    const std::string value = text == nullptr ? "" : text;
    try {
        // The rows are counted as read: drivers report no count for a SELECT, and a count of 0
        // while rows exist would add a duplicate.
        const size_t rows = kStoredRows.All(db, ticketId, fieldId).size();
        if (rows == 1) {
            kChange.Run(db, value, ticketId, fieldId);
            return;
        }
        if (rows > 1) kDeleteAll.Run(db, ticketId, fieldId);
        if (value.empty() && !insertEmpty) return;
        kAdd.Run(db, ticketId, fieldId, value);
    } catch (const ODBCError_t&) {
        ORV_THROW(kErrInvalid, "Unable to update Custom Ticket Field(s)", 1, "");
    } catch (const CORVException&) {
        ORV_THROW(kErrInvalid, "Unable to update Custom Ticket Field(s)", 1, "");
    }
}

void AddTicketFieldBoxSettings(CODBCConn& db, CXMLDocument& data) {
    CXMLScope list(data, "TicketFieldTicketBoxes");
    for (const BoxSetting& s : kBoxSettings.All(db))
        CXMLChild(data, "TicketFieldTicketBox").Attrs(s);
}
