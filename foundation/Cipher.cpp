// TEA, the window and stuffing scheme shared with the engine service, and the key file.
#include "foundation/Cipher.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"

namespace {
// Enciphers text with TEA under a 16-byte key from the key file, and derives a fingerprint and
// subkeys from that key with libsodium's generic hash. EncipherText runs TEA over overlapping
// 8-byte windows and then escapes the bytes 0x00 and 0xFF, so the result can be held as a
// zero-terminated string; DecipherText undoes the escapes and then the windows, last one first.
// The column functions add Base64 around this. Load32 and Store32 fix the byte order as
// little-endian, so key files and cipher texts do not depend on the machine.
constexpr uint32_t kDelta = 0x9E3779B9u;

uint32_t Load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Both words are loaded before the block function runs and stored after it, so a window is changed
// in place.
template <class Block>
void RunWindow(unsigned char* window, const CipherKey& key, Block block) {
    uint32_t in[2] = {Load32(window), Load32(window + 4)};
    uint32_t out[2];
    block(in, out, key.k);
    Store32(window, out[0]);
    Store32(window + 4, out[1]);
}

[[noreturn]] void ThrowKeyMissing(const std::string& path) {
    ORV_THROW(kErrInvalid, "The cipher key file is missing or invalid; run setup to create it", 1,
              path.c_str());
}
}  // namespace

void TEAEncryptBlock(const uint32_t in[2], uint32_t out[2], const uint32_t key[4]) {
    uint32_t y = in[0], z = in[1], sum = 0;
    for (int round = 0; round < 32; ++round) {
        sum += kDelta;
        y += ((z << 4) + key[0]) ^ (z + sum) ^ ((z >> 5) + key[1]);
        z += ((y << 4) + key[2]) ^ (y + sum) ^ ((y >> 5) + key[3]);
    }
    out[0] = y;
    out[1] = z;
}

void TEADecryptBlock(const uint32_t in[2], uint32_t out[2], const uint32_t key[4]) {
    // Starts at the sum encryption ends with, 32 times kDelta modulo 2^32, and takes back z before
    // y, the reverse of each encryption round.
    uint32_t y = in[0], z = in[1], sum = kDelta * 32;
    for (int round = 0; round < 32; ++round) {
        z -= ((y << 4) + key[2]) ^ (y + sum) ^ ((y >> 5) + key[3]);
        y -= ((z << 4) + key[0]) ^ (z + sum) ^ ((z >> 5) + key[1]);
        sum -= kDelta;
    }
    out[0] = y;
    out[1] = z;
}

std::string CipherKeyFilePath() {
    std::string path;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "KeyFile", path) != 0) path.clear();
    return path;
}

CipherKey ReadCipherKey() {
    const std::string path = CipherKeyFilePath();
    // There is no path to report, so the error names the setting.
    if (path.empty()) ThrowKeyMissing("KeyFile");
    return ReadCipherKeyFile(path);
}

CipherKey ReadCipherKeyFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowKeyMissing(path);
    // One byte more than a key, so a file that is too long gives 17 and is refused like a short
    // one.
    unsigned char bytes[17];
    ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (n != 16) ThrowKeyMissing(path);
    CipherKey key;
    for (int i = 0; i < 4; ++i) key.k[i] = Load32(bytes + 4 * i);
    return key;
}

int CreateCipherKeyFile(const std::string& path) {
    unsigned char bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return errno ? errno : EIO;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An existing file counts as success and is left alone: a new key would make everything
    // enciphered under the old one unreadable.
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    bool ok = ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    std::memset(bytes, 0, sizeof bytes);
    // A partly written file must go, or the next call would find it by O_EXCL and report success.
    if (!ok) {
        ::unlink(path.c_str());
        // A short write need not set errno; without EIO the failure could be returned as 0.
        return err ? err : EIO;
    }
    return 0;
}

std::string EncipherText(const std::string& text, const CipherKey& key) {
    // Only the text up to its first zero byte is enciphered.
    size_t n = std::strlen(text.c_str());
    std::vector<unsigned char> buf(n + 9, 0);
    std::memcpy(buf.data(), text.data(), n);
    // Windows start 4 bytes apart, so the second half of each is enciphered again as the first
    // half of the next. For n = 5 there are 2 windows, at 0 and 4, and 12 bytes of output from a
    // 14-byte buffer; the bytes after the text are zero padding.
    size_t windows = n / 4 + 1;
    for (size_t i = 0; i < windows; ++i) RunWindow(buf.data() + 4 * i, key, TEAEncryptBlock);
    size_t length = 4 * windows + 4;
    std::string out;
    out.reserve(2 * (n + 9));
    for (size_t i = 0; i < length; ++i) {
        // A zero byte would end the string early, so 0x00 becomes FF 01. The mark itself becomes
        // FF 02, so that DecipherText can tell it from data.
        if (buf[i] == 0x00)
            out += "\xFF\x01";
        else if (buf[i] == 0xFF)
            out += "\xFF\x02";
        else
            out += char(buf[i]);
    }
    return out;
}

