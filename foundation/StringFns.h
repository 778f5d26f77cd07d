// Shared string functions: IPv4 addresses between their 32-bit and dotted forms, the networks
// addresses lie in, the long-text buffers of table records and the ticket tag that outgoing
// subjects carry.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// "%d.%d.%d.%d", highest byte first; out holds at least 16 bytes.
void IPToString(DWORD address, char* out);
// Dotted text of one to four decimal parts of 0-255 (missing trailing parts count as 0:
// "10.1" is 10.1.0.0). Anything else throws kErrBadDate "Invalid IP Address".
DWORD StringToIP(const std::string& text);
// The network an IPv4 or IPv6 address lies in, as a key: its first v4Bits or v6Bits (whole
// bytes), so that every address of one network gives the same text; any other text stands as
// it is.
std::string AddressPrefix(std::string_view address, int v4Bits, int v6Bits);

// Copies a text into a record's long-text buffer (calloc'd, released with free), growing it
// when it is too small; an empty text only empties an existing buffer.
void StringToBuffer(const std::string& text, char** buffer, int* allocated);
void CopyTextToBuffer(int length, int* allocated, const char* text, char** buffer);

// Removes ticket tags ("[12:34]", with "UseTicketNoInSubject" also "[Ticket No. 12:34]", with
// "UseParInSubject" also "(12:34)") in place; the configuration is read on every call.
void RemoveTicketTags(std::string& subject);
// Replaces old tags by the tag of this ticket and outbound message, cutting a long subject
// first (counted in characters); with noTag nonzero the old tags only go. The result holds at most
// the 255 characters of a subject column.
void AddTicketTagToSubject(int ticketID, int outboundMessageID, std::string& subject, int noTag);
