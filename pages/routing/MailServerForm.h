// What the message-source and message-destination pages share: their posted form fields, the
// stored mail-server passwords (enciphered in the row, never shown to the browser) and the list
// of servers that run one engine task.
#pragma once

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CISAPIData;
class CODBCConn;
class CXMLDocument;

// Shown in place of a stored password; posted back unchanged it keeps the stored one.
constexpr const char* kPasswordPlaceholder = "********";

// Required XML-form fields (missing: 1537). Texts are cut to size - 1 bytes at a character
// boundary; numbers read as atoi; switches keep the low eight bits.
void ReadFormText(const CISAPIData& request, const char* name, char* field, size_t size);
void ReadFormInt(const CISAPIData& request, const char* name, int32_t& out);
void ReadFormSwitch(const CISAPIData& request, const char* name, unsigned char& out);

// The placeholder when a password is stored, else "".
const char* PasswordForDisplay(const char* stored);
// Turns the posted clear password in field into its stored form: the placeholder keeps
// stored (the value of the row, "" for a new row), anything else is enciphered with the cipher
// of stored settings and kept as base64 text.
// A password whose enciphered form does not fit the column is refused with 1541 naming
// formField.
void StorePostedPassword(char* field, size_t size, const std::string& stored,
                         const char* formField);
// The stored (enciphered) password of a message destination or source; "" when there is none.
std::string StoredMailPassword(CODBCConn& db, bool destination, int id);
// The stored form of a clear password ("" stays ""), and back: the clear password of a stored
// value ("" for none or an unreadable one).
std::string EncipherPassword(const std::string& clear);
std::string DecipherPassword(const char* stored);

// "Servers" with one "Server" (ID, Description) per server that runs the engine task type.
void ListTaskServers(CXMLDocument& doc, CODBCConn& db, int taskType);

// A text child of the current element: escaped for a script string on the edit pages, for
// markup on the lists.
void AddServerText(CXMLDocument& doc, const char* name, const std::string& text, bool forEditing);
// The pages' date and time of a nullable column (the numbered "none" text for NULL).
std::string NullableDateText(const std::optional<TIMESTAMP_STRUCT>& at);
