// The mark is "<id>.<issued>.<signature>": 16 random bytes and the time it was made, signed
// together with the login name by HMAC-SHA-256 under a subkey of the key file.
#include "runtime/LoginKnownClient.h"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "foundation/Cipher.h"
#include "foundation/Exceptions.h"
#include "runtime/LoginThrottle.h"

namespace {

// Makes and checks the signed mark by which a browser is recognised for a login name. Issue builds
// a mark and CookieLine wraps it in a header; Verify later searches the Cookie header and lets
// Check recompute the signature. No list of marks is kept here: validity rests on the key, the
// name and the time inside the mark. Failures of any kind come back as an empty string.
constexpr size_t kIdBytes = 16;

// Read at each use, so that a key file set up after the start is taken; none, no marks.
std::optional<std::array<unsigned char, 32>> SigningKey() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) return std::nullopt;
    try {
        return CipherSubkey(ReadCipherKey(), "tidewell known-client mark");
    } catch (const CORVException&) {
        return std::nullopt;
    }
}

// sodium_bin2hex also writes a closing null, hence the extra byte that pop_back removes: 16 bytes
// need 33 and leave 32 characters.
std::string Hex(const unsigned char* bytes, size_t size) {
    std::string hex(2 * size + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

// The name goes in through NameKey here for both issuing and checking, so spellings with the same
// key share a mark.
std::string Signature(const std::array<unsigned char, 32>& key, std::string_view id,
                      std::string_view issued, std::string_view name) {
    const std::string signed_ =
        std::string(id) + "." + std::string(issued) + "." + CLoginThrottle::NameKey(name);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(signed_.data()),
                           signed_.size(), key.data());
    return Hex(mac, sizeof mac);
}

// The id of one cookie value when it is a valid mark for the name.
std::string Check(const std::array<unsigned char, 32>& key, std::string_view value,
                  std::string_view name, std::time_t now) {
    const size_t first = value.find('.');
    const size_t second = first == std::string_view::npos ? first : value.find('.', first + 1);
    if (second == std::string_view::npos) return {};
    const std::string_view id = value.substr(0, first);
    const std::string_view issued = value.substr(first + 1, second - first - 1);
    const std::string_view signature = value.substr(second + 1);
    // At most 19 digits, the length of the largest long long, so that strtoll below stays within
    // range.
    if (id.size() != 2 * kIdBytes || issued.empty() || issued.size() > 19) return {};
    const std::string expected = Signature(key, id, issued, name);
    if (!SameSecretBytes(signature, expected)) return {};
    const long long made = std::strtoll(std::string(issued).c_str(), nullptr, 10);
    // A mark may be up to 60 seconds ahead of this clock: at 1000, one made at 1060 passes and one
    // made at 1061 does not. An age of exactly kLifetimeSeconds still passes.
    if (made > now + 60 || now - made > CKnownClient::kLifetimeSeconds) return {};
    return std::string(id);
}

}  // namespace

std::string CKnownClient::Issue(std::string_view name, std::time_t now) {
    const auto key = SigningKey();
    if (!key) return {};
    unsigned char id[kIdBytes];
    randombytes_buf(id, sizeof id);
    const std::string idText = Hex(id, sizeof id);
    const std::string issued = std::to_string(static_cast<long long>(now));
    return idText + "." + issued + "." + Signature(*key, idText, issued, name);
}

std::string CKnownClient::Verify(std::string_view cookieHeader, std::string_view name,
                                 std::time_t now) {
    const std::string prefix = std::string(kCookieName) + "=";
    // Filled at the first cookie of the right name, so that other requests do not read the key
    // file and several such cookies read it once.
    std::optional<std::array<unsigned char, 32>> key;
    size_t at = 0;
    while (at < cookieHeader.size()) {
        size_t end = cookieHeader.find(';', at);
        if (end == std::string_view::npos) end = cookieHeader.size();
        std::string_view pair = cookieHeader.substr(at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        // Moved on before the continue, so that each round advances; after the last pair it lies
        // past the end and the loop stops.
        at = end + 1;
        if (pair.substr(0, prefix.size()) != prefix) continue;
        if (!key && !(key = SigningKey())) return {};
        std::string id = Check(*key, pair.substr(prefix.size()), name, now);
        // A cookie that fails does not end the search, as the header may hold several of the same
        // name.
        if (!id.empty()) return id;
    }
    return {};
}

// Max-Age is the lifetime Check enforces, so browser and server let go of a mark at about the same
// time. The mark is written unescaped, which suits the hex digits, decimal digits and dots that
// Issue produces.
std::string CKnownClient::CookieLine(const std::string& mark, bool secure) {
    return std::string("Set-Cookie: ") + kCookieName + "=" + mark +
           "; Max-Age=" + std::to_string(kLifetimeSeconds) + "; path=/; HttpOnly; SameSite=Strict" +
           (secure ? "; Secure" : "") + "\r\n";
}
