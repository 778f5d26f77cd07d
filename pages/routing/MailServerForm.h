// What the message-source and message-destination pages share: the stored mail-server passwords
// (enciphered in the row, never shown to the browser), the list of servers that run one engine
// task, and how texts and dates of their rows are written.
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

// The placeholder when a password is stored, else "".
const char* PasswordForDisplay(const char* stored);
// The stored form of a posted clear password: the placeholder keeps stored (the value of the
// row, "" for a new row; cut to bytes), anything else is enciphered with the cipher of stored
// settings and kept as base64 text.
// A password whose enciphered form is longer than bytes is refused with kErrRequiredValue naming
// formField.
std::string PasswordToStore(const std::string& posted, size_t bytes, const std::string& stored,
                            const char* formField);
// The same for a char[size] field (a password of size - 1 bytes at most).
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
