/*
 * Checks that ProofKey derives the known challenge from a known verifier, tells well-formed
 * verifiers from others, and makes fresh ones that pass its own check.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/kits/ProofKey.h"

using kits::ProofKey;

namespace {

// RFC 7636's own example (appendix B), and the bounds of what a verifier may be.
TEST(ProofKeyTest, TheChallengeIsTheUnpaddedURLSafeDigestOfTheVerifier) {
    EXPECT_EQ(ProofKey::challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Lengths from 43 to 128 pass. Adding one character to 42 letters gives a valid length, so
    // there the character alone decides: "-" passes, while "+", "=" and a space do not.
    const std::pair<std::string, bool> cases[] = {
        {std::string(42, 'a'), false},       {std::string(43, 'a'), true},
        {std::string(128, 'a'), true},       {std::string(129, 'a'), false},
        {std::string(42, 'a') + "-", true},  {std::string(42, 'a') + "._~", true},
        {std::string(42, 'a') + "+", false}, {std::string(42, 'a') + "=", false},
        {std::string(42, 'a') + " ", false}, {"", false},
    };
    for (const auto& [text, wellFormed] : cases)
        EXPECT_EQ(ProofKey::isWellFormed(text), wellFormed) << text;
}

TEST(ProofKeyTest, EachVerifierIsNewAndWellFormed) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string verifier = ProofKey::newVerifier();
        EXPECT_EQ(verifier.size(), 43u);
        EXPECT_TRUE(ProofKey::isWellFormed(verifier)) << verifier;
        // A SHA-256 digest is 32 bytes, or 43 characters of unpadded base64, so a challenge just
        // meets the lower bound as well.
        EXPECT_TRUE(ProofKey::isWellFormed(ProofKey::challengeOf(verifier)));
        EXPECT_TRUE(seen.insert(verifier).second);
    }
}

}  // namespace
