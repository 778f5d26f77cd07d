// The cached lists with display texts of their own: delivery servers, mail sources, the fixed
// match-location and delete-option lists, signatures and the server parameters.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/CachedListsServers.sql.h"

namespace {

// A signature named with its group keeps its first 64 characters; a server's display text, 255.
constexpr size_t kSignatureNameCharacters = 64;
constexpr size_t kServerTextCharacters = 255;

// "address, USER=user, PORT=n"; the user part only when there is a user.
CORVString PlainText(const ServerRow& row) {
    // Without a user, both the label and the user are empty strings, so address "mx" and port 25
    // give "mx, PORT=25"; user "bob" makes it "mx, USER=bob, PORT=25".
    CORVString text;
    text.Format("%s%s%s, PORT=%d", row.address.c_str(),
                row.user.empty() ? "" : ", USER=", row.user.c_str(), row.port);
    return text;
}

// Adds one server to both results of a loader, the row map and the fragment. An id that comes
// twice keeps its later row in the map, but the fragment then holds an element for each.
void StoreServerRow(std::map<int32_t, IdTextRow_t>& rows, CFragment& f, const char* element,
                    const char* attribute, int32_t id, std::string_view text) {
    IdTextRow_t row;
    row.ID = id;
    // The text is cut before either use, so the attribute below shows exactly what the cached row
    // holds.
    row.Text = Utf8FirstCharacters(std::string(text), kServerTextCharacters);
    rows.insert_or_assign(id, row);
    const int e = f.Add(element);
    f.Attr(e, "ID", id);
    f.Attr(e, attribute, row.Text);
}

// A fixed list: (id, numbered text or 0, built-in text) per row.
struct FixedEntry {
    int32_t id;
    unsigned textID;
    const char* text;
};

// N is deduced from the array, so a list grows by adding an entry and no count has to be kept in
// step.
template <size_t N>
std::string LoadFixed(std::map<int32_t, FixedTextRow_t>& rows, const char* root,
                      const char* element, const FixedEntry (&entries)[N]) {
    CFragment f(root);
    for (const FixedEntry& entry : entries) {
        FixedTextRow_t row;
        row.ID = entry.id;
        // The number decides, not the text pointer: entries with a numbered text carry a null
        // built-in text, which must not reach the other branch.
        if (entry.textID != 0) {
            CORVString text;
            text.LoadString(entry.textID);  // throws 522/774; the load stops like a query error
            row.Description = Utf8FirstCharacters(text.str(), row.kDescriptionCharacters);
        } else {
            row.Description = Utf8FirstCharacters(entry.text, row.kDescriptionCharacters);
        }
        rows.insert_or_assign(row.ID, row);
        const int e = f.Add(element);
        f.Attr(e, "ID", row.ID);
        f.Attr(e, "Description", row.Description);
    }
    return f.Text();
}

}  // namespace

// A stored description wins; only a destination without one is shown by its address, user and
// port. Rows without an id are skipped, since the map is keyed by it.
std::string LoadMessageDestinations(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) {
    CFragment f("MessageDestinations");
    for (const ServerRow& r : kDestinations.All(db)) {
        if (!r.id) continue;
        const std::string text = r.description.empty() ? PlainText(r).str() : r.description;
        StoreServerRow(rows, f, "MessageDestination", "Address", *r.id, text);
    }
    return f.Text();
}

// Same rule as for the destinations, with the same built text. The choice list below reads the
// same statement but words its built text differently, so a change to PlainText does not reach it.
std::string LoadMessageSources(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) {
    CFragment f("MessageSources");
    for (const ServerRow& r : kSources.All(db)) {
        if (!r.id) continue;
        const std::string text = r.description.empty() ? PlainText(r).str() : r.description;
        StoreServerRow(rows, f, "MessageSource", "Address", *r.id, text);
    }
    return f.Text();
}

std::string LoadMessageSourceChoices(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) {
    CFragment f("MessageSourceTypes");
    // Stored ahead of the query's rows so that it heads the list. It goes into the row map as
    // well, so id 0 can be looked up like a stored source and the list has an entry even when the
    // table is empty.
    StoreServerRow(rows, f, "SourceType", "Description", 0, "ANY");
    for (const ServerRow& r : kSources.All(db)) {
        if (!r.id) continue;
        // The user part is written here even when there is no user: address "mx", no user and port
        // 110 give "mx, User=, Port=110".
        CORVString text;
        if (r.description.empty())
            text.Format("%s, User=%s, Port=%d", r.address.c_str(), r.user.c_str(), r.port);
        else
            text = r.description.c_str();
        StoreServerRow(rows, f, "SourceType", "Description", *r.id, text.str());
    }
    return f.Text();
}

