// The cipher of stored settings: TEA over overlapping windows with byte stuffing, keyed by the
// 16 bytes of the key file that the configuration value "KeyFile" names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

void TEAEncryptBlock(const uint32_t in[2], uint32_t out[2], const uint32_t key[4]);
void TEADecryptBlock(const uint32_t in[2], uint32_t out[2], const uint32_t key[4]);

struct CipherKey {
    uint32_t k[4];
};

// Path of the key file: the value "KeyFile" under the product key; empty when not configured.
std::string CipherKeyFilePath();
// Reads the key file. Throws kErrInvalid when it is missing, unreadable or not 16 bytes:
// the system is not set up and must not fall back to any other key.
CipherKey ReadCipherKey();
// The same for a key file named by path (another installation's, brought for a restore).
CipherKey ReadCipherKeyFile(const std::string& path);
// Names a key without revealing it: 32 hex digits of a hash of the key, so that a backup can
// say which key enciphered its secrets.
std::string CipherKeyFingerprint(const CipherKey& key);
// A 32-byte key for one purpose (say, signing a cookie), derived from the key so that no key of
// its own has to be kept; each purpose text gives another, and none tells the key itself.
std::array<unsigned char, 32> CipherSubkey(const CipherKey& key, std::string_view purpose);
// Creates a key file of 16 random bytes with mode 0600 (setup). 0 when it was created or
// exists already, else the system error.
int CreateCipherKeyFile(const std::string& path);

// Whether two secrets (tokens, keys, signatures, passwords) are the same bytes, compared in a
// time that tells neither where they differ nor the length of the shorter: every byte of the
// longer is read.
bool SameSecretBytes(std::string_view a, std::string_view b);

// The enciphered form of text up to its first zero byte, and back ("" for an invalid form).
std::string EncipherText(const std::string& text, const CipherKey& key);
std::string DecipherText(const std::string& text, const CipherKey& key);
// As a database column holds a secret: the enciphered bytes in base64, since they are no valid
// UTF-8; empty text stays empty. Back again, "" for a value that is no such form.
std::string EncipherForColumn(const std::string& clear, const CipherKey& key);
std::string DecipherFromColumn(const std::string& stored, const CipherKey& key);
