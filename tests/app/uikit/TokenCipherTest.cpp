/*
 * Checks the AES helpers at three levels: a byte level with a choice of ECB or CBC and an optional
 * IV, a string level that uses CBC with a zero IV and carries the result as Base64, and a token
 * level that joins a token and the current time with a comma before encrypting. Whatever the names
 * say, the key is 16 bytes, so this is AES-128. Failures travel upwards as empty optionals. The
 * token tests set the fixture's manual clock before each call that reads the time.
 */
#include <gtest/gtest.h>

#include "app/support/NSData+LRVUtilities.h"
#include "app/support/NSString+AES.h"
#include "platform/security/Base64.h"
#include "support/TestFixture.h"

namespace {

class TokenCipherTest : public testsupport::Fixture {};

// Answers computed independently (openssl enc -aes-128-cbc, zero IV).
TEST_F(TokenCipherTest, KnownAnswers) {
    // Padding always adds at least one byte, so an empty text still fills one block of 16 bytes,
    // or 24 characters of Base64.
    EXPECT_EQ(AES::AES256EncryptWithKey("", std::string("0123456789abcdef")),
              "N3Ii4GGpJMWRzZwn6hY+1A==");
    EXPECT_EQ(AES::AES256EncryptWithKey("token123,1767225600", std::string("0123456789abcdef")),
              "v34gYcQMQD+iyZ31dUGiY9HmZV6O8BKqeHxFd1lUZXI=");
    // A short key is filled up with zero bytes.
    EXPECT_EQ(AES::AES256EncryptWithKey("h\xC3\xA9llo w\xC3\xB6rld \xE6\x97\xA5\xE6\x9C\xAC",
                                        std::string("short")),
              "0dAZwq1dDM+n8Fv+WwpxFS0NuYFut7CJzEewOztoG2U=");
}

TEST_F(TokenCipherTest, WrappedTokenCarriesTheRoundedTime) {
    clock().set(1767225600.4);
    EXPECT_EQ(AES::getTimeStamp(), "1767225600");
    // This is the known answer for "token123,1767225600", which proves the comma layout and that
    // .4 rounds down.
    EXPECT_EQ(
        AES::getEncryptTokenWithToken(std::string("token123"), std::string("0123456789abcdef")),
        "v34gYcQMQD+iyZ31dUGiY9HmZV6O8BKqeHxFd1lUZXI=");
    clock().set(1767225600.6);
    EXPECT_EQ(AES::getTimeStamp(), "1767225601");
    EXPECT_EQ(AES::getEncryptTokenWithToken(std::string("token123"), std::nullopt), std::nullopt);
    auto cipher = AES::getEncryptTokenWithToken(std::string("tok,en"), std::string("k"));
    ASSERT_TRUE(cipher);
    // The plain text is "tok,en,1767225601"; what comes back is the piece after the last comma,
    // the time, and not the token.
    EXPECT_EQ(AES::getTokenFromEncryptedString(*cipher, std::string("k")), "1767225601");
}

TEST_F(TokenCipherTest, RoundTripsAndKeyRules) {
    std::string text = "\xE3\x81\x82 non-ASCII \xF0\x9F\x98\x80";
    auto cipher = AES::AES256EncryptWithKey(text, std::string("key"));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(AES::AES256DecryptWithKey(*cipher, std::string("key")), text);
    // With a fixed IV the same text and key always give the same cipher text.
    EXPECT_EQ(AES::AES256EncryptWithKey(text, std::string("key")), cipher);
    // The explicit length of 6 is needed, since a plain literal would end at the first zero byte
    // and merely repeat the check above.
    EXPECT_EQ(AES::AES256EncryptWithKey(text, std::string("key\0\0\0", 6)), cipher);
    // Just the first 16 bytes of a longer key count, so the differing tails XYZ and UVW change
    // nothing.
    EXPECT_EQ(AES::AES256EncryptWithKey(text, std::string("0123456789abcdefXYZ")),
              AES::AES256EncryptWithKey(text, std::string("0123456789abcdefUVW")));
    EXPECT_EQ(AES::AES256EncryptWithKey(text, std::nullopt), std::nullopt);
    EXPECT_EQ(AES::AES256DecryptWithKey(*cipher, std::nullopt), std::nullopt);
    auto empty = AES::AES256EncryptWithKey("", std::string("k"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(security::Base64::decode(*empty)->size(), 16u);
    // An empty text comes back as an empty string, distinct from the missing value that marks a
    // failure.
    EXPECT_EQ(AES::AES256DecryptWithKey(*empty, std::string("k")), "");
}

TEST_F(TokenCipherTest, DecipheringFailuresGiveNothing) {
    auto cipher = AES::AES256EncryptWithKey("secret", std::string("right"));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(AES::AES256DecryptWithKey(*cipher, std::string("wrong")), std::nullopt);
    EXPECT_EQ(AES::AES256DecryptWithKey("not base64!", std::string("k")), std::nullopt);
    EXPECT_EQ(AES::AES256DecryptWithKey("QUJD", std::string("k")), std::nullopt);  // 3 bytes
    // Plain text that is not UTF-8.
    std::vector<std::uint8_t> bad{0xFF, 0xFE};
    // The byte level accepts these bytes and pads them properly, so only the UTF-8 check on the
    // way back can reject them.
    auto raw = LRVUtilities::AES128EncryptWithKey(bad, "k", std::nullopt, false);
    ASSERT_TRUE(raw);
    EXPECT_EQ(AES::AES256DecryptWithKey(security::Base64::encode(*raw), std::string("k")),
              std::nullopt);
    EXPECT_EQ(AES::getTokenFromEncryptedString("QUJD", std::string("k")), std::nullopt);
}

TEST(DataUtilitiesTest, HexadecimalString) {
    std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x10};
    EXPECT_EQ(LRVUtilities::hexadecimalString(bytes), "00ab10");
    EXPECT_EQ(LRVUtilities::hexadecimalString({}), "");
}

TEST(DataUtilitiesTest, ModesAndIVs) {
    // Two identical blocks, equal to 32 letters A, show the difference between the modes: ECB
    // turns them into equal cipher blocks, while CBC mixes the first result into the second.
    std::vector<std::uint8_t> twoBlocks(32, 0x41);
    auto ecb = LRVUtilities::AES128EncryptWithKey(twoBlocks, "key", std::nullopt, true);
    ASSERT_TRUE(ecb);
    // 32 is already a multiple of 16, so padding adds a whole block: 32 + 16 = 48.
    ASSERT_EQ(ecb->size(), 48u);
    EXPECT_TRUE(std::equal(ecb->begin(), ecb->begin() + 16, ecb->begin() + 16));
    auto cbc = LRVUtilities::AES128EncryptWithKey(twoBlocks, "key", std::nullopt, false);
    ASSERT_TRUE(cbc);
    EXPECT_FALSE(std::equal(cbc->begin(), cbc->begin() + 16, cbc->begin() + 16));
    // An IV shorter than a block is accepted, and the same short text deciphers the result again.
    auto withIV = LRVUtilities::AES128EncryptWithKey(twoBlocks, "key", std::string("iv"), false);
    ASSERT_TRUE(withIV);
    EXPECT_NE(*withIV, *cbc);
    EXPECT_EQ(LRVUtilities::AES128DecryptWithKey(*withIV, "key", std::string("iv"), false),
              twoBlocks);
    // ECB has no use for an IV, so one given just for deciphering does no harm.
    EXPECT_EQ(LRVUtilities::AES128DecryptWithKey(*ecb, "key", std::string("ignored"), true),
              twoBlocks);
    // The string operations are the data operations with a zero IV, in Base64.
    EXPECT_EQ(security::Base64::encode(*cbc),
              AES::AES256EncryptWithKey(std::string(32, 'A'), std::string("key")));
    // Cipher text must be whole blocks; 15 bytes fall one short of 16.
    std::vector<std::uint8_t> odd(15, 1);
    EXPECT_EQ(LRVUtilities::AES128DecryptWithKey(odd, "key", std::nullopt, false), std::nullopt);
}

}  // namespace
