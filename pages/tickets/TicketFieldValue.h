// The custom field settings of every ticket box as the ticket forms' scripts read them.
#pragma once

class CODBCConn;
class CXMLDocument;

// Writes "TicketFieldTicketBoxes" with one "TicketFieldTicketBox" per field setting of each box
// (TBID, TFID, TFNAME, IsRequired, IsViewed, SetDefault, DefaultValue) at the document's
// position: what the ticket forms' scripts read to show the fields of the chosen box.
void AddTicketFieldBoxSettings(CODBCConn& db, CXMLDocument& data);
