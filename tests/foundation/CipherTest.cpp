// The cipher of stored settings: round trips, stuffing, invalid input and the key file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TempConfig.h"
#include "foundation/Cipher.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {
// Checks the cipher from the inside out: single blocks against a known vector, whole texts under a
// fixed key, then CORVString with a key read from a configured file. Enciphered text must hold no
// zero byte, so some bytes are stored as pairs starting with 0xFF, and lengths are compared after
// undoing that.
const CipherKey kKey = {{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u}};

// Counts a pair starting with 0xFF as one byte: "a\xFF\x01b" is 4 bytes long and gives 3. The
// second byte is skipped unchecked.
size_t Unstuffed(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (s[i] == '\xFF') ++i;
    return n;
}
}  // namespace

TEST(Cipher, TeaBlocksInvert) {
    // Published TEA test vector: zero key, zero block.
    const uint32_t zeroKey[4] = {0, 0, 0, 0};
    const uint32_t zero[2] = {0, 0};
    uint32_t out[2], back[2];
    TEAEncryptBlock(zero, out, zeroKey);
    EXPECT_EQ(out[0], 0x41EA3A0Au);
    EXPECT_EQ(out[1], 0x94BAA940u);
    TEADecryptBlock(out, back, zeroKey);
    EXPECT_EQ(back[0], 0u);
    EXPECT_EQ(back[1], 0u);
}

TEST(Cipher, RoundTripsEveryLengthAndStuffsZeroAndFF) {
    for (size_t len = 0; len <= 40; ++len) {
        std::string plain;
        // Cycles through the bytes FF, 01, a, b, 02. The literal is split because "\x01ab" would
        // be read as one hex escape.
        for (size_t i = 0; i < len; ++i)
            plain +=
                "\xFF\x01"
                "ab\x02"[i % 5];
        std::string enciphered = EncipherText(plain, kKey);
        EXPECT_EQ(enciphered.find('\0'), std::string::npos) << len;
        // For 3 bytes this is 4*(0+1)+4 = 8, for 4 bytes 4*(1+1)+4 = 12: a text that already fills
        // its words still gains one.
        EXPECT_EQ(Unstuffed(enciphered), 4 * (len / 4 + 1) + 4) << len;
        EXPECT_LE(enciphered.size(), 2 * Unstuffed(enciphered));
        EXPECT_EQ(DecipherText(enciphered, kKey), plain) << len;
    }
    EXPECT_EQ(Unstuffed(EncipherText("abc", kKey)), 8u);
    EXPECT_EQ(Unstuffed(EncipherText("abcd", kKey)), 12u);
    EXPECT_NE(EncipherText("secret", kKey), EncipherText("secret", {{1, 2, 3, 4}}));
}

TEST(Cipher, InvalidFormsDecipherToEmpty) {
    std::string good = EncipherText("password", kKey);
    const std::string cases[] = {
        good + "\xFF",  // 0xFF as the last byte
        "abcdefgh\xFF\x03"
        "ijkl",     // 0xFF followed by neither 1 nor 2
        "abcdefg",  // fewer than 8 bytes
        "\xFF\x01\xFF\x01"
        "abc",  // 7 bytes after un-stuffing
        "",
    };
    // Failure gives an empty string, the same result as deciphering an enciphered empty text, so
    // the value alone cannot tell them apart.
    for (const std::string& c : cases) EXPECT_EQ(DecipherText(c, kKey), "") << c.size();
}

TEST(Cipher, StringOperationsUseTheKeyFile) {
    TempConfig config;
    CORVString s("DSN=x;PWD=y");
    EXPECT_THROW(s.Encrypt(), CORVException);  // no key file configured: no built-in key
    EXPECT_EQ(s.str(), "DSN=x;PWD=y");

    std::string keyFile = config.Dir() + "/cipher.key";
    TempConfig::SetString("KeyFile", keyFile);
    // The path is configured now, but the file does not exist until the next step.
    EXPECT_THROW(s.Decrypt(), CORVException);
    ASSERT_EQ(CreateCipherKeyFile(keyFile), 0);
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 16);
    CipherKey key = ReadCipherKey();
    // A replaced key would make settings enciphered earlier unreadable.
    EXPECT_EQ(CreateCipherKeyFile(keyFile), 0);  // an existing key is kept
    EXPECT_EQ(ReadCipherKey().k[0], key.k[0]);

    s.Encrypt();
    EXPECT_EQ(s.str(), EncipherText("DSN=x;PWD=y", key));
    s.Decrypt();
    EXPECT_EQ(s.str(), "DSN=x;PWD=y");
}

TEST(Cipher, SecretsMatchOnlyWhenEveryByteAndTheLengthMatch) {
    using namespace std::string_literals;
    // The s suffix keeps embedded zeros: "ab\0"s has 3 bytes, while a plain literal would end at
    // the first zero.
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"token", "token", true},
        {"", "", true},
        {"a\0b"s, "a\0b"s, true},
        {"token", "tokeN", false},
        {"token", "toke", false},  // a prefix
        {"", "x", false},
        // the shorter reads as zeros past its end: zeros the longer really holds still differ
        {"ab", "ab\0"s, false},
        {"ab\0\0"s, "ab"s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameSecretBytes(c.a, c.b), c.same) << c.a.size() << " " << c.b.size();
        EXPECT_EQ(SameSecretBytes(c.b, c.a), c.same) << c.b.size() << " " << c.a.size();
    }
}