// The connection is not used, as nothing here comes from the database; the parameter keeps the
// signature the same as that of the other loaders. Ids 0 and 1 take their text from the numbered
// texts 155 and 156, ids 2 to 4 from the literals.
std::string LoadMatchLocations(CODBCConn&, std::map<int32_t, FixedTextRow_t>& rows) {
    static const FixedEntry kEntries[] = {{0, 155, nullptr},
                                          {1, 156, nullptr},
                                          {2, 0, "Subject or Body"},
                                          {3, 0, "Headers"},
                                          {4, 0, "Subject, Body or Headers"}};
    return LoadFixed(rows, "MatchLocations", "Location", kEntries);
}

std::string LoadDeleteOptions(CODBCConn&, std::map<int32_t, FixedTextRow_t>& rows) {
    static const FixedEntry kEntries[] = {{1, 153, nullptr}, {2, 154, nullptr}};
    return LoadFixed(rows, "DeleteOptions", "Option", kEntries);
}

// With no signatures the result is an empty string, where the other loaders here still return
// their root element.
std::string LoadSignatures(CODBCConn& db, std::map<int32_t, SignaturesRow>& rows) {
    // No root: the fragment is the sequence of Signature elements, each built on its own.
    std::string xml;
    for (const SignatureRow& read : kSignatures.All(db)) {
        SignaturesRow row;
        row.SignatureID = read.id;
        // Group id 0 means the signature belongs to no group and keeps its bare name. Otherwise
        // "Sales" in group "East" becomes "Sales (East)". The cut comes after the group is
        // appended, so a name of 60 characters with that group, 67 in all, ends in " (Ea".
        row.GroupID = read.groupId;
        row.AgentID = read.agentId;
        row.ObjectTypeID = read.objectTypeId;
        row.ActualID = read.actualId;
        // A group's signature is named with its group.
        row.Name = Utf8FirstCharacters(
            read.groupId != 0 ? read.name + " (" + read.groupName + ")" : read.name,
            kSignatureNameCharacters);
        row.Signature = read.signature;
        rows.insert_or_assign(row.SignatureID, row);

        // A new document for each row makes every Signature a root of its own; their texts are
        // simply joined below.
        CXMLDocument doc;
        doc.AddElement("Signature");  // the document's root: nothing to leave
        const int e = doc.GetCurrent();
        doc.SetAttribute(e, "ID", row.SignatureID);
        doc.SetAttribute(e, "ObjectTypeID", row.ObjectTypeID);
        doc.SetAttribute(e, "ActualID", row.ActualID);
        doc.SetAttribute(e, "Name", row.Name);
        doc.SetElementData(e, row.Signature.c_str(), true);
        xml += doc.GetDocument();
    }
    return xml;
}

std::string LoadServerParameters(CODBCConn& db, std::map<int32_t, ServerParametersRow>& rows) {
    CFragment f("ServerParameters");
    // Shared by the table's rows and the made-up row at the end, so both look the same to readers.
    // The fragment gets only id and description; the value itself is found in the row map alone.
    auto store = [&](const ServerParametersRow& r) {
        rows.insert_or_assign(r.ServerParameterID, r);
        const int e = f.Add("ServerParameter");
        f.Attr(e, "ID", r.ServerParameterID);
        f.Attr(e, "Description", r.Description);
    };
    for (const ServerParametersRow& row : kServerParameters.All(db)) store(row);
    // This server's number, from the configuration rather than the table.
    DWORD serverID = 1;
    // Any result but 0 counts as a failed read, and the number is then set to 1 again whatever the
    // call left in the variable.
    if (RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ServerID", serverID) != 0) serverID = 1;
    ServerParametersRow pseudo;
    // Stored last, so in the map this row replaces a table row that has id 1000.
    pseudo.ServerParameterID = 1000;
    pseudo.Description = "ServerID";
    pseudo.DataValue = std::to_string(static_cast<int>(serverID));
    store(pseudo);
    return f.Text();
}
