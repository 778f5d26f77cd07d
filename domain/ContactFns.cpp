// Contacts, their links to tickets, messages and agents, the ticket contact text, and the
// address-header parser and writer.
#include "domain/ContactFns.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/ContactFns.sql.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVMutex.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"

namespace domain {

namespace {

// Finds or creates contacts by address, links them to tickets, messages and agents, and turns
// address headers into lists and back. Ticket links change under that ticket's contact mutex, and
// the contact text is rebuilt from the links in the same transaction. FindOrCreateContact keeps
// its look-up and CreateContact under one hold of the contact mutex. Headers run through
// ParseAddresses, which hands finished entries to AddAddressToList; AddressListText writes a list
// out again, so NormalizeAddressList is a parse followed by a write.
constexpr DWORD kTicketContactWaitMs = 1000;
// Finding-or-creating waits behind other requests' contact changes, which are short.
constexpr DWORD kContactWaitMs = 10000;
// Characters of Contacts.Name and Tickets.Contacts, and of PersonalData.DataValue.
constexpr size_t kContactTextMax = 255;
// Applied in characters, not bytes: the limit goes with Utf8Length and Utf8FirstCharacters, so a
// multi-byte address may take more than 255 bytes.
constexpr size_t kAddressMax = 255;

// Adds the pair unless the look-up finds it; false when it was there.
bool AddPair(CODBCConn& db, const CStatement<int32_t(int32_t, int32_t)>& find,
             const CStatement<void(int32_t, int32_t)>& add, int first, int second) {
    // Look-up and insert are two statements; AddTicketContact holds the ticket's mutex around them
    // so that the pair cannot appear in between.
    if (find.One(db, first, second)) return false;
    add.Execute(db, first, second);
    return true;
}

std::string AddressListText(const EmailAddressList_t& list) {
    std::string out;
    for (const EmailAddress_t& entry : list) {
        if (!out.empty()) out += "; ";
        if (entry.m_name.empty()) {
            out += entry.m_address.str();
            continue;
        }
        // Quoted pairs, which the parser reads back, keep quotes in names from ending them.
        out += '"';
        for (char c : entry.m_name.str()) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += "\" <";
        out += entry.m_address.str();
        out += '>';
    }
    return out;
}

// The parser; *refused counts entries with an address that AddAddressToList turned down.
int ParseAddresses(char* text, EmailAddressList_t& list, bool throwOnError, bool noValidate,
                   int* refused) {
    std::string name, address;
    bool inQuotes = false, inBrackets = false, bracketSeen = false, quotedSeen = false;
    char bracket = 0;  // the opening byte of the entry's last bracket
    int count = 0;

    auto endEntry = [&](char* separator) {
        if (!bracketSeen) name.clear();  // the text collected was the address
        // "addr (Name)": round brackets after an address hold a comment, the display name.
        if (bracket == '(' && address.find('@') == std::string::npos &&
            name.find('@') != std::string::npos)
            std::swap(name, address);
        EmailAddress_t entry(name, address);
        if (AddAddressToList(entry, list, throwOnError, noValidate)) {
            // Only the separator of an added entry is rewritten, so the caller's text shows where
            // accepted entries end.
            if (separator) *separator = ';';
            ++count;
        } else {
            entry.m_address.Trim();
            if (!entry.m_address.empty()) ++*refused;
        }
        name.clear();
        address.clear();
        // All state belongs to one entry; a flag left over would make the next address look like
        // text after a quoted name.
        inQuotes = inBrackets = bracketSeen = quotedSeen = false;
        bracket = 0;
    };

    for (char* p = text; *p; ++p) {
        const char c = *p;
        // Inside brackets a quote is an ordinary byte of the address and does not open a quoted
        // name.
        if (!inBrackets && c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes) {
            // A backslash takes the next byte as it is, as in a quoted-string of a header.
            char taken = c;
            // The test of p[1] keeps a backslash at the very end of the text from stepping over
            // the terminator.
            if (c == '\\' && p[1]) taken = *++p;
            if (!bracketSeen) {
                name += taken;
                quotedSeen = true;
            }
            continue;
        }
        if (inBrackets) {
            // Any closing bracket ends any opening one; the kinds are not matched against each
            // other.
            if (c == '>' || c == ')' || c == ']') {
                inBrackets = false;
                *p = '>';
            } else {
                address += c;
            }
            continue;
        }
        if (c == '<' || c == '(' || c == '[') {
            // Drops the name text collected as a possible address. With several brackets in one
            // entry the last one gives the address.
            address.clear();
            inBrackets = bracketSeen = true;
            bracket = c;
            *p = '<';
        } else if (c == ',' || c == ';') {
            endEntry(p);
        } else if (quotedSeen && c != ' ') {
            return -1;
        } else if (!bracketSeen) {
            address += c;
            name += c;
        }
    }
    // An open quote would swallow every recipient after it.
    if (inQuotes || (inBrackets && quotedSeen)) return -1;
    // The last entry has no separator behind it, hence the null pointer. For an empty text this
    // adds nothing and the count stays 0.
    endEntry(nullptr);
    return count;
}

}  // namespace

// 0 stands for no contact, which FindOrCreateContact relies on to decide whether to create one.
int FindContactByEmail(CODBCConn& db, const char* address) {
    if (!address || !*address) return 0;
    return kByAddress.One(db, address).value_or(0);
}

int CreateContact(CODBCConn& db, const char* address, const char* name) {
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);
    CDbTransaction transaction(db);
    kInsertContact.Execute(db, Utf8FirstCharacters(name ? name : "", kContactTextMax), now);
    // The id has to be read before the address is inserted, as the next insert replaces the last
    // id.
    const int contactID = LastInsertId(db);
    kInsertAddress.Execute(db, contactID, Utf8FirstCharacters(address ? address : "", kAddressMax));
    const int addressID = LastInsertId(db);
    // The contact becomes live only here, once its address row exists to be named as the default.
    // Exactly one changed row counts as success.
    const bool live = SetContactDefaultEmail(db, contactID, addressID) == 1;
    transaction.Commit();
    return live ? contactID : 0;
}

