// The custom field settings of every ticket box, for the ticket forms' scripts.
#include "pages/tickets/TicketFieldValue.h"

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/tickets/TicketFieldValue.sql.h"

void AddTicketFieldBoxSettings(CODBCConn& db, CXMLDocument& data) {
    CXMLScope list(data, "TicketFieldTicketBoxes");
    for (const BoxSetting& s : kBoxSettings.All(db))
        CXMLChild(data, "TicketFieldTicketBox").Attrs(s);
}
