// Contacts and address lists: finding and creating contacts by e-mail address, their links to
// tickets, messages and agents, the ticket's contact text (Tickets.Contacts), and the parser of
// address headers (To, Cc, Bcc) into address lists and back.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "foundation/ORVString.h"

class CODBCConn;

namespace domain {

// One entry of an address list: the display name (may be empty) and the address.
struct EmailAddress_t {
    EmailAddress_t() {
        m_name.str().reserve(256);
        m_address.str().reserve(256);
    }
    EmailAddress_t(std::string name, std::string address)
        : m_name(std::move(name)), m_address(std::move(address)) {}

    CORVString m_name;
    CORVString m_address;
};

using EmailAddressList_t = std::list<EmailAddress_t>;

// The live contact owning the address (compared without regard to case); 0 when none does or
// the address is empty.
int FindContactByEmail(CODBCConn& db, const char* address);
// A new live contact with the address as its default; 0 when the last step changed no row (the
// rows stay, the contact marked as being created).
int CreateContact(CODBCConn& db, const char* address, const char* name);
// FindContactByEmail, and CreateContact when nobody owns the address, as one step that two
// requests cannot both take for the same address: no duplicate contacts. It takes the contact
// mutex itself, so the caller must not hold it. 0 when the contact mutex stayed busy.
int FindOrCreateContact(CODBCConn& db, const char* address, const char* name);
// Rows changed.
int SetContactDefaultEmail(CODBCConn& db, int contactID, int personalDataID);
// Adds the missing OutboundMessageContacts and AgentContacts rows.
void LinkContactToMessage(CODBCConn& db, int contactID, int outboundMessageID, int agentID);
// Puts the contact on the agent's own list of contacts; false when it is there already.
bool AddAgentContact(CODBCConn& db, int agentID, int contactID);
// Takes the entries (AgentContacts ids) off the agent's list; another agent's entries stay.
void RemoveAgentContacts(CODBCConn& db, int agentID, std::span<const int32_t> entryIds);

// Under the ticket's contact mutex (1 s at most): 0 done, -1 the mutex stayed busy (nothing
// changed). updateText rebuilds Tickets.Contacts afterwards.
int AddTicketContact(CODBCConn& db, int contactID, int ticketID, bool updateText);
// Makes the ticket's contact links those of its live messages and rebuilds Tickets.Contacts when
// they changed; 0 done, -1 the ticket's contact mutex stayed busy (nothing changed). A link that
// vanishes meanwhile throws kErrInvalid.
int SyncTicketContacts(CODBCConn& db, int ticketID);
// Tickets.Contacts := the names (or default addresses) of the ticket's live contacts in link
// order, joined by ", ", at most 255 characters; "[No Contacts]" when there are none.
void UpdateTicketContactsString(CODBCConn& db, int ticketID);
void AppendContactName(std::string& text, const char* name);

// Splits an address header into entries appended to list; text is modified (separators of
// added entries become ';', brackets '<' and '>'). Returns the number added, or -1 for a
// malformed header (unbalanced quotes, text between a quoted name and its address); entries
// added before stay. With throwOnError a refused address throws CORVException (kErrInvalid or
// kErrTooLong). noValidate skips the length and shape checks; control characters are refused
// always.
int ParseAddressList(char* text, EmailAddressList_t& list, bool throwOnError, bool noValidate);
// Trims the entry and appends it; false when the address is empty or refused.
bool AddAddressToList(EmailAddress_t& entry, EmailAddressList_t& list, bool throwOnError,
                      bool noValidate);
// Writes the list as one header, entries joined by "; ", a named entry as "\"name\" <address>"
// (quotes and backslashes in the name escaped with a backslash), into a record's long-text
// buffer (C heap, grown when needed).
void AddressListToBuffer(const EmailAddressList_t& list, char** buffer, int* length,
                         int* allocated);
void AddressListToBuffer(const EmailAddressList_t& list, std::string& text);
// Rewrites the header in the buffer in the form of AddressListToBuffer. A header that does not
// parse whole (malformed, or an entry refused) stays as it is, so that no recipient is dropped:
// false then.
bool NormalizeAddressList(char** buffer, int* length, int* allocated);
bool NormalizeAddressList(std::string& text);

}  // namespace domain
