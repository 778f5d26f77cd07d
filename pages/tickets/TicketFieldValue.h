// Custom ticket field values: the one rule by which every page stores the value a ticket holds
// for a custom field.
#pragma once

class CODBCConn;
class CXMLDocument;

// Stores text as the ticket's value of the field: a stored value is overwritten (also with an
// empty text), duplicates left by earlier writers are replaced by one row, and a new row is
// written for an empty text only with insertEmpty. Any failure throws CORVException 771
// "Unable to update Custom Ticket Field(s)" (flagged for the event log).
void SetCustomFieldValue(CODBCConn& db, int ticketId, int fieldId, const char* text,
                         bool insertEmpty = false);

// Writes "TicketFieldTicketBoxes" with one "TicketFieldTicketBox" per field setting of each box
// (TBID, TFID, TFNAME, IsRequired, IsViewed, SetDefault, DefaultValue) at the document's
// position: what the ticket forms' scripts read to show the fields of the chosen box.
void AddTicketFieldBoxSettings(CODBCConn& db, CXMLDocument& data);
