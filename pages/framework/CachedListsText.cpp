// The cached lists of ids and texts that have rules of their own: the agent names, the ticket-box
// addresses and the standard-response categories.
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLScope.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/CachedListsText.sql.h"

std::string LoadAgentNames(CODBCConn& db, std::map<int32_t, AgentNameRow_t>& rows) {
    // Deleted agents stay in the rows (old tickets still name them) but leave the choice list.
    CFragment f("AgentNames");
    for (const AgentColumns& read : kAgents.All(db)) {
        AgentNameRow_t row;
        row.AgentID = read.id;
        row.IsDeleted = read.deleted ? 1 : 0;
        row.Name = read.name;
        rows.insert_or_assign(row.AgentID, row);
        if (row.IsDeleted != 0) continue;
        const int e = f.Add("Agent");
        f.Attr(e, "ID", row.AgentID);
        f.Attr(e, "Name", row.Name);
    }
    return f.Text();
}

std::string LoadTicketBoxAddrs(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) {
    CFragment f("TicketBoxAddrs");
    // Further addresses of a ticket box are PersonalData rows under the negated box id.
    for (const IdTextStatement* statement : {&kBoxAddresses, &kFurtherBoxAddresses}) {
        for (const IdTextColumns& read : statement->All(db)) {
            if (!read.id || !read.text || read.text->empty()) continue;
            const IdTextRow_t row = ToIdTextRow(read);
            const int32_t box = std::abs(row.ID);
            rows.insert_or_assign(box, row);
            CXMLChild(f.Doc(), "TicketBoxAddr").Attr("ID", box).Attr("Address", row.Text);
        }
    }
    return f.Text();
}

std::string LoadStdResponseCategories(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) {
    // Category 1 holds the drafts, which are never offered as a category. The stylesheet numbers
    // its rows after three fixed entries, hence the first row index of 4.
    CFragment f("stdrespcategories");
    CXMLDocument& doc = f.Doc();
    int rowIndex = 4;
    for (const IdTextColumns& read : kStdResponseCategories.All(db)) {
        if (!read.id || *read.id == 1) continue;
        const IdTextRow_t row = ToIdTextRow(read);
        rows.insert_or_assign(row.ID, row);
        CXMLScope category(doc, "stdrespcategory");
        doc.AddElement("rowindex", std::to_string(rowIndex++), false, true);
        doc.AddElement("id", std::to_string(row.ID), false, true);
        doc.AddElement("name", row.Text, false, true);
    }
    return f.Text();
}
