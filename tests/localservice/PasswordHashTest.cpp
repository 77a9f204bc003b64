// Stored passwords: the hash is PBKDF2-HMAC-SHA256 as the stored texts have always held it
// (published vectors, and keys longer than a hash block), and only the right password
// matches a stored text.

#include <gtest/gtest.h>

#include <string>

#include "PasswordHash.h"
#include "platform/foundation/Text.h"

namespace {

using localservice::PasswordHash;

struct KnownHash {
    std::string password;
    std::string salt;
    int iterations;
    const char* hash;
};

TEST(PasswordHashTest, StoredTextsOfKnownDerivationsVerify) {
    const KnownHash table[] = {
        {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
        // A key of exactly one block is used as it is; a longer one is hashed first.
        {std::string(64, 'p'), "s", 5,
         "84bf598029613cb662c2a37e212440f164847cf3faaed597623cd730997ede4d"},
        {std::string(100, 'x'), "0123456789abcdef0123456789abcdef", 20000,
         "4660367140088fccc01c4ed2103a21fae57a287f322d31290b3ed3521818a40a"},
        {"", "salt", 3, "5ddf839afa2d5fb4be56e1a0f48917617559bef61ec122bfca1c7f75ac8f401d"},
    };
    for (const auto& known : table) {
        const std::string stored = "pbkdf2-sha256$" + std::to_string(known.iterations) + "$" +
                                   known.salt + "$" + known.hash;
        EXPECT_TRUE(PasswordHash::verify(known.password, stored))
            << known.password.size() << " " << known.iterations;
        EXPECT_FALSE(PasswordHash::verify(known.password + "!", stored))
            << known.password.size() << " " << known.iterations;
    }
}

TEST(PasswordHashTest, AMadeTextHasItsFormAndVerifiesOnlyItsPassword) {
    const std::string stored = PasswordHash::make("secret-word");
    auto pieces = foundation::text::split(stored, "$");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "pbkdf2-sha256");
    EXPECT_EQ(pieces[1], "20000");
    EXPECT_EQ(pieces[2].size(), 32u);
    EXPECT_EQ(pieces[3].size(), 64u);
    EXPECT_NE(PasswordHash::make("secret-word"), stored) << "each text has a salt of its own";
    EXPECT_TRUE(PasswordHash::verify("secret-word", stored));
    EXPECT_FALSE(PasswordHash::verify("secret-wore", stored));
    EXPECT_FALSE(PasswordHash::verify("secret-word", "pbkdf2-sha256$0$salt$" + pieces[3]));
    EXPECT_FALSE(PasswordHash::verify("secret-word", "sha1$20000$salt$" + pieces[3]));
}

}  // namespace
