/*
 * Checks MD5, SHA-256 and two HMAC functions against fixed answers in hex. One table drives the
 * plain digests, in both letter cases and with the raw size checked as well; the HMAC tables pass
 * a function and a list of cases to one shared helper. The other tests cover what a table of C
 * strings cannot show: byte input, zero bytes inside the data and the hex writer itself.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/security/Digest.h"

using security::Digest;
using security::HexCase;

namespace {

// One input with its expected digests in lower-case hex. A null digest means that this algorithm
// is not checked for the text.
struct DigestCase {
    const char* text;
    const char* md5;
    // The 56-letter text in the table needs two 64-byte blocks, as padding adds at least 9 bytes
    // and 56 + 9 = 65.
    const char* sha256;
};

// RFC 1321 and FIPS 180-2 examples, plus the kinds of input the application digests
// (an image URL, the decimal digits of a phone number).
const DigestCase kCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
     "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
    // More than one block of input.
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a", nullptr},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"https://example.com/a.jpg", "7cff6e664a8bf6783610a2814043d343", nullptr},
    {"0312345678", nullptr, "03f19e1dad737c9a2d228fc5fba499253e79816bf4b66f64e067845bb12efeaf"},
};

// Works on its own copy and leaves digits as they are: "00ab10" becomes "00AB10".
std::string upper(std::string text) {
    for (auto& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(DigestTest, KnownAnswersInBothLetterCases) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // The guard also covers upper(), as building a std::string from a null pointer is
        // undefined.
        if (c.md5) {
            EXPECT_EQ(Digest::md5Hex(c.text), c.md5);
            EXPECT_EQ(Digest::md5Hex(c.text, HexCase::Upper), upper(c.md5));
            EXPECT_EQ(Digest::md5(c.text).size(), 16u);
        }
        if (c.sha256) {
            EXPECT_EQ(Digest::sha256Hex(c.text), c.sha256);
            EXPECT_EQ(Digest::sha256Hex(c.text, HexCase::Upper), upper(c.sha256));
            EXPECT_EQ(Digest::sha256(c.text).size(), 32u);
        }
    }
}

TEST(DigestTest, BytesAndTextGiveTheSameDigest) {
    security::Bytes bytes = {'a', 'b', 'c'};
    EXPECT_EQ(Digest::md5(bytes), Digest::md5("abc"));
    EXPECT_EQ(Digest::sha256Hex(bytes), Digest::sha256Hex("abc"));
    EXPECT_EQ(Digest::hex(Digest::md5(bytes)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DigestTest, BinaryDataWithZeroBytes) {
    security::Bytes bytes = {0x00, 0xff, 0x00};
    // Read as C strings, both inputs would be empty and give the same digest, so the difference
    // shows that data after a zero byte counts.
    EXPECT_NE(Digest::md5Hex(bytes), Digest::md5Hex(security::Bytes{0x00}));
    EXPECT_EQ(Digest::md5Hex(bytes).size(), 32u);
}

TEST(DigestTest, HexWritesTwoDigitsPerByte) {
    security::Bytes bytes = {0x00, 0xAB, 0x10};
    // Without leading zeros {0x01, 0x23} and {0x12, 0x03} would both read "123".
    EXPECT_EQ(Digest::hex(bytes), "00ab10");
    EXPECT_EQ(Digest::hex(bytes, HexCase::Upper), "00AB10");
    EXPECT_EQ(Digest::hex(security::Bytes{}), "");
}

// A message authentication code's known answers: its key, its data and the code in hex.
struct MacCase {
    security::Bytes key;
    security::Bytes data;
    const char* mac;
};

// Runs one HMAC function over its cases. The function takes views, so the vector must keep each
// key and data alive during the call. A mismatch does not stop the later cases.
void expectMacs(security::Bytes (*mac)(security::ByteView, security::ByteView),
                const std::vector<MacCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(Digest::hex(mac(c.key, c.data)), c.mac);
    }
}

// RFC 2202, section 3: keys shorter than, equal to and longer than the hash's block.
TEST(DigestTest, HmacSha1KnownAnswers) {
    // HMAC fills a short key up to the 64-byte block with zeros, as with the 4-byte and 20-byte
    // keys, while the 80-byte key is first hashed down to 20 bytes.
    expectMacs(Digest::hmacSha1,
               {
                   {security::Bytes(20, 0x0b), security::toBytes("Hi There"),
                    "b617318655057264e28bc0b6fb378c8ef146be00"},
                   {security::toBytes("Jefe"), security::toBytes("what do ya want for nothing?"),
                    "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
                   {security::Bytes(20, 0xaa), security::Bytes(50, 0xdd),
                    "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
                   {security::Bytes(80, 0xaa),
                    security::toBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
                    "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
                   {security::Bytes(80, 0xaa),
                    security::toBytes("Test Using Larger Than Block-Size Key and Larger Than One "
                                      "Block-Size Data"),
                    "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
               });
}

TEST(DigestTest, HmacSha1OfNothingUnderNoKey) {
    // An empty key becomes a block of 64 zero bytes, and the empty message still gets a full
    // 20-byte code, so neither is an error.
    EXPECT_EQ(Digest::hex(Digest::hmacSha1(security::Bytes{}, security::Bytes{})),
              "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

// RFC 4231, test cases 1, 2, 3 and 6: keys shorter than and longer than the hash's block.
TEST(DigestTest, HmacSha256KnownAnswers) {
    // SHA-256 also has a 64-byte block, so only the 131-byte key is hashed first, here down to 32
    // bytes.
    expectMacs(Digest::hmacSha256,
               {
                   {security::Bytes(20, 0x0b), security::toBytes("Hi There"),
                    "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
                   {security::toBytes("Jefe"), security::toBytes("what do ya want for nothing?"),
                    "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
                   {security::Bytes(20, 0xaa), security::Bytes(50, 0xdd),
                    "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
                   {security::Bytes(131, 0xaa),
                    security::toBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
                    "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
               });
}