std::string DecipherText(const std::string& text, const CipherKey& key) {
    size_t n = std::strlen(text.c_str());
    if (n == 0) return "";
    // d never passes n, so at least 8 zero bytes follow the data and the string built from buf
    // ends inside it.
    std::vector<unsigned char> buf(n + 8, 0);
    size_t d = 0;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c != 0xFF) {
            buf[d++] = c;
            continue;
        }
        // A mark without its second byte, or with an unknown one, makes the whole text invalid,
        // which is answered with an empty string.
        if (i + 1 >= n) return "";
        auto next = static_cast<unsigned char>(text[++i]);
        if (next == 0x01)
            buf[d++] = 0x00;
        else if (next == 0x02)
            buf[d++] = 0xFF;
        else
            return "";
    }
    // One window is the shortest cipher; with fewer bytes the unsigned d - 8 below would wrap
    // around.
    if (d < 8) return "";
    // The windows must be undone from the end, because the last one was enciphered over the output
    // of the one before it: d = 12 gives 2 windows, at 4 and then at 0.
    size_t windows = (d - 4) / 4;
    for (size_t w = 0; w < windows; ++w)
        RunWindow(buf.data() + d - 8 - 4 * w, key, TEADecryptBlock);
    // Stops at the first zero byte, which drops the padding. A 5-byte text has d = 12, and the
    // check below compares 5 / 4 with (12 - 8) / 4, both 1.
    std::string clear(reinterpret_cast<const char*>(buf.data()));
    // The cipher of n bytes is 4 * (n / 4) + 8 bytes long: a text that ends elsewhere (another
    // key's garbage, cut short by a zero byte) is no valid form.
    if (clear.size() / 4 != (d - 8) / 4) return "";
    return clear;
}

std::string CipherKeyFingerprint(const CipherKey& key) {
    unsigned char bytes[16];
    // Store32 mirrors the Load32 of ReadCipherKeyFile, so the hash covers the key bytes in the
    // order of the file.
    for (int i = 0; i < 4; ++i) Store32(bytes + 4 * i, key.k[i]);
    // Keyed by a fixed context, so the value is good for nothing but telling keys apart.
    static const unsigned char context[] = "tidewell key fingerprint";
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, bytes, sizeof bytes, context, sizeof context - 1);
    sodium_memzero(bytes, sizeof bytes);
    char hex[2 * sizeof hash + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// Hashes the purpose with the cipher key as the hash key, so the same key and purpose give the
// same 32 bytes again. Changing a purpose string changes its subkey, and what was made with the
// old one no longer matches.
std::array<unsigned char, 32> CipherSubkey(const CipherKey& key, std::string_view purpose) {
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i) Store32(bytes + 4 * i, key.k[i]);
    std::array<unsigned char, 32> subkey{};
    crypto_generichash(subkey.data(), subkey.size(),
                       reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(),
                       bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return subkey;
}

std::string EncipherForColumn(const std::string& clear, const CipherKey& key) {
    // Without this an empty value would be stored as 8 enciphered padding bytes;
    // DecipherFromColumn has the matching exit.
    if (clear.empty()) return {};
    const std::string enciphered = EncipherText(clear, key);
    // The length macro counts the terminator: 8 bytes give 12 characters and a size of 13, which
    // the resize below trims.
    std::string out(sodium_base64_ENCODED_LEN(enciphered.size(), sodium_base64_VARIANT_ORIGINAL),
                    '\0');
    sodium_bin2base64(out.data(), out.size(),
                      reinterpret_cast<const unsigned char*>(enciphered.data()), enciphered.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string DecipherFromColumn(const std::string& stored, const CipherKey& key) {
    if (stored.empty()) return {};
    // Base64 decodes to fewer bytes than it has characters, so the stored size is enough.
    std::vector<unsigned char> bytes(stored.size());
    size_t decoded = 0;
    // With no end pointer given, sodium also refuses text that has characters left over after the
    // Base64.
    if (sodium_base642bin(bytes.data(), bytes.size(), stored.data(), stored.size(), nullptr,
                          &decoded, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    return DecipherText(std::string(reinterpret_cast<const char*>(bytes.data()), decoded), key);
}

void CORVString::Encrypt() {
    str() = EncipherText(str(), ReadCipherKey());
}

void CORVString::Decrypt() {
    // An empty string returns before the key file is read, so it needs no key; Encrypt reads the
    // key even for an empty string.
    if (str().empty()) return;
    str() = DecipherText(str(), ReadCipherKey());
}

bool SameSecretBytes(std::string_view a, std::string_view b) {
    // The shorter reads as zero bytes beyond its end; the lengths themselves are compared last,
    // into the same sum.
    const size_t longer = std::max(a.size(), b.size());
    // Collects differences over the full length with no early exit, so the running time does not
    // tell where the first one is.
    unsigned char differs = 0;
    for (size_t i = 0; i < longer; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differs |= x ^ y;
    }
    // Without this, padding would make a text equal to the same text followed by zero bytes.
    differs |= static_cast<unsigned char>(a.size() != b.size());
    return differs == 0;
}