int FindOrCreateContact(CODBCConn& db, const char* address, const char* name) {
    if (!address || !*address) return 0;
    // Inside a caller's transaction another front end's new contact stays invisible until it
    // commits; on PostgreSQL a lock on the address held to the end of the transaction makes the
    // second request wait for it and then find it.
    if (db.GetDialect() == SqlDialect::PostgreSQL) kLockAddress.One(db, address);
    CContactMutex mutex;
    if (!mutex.Lock(kContactWaitMs)) {
        TheDebugLog().Write("FindOrCreateContact - the contact mutex stayed busy");
        return 0;
    }
    // The look-up must come after the mutex is taken: a request that waited finds the contact
    // which the holder has just created.
    const int found = FindContactByEmail(db, address);
    if (found != 0) return found;
    // CreateContact finishes its own transaction before the mutex is released on return.
    return CreateContact(db, address, name);
}

int SetContactDefaultEmail(CODBCConn& db, int contactID, int personalDataID) {
    return static_cast<int>(kSetDefaultAddress.Execute(db, personalDataID, contactID));
}

void LinkContactToMessage(CODBCConn& db, int contactID, int outboundMessageID, int agentID) {
    // Both links are stored or neither is.
    CDbTransaction transaction(db);
    AddPair(db, kMessageContact, kAddMessageContact, outboundMessageID, contactID);
    AddAgentContact(db, agentID, contactID);
    transaction.Commit();
}

bool AddAgentContact(CODBCConn& db, int agentID, int contactID) {
    return AddPair(db, kAgentContact, kAddAgentContact, agentID, contactID);
}

void RemoveAgentContacts(CODBCConn& db, int agentID, std::span<const int32_t> entryIds) {
    // The list of ids may be of any length, so it is split into batches, each with as many
    // placeholders as it has ids. The agent's id goes into every statement to keep other agents'
    // entries out.
    ForEachIdBatch(entryIds, [&](IdSpan batch) {
        kRemoveAgentContacts.Execute(db, CSqlBuilder().Placeholders("ids", batch.size()), agentID,
                                     batch);
    });
}

int AddTicketContact(CODBCConn& db, int contactID, int ticketID, bool updateText) {
    CTicketContactMutex mutex(ticketID);
    // The mutex is declared before the transaction, so on an exception the transaction ends first
    // and the mutex is given back after it.
    if (!mutex.Lock(kTicketContactWaitMs)) return -1;
    // Committed while the mutex is held, so that the next look finds the link.
    CDbTransaction transaction(db);
    AddPair(db, kTicketContact, kAddTicketContact, ticketID, contactID);
    if (updateText) UpdateTicketContactsString(db, ticketID);
    transaction.Commit();
    return 0;
}

