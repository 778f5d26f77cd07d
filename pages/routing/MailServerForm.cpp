// Form fields, stored passwords and the server list of the mail-server pages.
#include "pages/routing/MailServerForm.h"

#include <sodium.h>
#include <sql.h>

#include <cstring>
#include <vector>

#include "db/Statement.h"
#include "foundation/Cipher.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/DateText.h"
#include "pages/routing/MailServerForm.sql.h"
#include "runtime/ISAPIData.h"

namespace {}  // namespace

// The page gets a fixed placeholder in place of the stored password, so it shows that one is set
// without giving it away. Null and empty both count as no password.
const char* PasswordForDisplay(const char* stored) {
    return stored && *stored ? kPasswordPlaceholder : "";
}

std::string PasswordToStore(const std::string& posted, size_t bytes, const std::string& stored,
                            const char* formField) {
    // The placeholder coming back means the password was left alone, so the stored enciphered
    // value is kept and not enciphered a second time. An empty post goes on to EncipherPassword,
    // stays empty and so clears the password.
    if (posted == kPasswordPlaceholder) return Utf8Prefix(stored, bytes);
    std::string text = EncipherPassword(posted);
    // A cut enciphered value could never be deciphered again: refuse it instead.
    if (text.size() > bytes)
        ORV_THROW(kErrRequiredValue, "The password is too long to be stored.", 0, formField);
    return text;
}

void StorePostedPassword(char* field, size_t size, const std::string& stored,
                         const char* formField) {
    // The buffer is both input and output: it holds the posted text and receives the value to
    // store. One byte is reserved for the terminator, which the copy below includes, so size must
    // be the whole buffer and at least 1.
    const std::string text = PasswordToStore(field, size - 1, stored, formField);
    std::memcpy(field, text.c_str(), text.size() + 1);
}

std::string StoredMailPassword(CODBCConn& db, bool destination, int id) {
    // Entry 1 serves destinations and entry 0 the rest. A missing row gives the same empty text as
    // a server without a password.
    return kPasswords[destination ? 1 : 0].One(db, id).value_or("");
}

std::string EncipherPassword(const std::string& clear) {
    // Empty stays empty and is not enciphered, because PasswordForDisplay and DecipherPassword
    // take an empty value to mean no password.
    if (clear.empty()) return {};
    return EncipherForColumn(clear, ReadCipherKey());
}

std::string DecipherPassword(const char* stored) {
    // The counterpart of the empty case in EncipherPassword: there is nothing to decipher, and the
    // key is not read.
    if (!stored || !*stored) return {};
    return DecipherFromColumn(stored, ReadCipherKey());
}

void ListTaskServers(CXMLDocument& doc, CODBCConn& db, int taskType) {
    CXMLScope servers(doc, "Servers");
    // Each Server element is a temporary that ends with its statement, so the servers become
    // siblings inside Servers.
    for (const ServerRow& server : kTaskServers.All(db, taskType))
        CXMLChild(doc, "Server").Attr("ID", server.id).Attr("Description", server.description);
}

void AddServerText(CXMLDocument& doc, const char* name, const std::string& text, bool forEditing) {
    CORVString value(text);
    // Only the edit form gets the text escaped for JavaScript; other callers get it as stored.
    if (forEditing) value.EscapeJavaScript(true);
    doc.AddElement(name, value.c_str(), false, true);
}

std::string NullableDateText(const std::optional<TIMESTAMP_STRUCT>& at) {
    CORVString text;
    GetDateTimeString(at, &text, true, true);
    return text.str();
}
