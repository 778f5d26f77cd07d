// Custom ticket field values: look up the stored rows, then update, insert or replace them.
#include "pages/tickets/TicketFieldValue.h"

#include <cstdint>

#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"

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

void AddTicketFieldBoxSettings(CODBCQuery& q, CXMLDocument& data) {
    data.AddElement("TicketFieldTicketBoxes", nullptr, false, true);
    data.EnterElement();
    int32_t box = 0, field = 0;
    unsigned char required = 0, viewed = 0, setDefault = 0;
    char name[50] = {}, value[256] = {};
    SQLLEN lens[7] = {};
    q.Initialize(1, 0);
    q.BindCol(box, &lens[0]);
    q.BindCol(field, &lens[1]);
    q.BindCol(name, sizeof name, &lens[2]);
    q.BindColBit(required, &lens[3]);
    q.BindColBit(viewed, &lens[4]);
    q.BindColBit(setDefault, &lens[5]);
    q.BindCol(value, sizeof value, &lens[6]);
    q.Execute(
        "SELECT b.TicketBoxID, b.TicketFieldID, f.Description, b.IsRequired, b.IsViewed, "
        "b.SetDefault, b.DefaultValue FROM TicketFieldsTicketBox b INNER JOIN TicketFields f "
        "ON f.TicketFieldID = b.TicketFieldID ORDER BY b.TicketBoxID, b.TicketFieldID");
    while (q.Fetch() == 0) {
        data.AddElement("TicketFieldTicketBox", nullptr, false, true);
        const int e = data.GetChild();
        data.SetAttribute(e, "TBID", box);
        data.SetAttribute(e, "TFID", field);
        data.SetAttribute(e, "TFNAME", lens[2] == SQL_NULL_DATA ? "" : name);
        data.SetAttribute(e, "IsRequired", lens[3] == SQL_NULL_DATA ? 0 : required);
        data.SetAttribute(e, "IsViewed", lens[4] == SQL_NULL_DATA ? 0 : viewed);
        data.SetAttribute(e, "SetDefault", lens[5] == SQL_NULL_DATA ? 0 : setDefault);
        data.SetAttribute(e, "DefaultValue", lens[6] == SQL_NULL_DATA ? "" : value);
    }
    data.LeaveElement();
}
