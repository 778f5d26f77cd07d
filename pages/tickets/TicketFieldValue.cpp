// Custom ticket field values: look up the stored rows, then update, insert or replace them.
#include "pages/tickets/TicketFieldValue.h"

#include <cstdint>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"

void SetCustomFieldValue(CODBCQuery& query, int ticketId, int fieldId, const char* text,
                         bool insertEmpty) {
    const bool empty = text == nullptr || *text == '\0';
    if (text == nullptr) text = "";
    try {
        int32_t ticket = ticketId, field = fieldId, rowId = 0;
        // The rows are counted as fetched: drivers report no count for a SELECT, and a count
        // of 0 while rows exist would add a duplicate.
        int rows = 0;
        query.Initialize(1, 0);
        query.BindCol(rowId);
        query.BindParam(ticket);
        query.BindParam(field);
        query.Execute(
            "SELECT TicketFieldsTicketID FROM TicketFieldsTicket WHERE TicketID=? AND "
            "TicketFieldID=?");
        while (query.Fetch() == 0) ++rows;

        if (rows == 1) {
            query.Initialize(1, 0);
            query.BindParam(text);
            query.BindParam(ticket);
            query.BindParam(field);
            query.Execute(
                "UPDATE TicketFieldsTicket SET DataValue=? WHERE TicketID=? AND "
                "TicketFieldID=?");
            return;
        }
        if (rows > 1) {
            query.Initialize(1, 0);
            query.BindParam(ticket);
            query.BindParam(field);
            query.Execute("DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?");
        }
        if (empty && !insertEmpty) return;
        query.Initialize(1, 0);
        query.BindParam(ticket);
        query.BindParam(field);
        query.BindParam(text);
        query.Execute(
            "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (?,?,?)");
    } catch (const ODBCError_t&) {
        ORV_THROW(771, "Unable to update Custom Ticket Field(s)", 1, "");
    } catch (const CORVException&) {
        ORV_THROW(771, "Unable to update Custom Ticket Field(s)", 1, "");
    }
}
