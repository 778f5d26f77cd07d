// The secrets a database holds enciphered with the installation's key file (mail-server logins,
// telephone PINs, the connection password of the directory integration), and what a restore does
// with them. A backup carries the fingerprint of the key that enciphered them; restored into an
// installation with another key they are either enciphered anew, when the source's key file is
// at hand, or cleared and listed for the administrator to enter again. A secret is never written
// or logged in the clear.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/ServerParameterIds.h"
#include "foundation/Cipher.h"

class CODBCConn;

struct SecretsOutcome_t {
    bool otherKey = false;             // the backup's secrets came enciphered with another key
    bool reenciphered = false;         // and carry this installation's key now
    std::vector<std::string> reenter;  // what must be entered again, by name (no secret in it)
};

// Writes the key's fingerprint into the database, so that a backup taken next carries it.
void RecordKeyFingerprint(CODBCConn& db, const CipherKey& key);

// After a restore's rows are in, inside its transaction: secrets of a backup made with another
// key than target are enciphered with target when source is the key they were made with, else
// cleared. The database then names target's fingerprint.
SecretsOutcome_t ReconcileSecrets(CODBCConn& db, const CipherKey& target,
                                  const std::optional<CipherKey>& source);
