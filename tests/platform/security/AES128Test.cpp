/*
 * Checks AES-128 in ECB and CBC mode against published vectors and fixed known answers, then
 * probes its rules for keys, IVs, padding and bad input. Encrypting pads the text to whole blocks,
 * and decrypting takes the padding off again or gives no value when it does not fit. Keys and IVs
 * are passed as text and brought to 16 bytes by cutting or by filling with zero bytes. Several
 * tests use the fact that ECB enciphers each block on its own to look at one block separately.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "platform/security/AES128.h"
#include "platform/security/Base64.h"
#include "platform/security/Digest.h"
#include "support/Fixtures.h"

using security::AES128;
using security::AESMode;
using security::AESOptions;
using security::Bytes;

namespace {

// Also turns binary keys and IVs into the string form the cipher takes. The length comes from the
// iterators, so zero bytes inside are kept.
std::string bytesText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string hex(const Bytes& bytes) {
    return security::Digest::hex(bytes);
}

// NIST SP 800-38A, F.1.1 and F.2.1 (AES-128 ECB and CBC, four blocks).
const char* kNistKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char* kNistIV = "000102030405060708090a0b0c0d0e0f";
const char* kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* kNistECB =
    "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
    "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4";
const char* kNistCBC =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";

}  // namespace

TEST(AES128Test, NistVectorsWithPaddingBlock) {
    const std::string key = bytesText(testsupport::bytesFromHex(kNistKey));
    const Bytes plain = testsupport::bytesFromHex(kNistPlain);
    // The same key and plain text go through both modes, and only the options and the expected
    // cipher text differ.
    struct Case {
        AESOptions options;
        const char* expected;
    };
    const Case cases[] = {
        {{AESMode::ECB, std::nullopt}, kNistECB},
        {{AESMode::CBC, bytesText(testsupport::bytesFromHex(kNistIV))}, kNistCBC},
    };
    for (const auto& c : cases) {
        auto cipher = AES128::encrypt(plain, key, c.options);
        ASSERT_TRUE(cipher);
        // Four whole blocks, then a full block of PKCS#7 padding.
        ASSERT_EQ(cipher->size(), 80u);
        EXPECT_EQ(hex(Bytes(cipher->begin(), cipher->begin() + 64)), c.expected);
        EXPECT_EQ(AES128::decrypt(*cipher, key, c.options), plain);
        // Without its padding block the cipher text must not decipher.
        Bytes cut(cipher->begin(), cipher->begin() + 64);
        // The fourth plain block ends in 0x10, which reads as a padding count of 16, but the byte
        // before it is 0x37. Decrypting fails only because all the padding bytes are checked and
        // not just the last one.
        EXPECT_FALSE(AES128::decrypt(cut, key, c.options));
    }
}

TEST(AES128Test, FipsAppendixC1) {
    auto cipher =
        AES128::encrypt(testsupport::bytesFromHex("00112233445566778899aabbccddeeff"),
                        bytesText(testsupport::bytesFromHex("000102030405060708090a0b0c0d0e0f")),
                        {AESMode::ECB, std::nullopt});
    ASSERT_TRUE(cipher);
    // Only the first block is compared. The second holds the enciphered padding, which the
    // published answer does not include.
    EXPECT_EQ(hex(Bytes(cipher->begin(), cipher->begin() + 16)),
              "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(AES128Test, ECBPaddingBlockIsTheCipherOfSixteenSixteens) {
    std::string key = "0123456789abcdef";
    // This text is itself one block of sixteen 0x10 bytes, the same as the padding added after any
    // full block. Its first cipher block must therefore equal the last one of the other text.
    auto padding = AES128::encrypt(Bytes(16, 0x10), key, {AESMode::ECB, std::nullopt});
    auto cipher = AES128::encrypt(Bytes(16, 0x41), key, {AESMode::ECB, std::nullopt});
    ASSERT_TRUE(padding && cipher);
    EXPECT_EQ(Bytes(cipher->begin() + 16, cipher->end()),
              Bytes(padding->begin(), padding->begin() + 16));
}

// Cross-checked with `openssl enc` and the key written out as 16 bytes.
TEST(AES128Test, TextKeyRuleKnownAnswers) {
    struct Case {
        const char* plain;
        const char* key;
        AESOptions options;
        const char* base64;
    };
    // Empty options mean CBC without an IV. For a text of a single block that gives the same
    // result as ECB, as the rows with the 16-byte key show. An IV longer than 16 bytes is cut just
    // like a key.
    const Case cases[] = {
        {"hello", "abc", {}, "d1QG4T2tivoi0Kiu3NEmZQ=="},
        {"", "abc", {}, "84nJSjeW9wK5xL3zsqWIXA=="},
        {"hello", "0123456789abcdef", {}, "Z0x+8454yr2c7JwSWCOmOQ=="},
        // Cut to the first 16 bytes.
        {"hello", "0123456789abcdefXYZW-and-more-than-32-bytes", {}, "Z0x+8454yr2c7JwSWCOmOQ=="},
        {"hello", "0123456789abcdef", {AESMode::ECB, std::nullopt}, "Z0x+8454yr2c7JwSWCOmOQ=="},
        {"hello",
         "0123456789abcdef",
         {AESMode::CBC, "initialvector123"},
         "n8I1oyQ3jFtIjOBCttxIoA=="},
        {"hello",
         "0123456789abcdef",
         {AESMode::CBC, "initialvector123-cut"},
         "n8I1oyQ3jFtIjOBCttxIoA=="},
        // Multi-byte key texts: 15 bytes padded, 21 bytes cut inside a character.
        {"日本語テキスト", "日本語キー", {}, "qikL3n0dertVEr6CzlYh5GXzytt7Ndp4ZSOQ28q28IE="},
        {"hello", "日本語キーです", {}, "zmTWO5ehvTdeFi7OVDzEbQ=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.plain) + " / " + c.key);
        // Both directions are checked against the fixed answer, so an error that encrypting and
        // decrypting share cannot cancel itself out.
        EXPECT_EQ(AES128::encryptToBase64(c.plain, c.key, c.options), c.base64);
        auto plain = AES128::decryptFromBase64(c.base64, c.key, c.options);
        ASSERT_TRUE(plain);
        EXPECT_EQ(bytesText(*plain), c.plain);
    }
}

TEST(AES128Test, ShortKeyEqualsKeyFilledWithZeroBytes) {
    std::string padded("abc", 3);
    // Fills the key by hand to 16 bytes, the form blockFromText gives a short text.
    padded.resize(16, '\0');
    EXPECT_EQ(AES128::encrypt("secret text", "abc"), AES128::encrypt("secret text", padded));
    auto block = AES128::blockFromText("abc");
    EXPECT_EQ(block[0], 'a');
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block[15], 0);
}

TEST(AES128Test, NilIVIsTheZeroIV) {
    std::string zero(16, '\0');
    // Leaving the options out has to give the same result as naming CBC with sixteen zero bytes.
    EXPECT_EQ(AES128::encrypt("payload,1767225600", "key"),
              AES128::encrypt("payload,1767225600", "key", {AESMode::CBC, zero}));
}

TEST(AES128Test, EqualBlocksShowInECBButNotInCBC) {
    // Two equal blocks. ECB maps them to equal cipher blocks, while CBC mixes the first cipher
    // block into the second before enciphering it.
    Bytes plain(32, 0x5a);
    auto ecb = AES128::encrypt(plain, "key", {AESMode::ECB, std::nullopt});
    auto cbc = AES128::encrypt(plain, "key");
    ASSERT_TRUE(ecb && cbc);
    EXPECT_TRUE(std::equal(ecb->begin(), ecb->begin() + 16, ecb->begin() + 16));
    EXPECT_FALSE(std::equal(cbc->begin(), cbc->begin() + 16, cbc->begin() + 16));
}

TEST(AES128Test, OutputLengthRoundsUpToAWholeExtraBlock) {
    // The lengths lie on and around the block edges. Padding is added even to a full block: 15
    // bytes give 16, 16 give 32, and 100 give (6 + 1) × 16 = 112.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        auto cipher = AES128::encrypt(Bytes(length, 7), "k");
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(AES128::decrypt(*cipher, "k"), Bytes(length, 7));
    }
}

TEST(AES128Test, BadCipherTextIsAFailureNotACrash) {
    auto cipher = *AES128::encrypt("some secret payload", "right key");
    // Wrong lengths.
    EXPECT_FALSE(AES128::decrypt(Bytes{}, "right key"));
    // Cipher text has to be a whole number of blocks and not empty. The 19 bytes of the payload
    // become 32, so cutting one leaves 31.
    EXPECT_FALSE(AES128::decrypt(Bytes(15, 1), "right key"));
    EXPECT_FALSE(AES128::decrypt(Bytes(cipher.begin(), cipher.end() - 1), "right key"));
    EXPECT_FALSE(AES128::decrypt(Bytes(15, 1), "k", {AESMode::ECB, std::nullopt}));
    // Undecodable Base64.
    EXPECT_FALSE(AES128::decryptFromBase64("not base64!", "right key"));
    EXPECT_FALSE(AES128::decryptFromBase64("", "right key"));
    // A wrong key or a changed last block almost always breaks the padding; when it does
    // not, the result is some other bytes, never the plain text.
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
        std::string wrong = "wrong key " + std::to_string(i);
        auto plain = AES128::decrypt(cipher, wrong);
        if (!plain) {
            ++failures;
        } else {
            EXPECT_NE(bytesText(*plain), "some secret payload");
        }
    }
    // A random last block passes the padding check about once in 256 times, so nearly all of the
    // 50 wrong keys should fail. The bound leaves room for a few that pass, and as the inputs are
    // fixed, the count is the same on each run.
    EXPECT_GT(failures, 40);
    Bytes changed = cipher;
    // In CBC one changed bit garbles the whole plain block it belongs to, here the last one with
    // the padding.
    changed.back() ^= 0x01;
    auto plain = AES128::decrypt(changed, "right key");
    if (plain) {
        EXPECT_NE(bytesText(*plain), "some secret payload");
    }
}

TEST(AES128Test, RoundTripsOfTextAndBytes) {
    // Includes the empty text, one of exactly a block, which needs a block of padding of its own,
    // and one whose characters take several bytes.
    const std::string texts[] = {"", "a", "exactly 16 bytes", "émoji 📷 and 日本語, with a comma"};
    for (const auto& text : texts) {
        auto base64 = AES128::encryptToBase64(text, "emergencytoken16");
        ASSERT_TRUE(base64);
        EXPECT_TRUE(security::Base64::decode(*base64));
        EXPECT_EQ(bytesText(*AES128::decryptFromBase64(*base64, "emergencytoken16")), text);
        for (auto mode : {AESMode::CBC, AESMode::ECB}) {
            // The IV is shorter than a block, so it has to be completed the same way in both
            // directions. ECB is given it too and must still return the text.
            AESOptions options{mode, std::string("iv")};
            EXPECT_EQ(
                bytesText(*AES128::decrypt(*AES128::encrypt(text, "key", options), "key", options)),
                text);
        }
    }
}

TEST(AES128Test, SameInputGivesTheSameCipherText) {
    // Nothing random enters the result: the same text, key and options give the same cipher text,
    // so callers can compare or look up by it.
    EXPECT_EQ(AES128::encryptToBase64("token,1767225600", "key"),
              AES128::encryptToBase64("token,1767225600", "key"));
}

// The padding is checked at its edges: a count of 0 or above a block, and the first of the
// bytes it covers.
TEST(AES128Test, PaddingRuleAtItsEdges) {
    const std::string key = "padding key";
    const AESOptions ecb{AESMode::ECB, std::nullopt};
    // Builds a block of the fill byte with the given bytes at its end, so the last one is what
    // decrypting reads as the padding count.
    auto blockEnding = [](std::initializer_list<std::uint8_t> tail, std::uint8_t fill) {
        Bytes block(AES128::kBlockSize, fill);
        std::copy(tail.begin(), tail.end(), block.end() - std::ptrdiff_t(tail.size()));
        return block;
    };
    struct Case {
        const char* name;
        Bytes plainBlock;
        // The number of bytes left once the padding is off, or no value when decrypting has to
        // refuse the block.
        std::optional<std::size_t> kept;
    };
    // The last byte is the count, valid from 1 to 16, and each byte it covers must hold the same
    // value. Three bytes of 0x03 leave 16 - 3 = 13, while 0x02, 0x03, 0x03 fails at the first byte
    // covered. 0x11 is 17, one more than a block has.
    const Case cases[] = {
        {"a count of zero", blockEnding({0x00}, 0x41), std::nullopt},
        {"a count of one", blockEnding({0x01}, 0x41), 15},
        {"three bytes of three", blockEnding({0x03, 0x03, 0x03}, 0x41), 13},
        {"the first of three is wrong", blockEnding({0x02, 0x03, 0x03}, 0x41), std::nullopt},
        {"a whole block of sixteens", Bytes(16, 0x10), 0},
        {"sixteens but for the first",
         [] {
             Bytes block(16, 0x10);
             block[0] = 0x0f;
             return block;
         }(),
         std::nullopt},
        {"a count above a block", Bytes(16, 0x11), std::nullopt},
        {"a count of 255", Bytes(16, 0xff), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cipher of exactly this block, padding block left off.
        auto sealed = AES128::encrypt(c.plainBlock, key, ecb);
        ASSERT_TRUE(sealed);
        // In ECB the first block does not depend on what follows. Alone it is a valid cipher text
        // whose last plain bytes, chosen by the case, now stand where the padding is expected.
        const Bytes block(sealed->begin(), sealed->begin() + 16);
        auto opened = AES128::decrypt(block, key, ecb);
        if (!c.kept) {
            EXPECT_FALSE(opened);
            continue;
        }
        ASSERT_TRUE(opened);
        // A whole block of padding keeps 0 bytes: the result is an empty text, which is a success
        // and not a failure.
        EXPECT_EQ(*opened, Bytes(c.plainBlock.begin(), c.plainBlock.begin() + *c.kept));
    }
}