int SyncTicketContacts(CODBCConn& db, int ticketID) {
    CTicketContactMutex mutex(ticketID);
    if (!mutex.Lock(kTicketContactWaitMs)) {
        CORVString line;
        line.Format("SyncTicketContacts - the contact mutex of ticket %d stayed busy", ticketID);
        TheDebugLog().Write(line.c_str());
        return -1;
    }
    CDbTransaction transaction(db);
    const std::vector<int32_t> linkedRows = kTicketContacts.All(db, ticketID);
    const std::vector<int32_t> wantedRows = kMessageContacts.All(db, ticketID, ticketID);
    // Sets make a contact that occurs in several messages count once. With links {3, 5} and wanted
    // {5, 8}, contact 8 is added, 3 is removed and 5 is left alone.
    const std::set<int> linked(linkedRows.begin(), linkedRows.end());
    const std::set<int> wanted(wantedRows.begin(), wantedRows.end());

    bool changed = false;
    for (int contactID : wanted) {
        if (linked.count(contactID)) continue;
        kAddTicketContact.Execute(db, ticketID, contactID);
        changed = true;
    }
    for (int contactID : linked) {
        if (wanted.count(contactID)) continue;
        // Any count but one means the link changed after it was read; the throw skips the commit.
        if (kRemoveTicketContact.Execute(db, ticketID, contactID) != 1) {
            CORVString text(5u);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
        changed = true;
    }
    // Without a difference the stored text is left untouched.
    if (changed) UpdateTicketContactsString(db, ticketID);
    transaction.Commit();
    return 0;
}

void UpdateTicketContactsString(CODBCConn& db, int ticketID) {
    std::string text;
    for (const ContactNameRow& row : kContactNames.All(db, ticketID)) {
        // The name comes first, the address stands in for a missing or empty name, and a contact
        // with neither is skipped.
        if (row.name && !row.name->empty())
            AppendContactName(text, Utf8FirstCharacters(*row.name, kContactTextMax).c_str());
        else if (row.address && !row.address->empty())
            AppendContactName(text, Utf8FirstCharacters(*row.address, kAddressMax).c_str());
    }
    // Also reached when contacts are linked but none has a name or address.
    if (text.empty()) text = "[No Contacts]";
    kSetContactText.Execute(db, text, ticketID);
}

void AppendContactName(std::string& text, const char* name) {
    if (!name) return;
    // The first name takes no separator and is not cut here; UpdateTicketContactsString has cut it
    // already.
    if (text.empty()) {
        text = name;
        return;
    }
    if (Utf8Length(text) > kContactTextMax) return;
    text += ", ";
    text += name;
    // The cut may fall inside a name: 250 characters plus ", " and "Robert" end in "Rob" at 255.
    text = Utf8FirstCharacters(std::move(text), kContactTextMax);
}

int ParseAddressList(char* text, EmailAddressList_t& list, bool throwOnError, bool noValidate) {
    if (!text) return 0;
    // The number of refusals is dropped here, so the caller sees only how many entries were added;
    // ParseWhole is the one that looks at it.
    int refused = 0;
    return ParseAddresses(text, list, throwOnError, noValidate, &refused);
}

bool AddAddressToList(EmailAddress_t& entry, EmailAddressList_t& list, bool throwOnError,
                      bool noValidate) {
    // Trims the caller's entry itself, which stays trimmed even when it is refused.
    entry.m_name.Trim();
    entry.m_address.Trim();
    if (entry.m_address.empty()) return false;

    // CR and LF in a recipient would let it add header lines to the mail that is sent.
    if (HasControlCharacter(entry.m_address.str())) {
        if (!throwOnError) return false;
        CORVString text;
        text.Format("The email address (%s) is invalid",
                    OneLine(entry.m_address.str(), '?').c_str());
        ORV_THROW(kErrInvalid, text, 0, "");
    }
    if (HasControlCharacter(entry.m_name.str())) {
        if (!throwOnError) return false;
        CORVString text;
        text.Format("The display name of the email address (%s) is invalid",
                    entry.m_address.c_str());
        ORV_THROW(kErrInvalid, text, 0, "");
    }
    if (!noValidate) {
        // Length is tested before shape, so an overlong address reports kErrTooLong even if it is
        // malformed too.
        if (Utf8Length(entry.m_address.str()) > kAddressMax) {
            if (!throwOnError) return false;
            ORV_THROW(kErrTooLong, "Email address exceeded maximum length", 0, "");
        }
        if (Utf8Length(entry.m_name.str()) > kAddressMax) {
            if (!throwOnError) return false;
            ORV_THROW(kErrTooLong, "Email address real name exceeded maximum length", 0, "");
        }
        if (!entry.m_address.IsValidEmailAddress()) {
            if (!throwOnError) return false;
            CORVString text;
            text.Format("The email address (%s) is invalid", entry.m_address.c_str());
            ORV_THROW(kErrInvalid, text, 0, "");
        }
    }
    list.push_back(entry);
    return true;
}

void AddressListToBuffer(const EmailAddressList_t& list, char** buffer, int* length,
                         int* allocated) {
    const std::string text = AddressListText(list);
    StringToBuffer(text, buffer, allocated);
    *length = static_cast<int>(text.size());
}

void AddressListToBuffer(const EmailAddressList_t& list, std::string& text) {
    text = AddressListText(list);
}

namespace {
// The header parsed without validation, or false when it does not parse whole.
bool ParseWhole(const char* header, EmailAddressList_t& list) {
    // The parser writes into its text, so it gets a copy and the header survives a failed parse.
    std::string copy = header ? header : "";
    int refused = 0;
    // With validation off, control characters are the only ground for refusing an address. An
    // empty header parses whole, with no entries.
    return ParseAddresses(copy.data(), list, false, true, &refused) >= 0 && refused == 0;
}
}  // namespace

bool NormalizeAddressList(char** buffer, int* length, int* allocated) {
    if (!buffer || !*buffer) return false;
    EmailAddressList_t list;
    if (!ParseWhole(*buffer, list)) return false;
    AddressListToBuffer(list, buffer, length, allocated);
    return true;
}

bool NormalizeAddressList(std::string& text) {
    EmailAddressList_t list;
    if (!ParseWhole(text.c_str(), list)) return false;
    AddressListToBuffer(list, text);
    return true;
}

}  // namespace domain
