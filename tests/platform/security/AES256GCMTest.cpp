/*
 * Checks AES-256 in GCM mode against known answers and makes sure that altered input does not
 * open. Each case is written as hex text and decoded into a GcmInputs, which lends the key and
 * nonce to seal and open as views. The sealed form is the cipher text followed by the tag, and
 * open gives no value when the tag does not match.
 */
#include <gtest/gtest.h>

#include "platform/security/AES256GCM.h"
#include "platform/security/Digest.h"
#include "support/Fixtures.h"

using security::AES256GCM;
using security::Bytes;

namespace {

// One known answer, all in hex. The tag is listed apart from the cipher text, and GcmInputs joins
// the two.
struct GcmCase {
    const char* name;
    const char* key;
    const char* nonce;
    const char* associated;
    const char* plain;
    const char* cipher;
    const char* tag;
};

// The AES-256 cases of McGrew and Viega's GCM paper (test cases 13 to 16), as NIST's
// validation suite carries them.
const char* kGcmKey15 = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
const char* kGcmPlain15 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
const char* kGcmCipher15 =
    "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
    "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad";
const GcmCase kGcmCases[] = {
    {"13: nothing", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"14: one block", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "00000000000000000000000000000000",
     "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {"15: four blocks", kGcmKey15, "cafebabefacedbaddecaf888", "", kGcmPlain15, kGcmCipher15,
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"16: associated data and a part block", kGcmKey15, "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

// Owns the decoded bytes of one case. Copies are independent, so a test can alter one without
// touching the original.
struct GcmInputs {
    Bytes key;
    Bytes nonce;
    Bytes associated;
    Bytes plain;
    Bytes sealed;
    explicit GcmInputs(const GcmCase& c)
        : key(testsupport::bytesFromHex(c.key)),
          nonce(testsupport::bytesFromHex(c.nonce)),
          associated(testsupport::bytesFromHex(c.associated)),
          plain(testsupport::bytesFromHex(c.plain)),
          sealed(testsupport::bytesFromHex(std::string(c.cipher) + c.tag)) {}
    // The view points into this object's key, so it is made afresh for each call. It then sees any
    // change made before, and it must not outlive the object.
    AES256GCM::KeyView keyView() const { return AES256GCM::KeyView(key.data(), key.size()); }
    AES256GCM::NonceView nonceView() const {
        return AES256GCM::NonceView(nonce.data(), nonce.size());
    }
};

}  // namespace

TEST(AES256GCMTest, KnownAnswersSealAndOpen) {
    for (const auto& c : kGcmCases) {
        SCOPED_TRACE(c.name);
        GcmInputs in(c);
        const Bytes sealed = AES256GCM::seal(in.keyView(), in.nonceView(), in.associated, in.plain);
        EXPECT_EQ(security::Digest::hex(sealed), security::Digest::hex(in.sealed));
        // Opens the known sealed form and not the output of seal, so each direction is checked on
        // its own.
        EXPECT_EQ(AES256GCM::open(in.keyView(), in.nonceView(), in.associated, in.sealed),
                  in.plain);
    }
}

TEST(AES256GCMTest, AnyChangeOpensNothing) {
    // The last case has associated data as well as text, so there is something to alter in each of
    // the inputs.
    const GcmInputs in(kGcmCases[3]);
    struct Change {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*apply)(GcmInputs&);
    };
    const Change changes[] = {
        {"the key", [](GcmInputs& g) { g.key[31] ^= 0x80; }},
        {"the nonce", [](GcmInputs& g) { g.nonce[0] ^= 0x01; }},
        {"the associated data", [](GcmInputs& g) { g.associated.back() ^= 0x01; }},
        {"no associated data", [](GcmInputs& g) { g.associated.clear(); }},
        {"the cipher text", [](GcmInputs& g) { g.sealed[0] ^= 0x01; }},
        {"the tag's last byte", [](GcmInputs& g) { g.sealed.back() ^= 0x01; }},
        {"a byte cut", [](GcmInputs& g) { g.sealed.pop_back(); }},
        {"a byte more", [](GcmInputs& g) { g.sealed.push_back(0); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Starts from a fresh copy, so each change is tested alone and cannot hide behind an
        // earlier one.
        GcmInputs changed = in;
        change.apply(changed);
        // Cutting or adding a byte also shifts which 16 bytes are taken as the tag, so these two
        // must fail just like a flipped bit.
        EXPECT_FALSE(AES256GCM::open(changed.keyView(), changed.nonceView(), changed.associated,
                                     changed.sealed));
    }
}

// The tag alone is an empty text's sealed form; anything shorter is no sealed form at all.
TEST(AES256GCMTest, SealedFormsShorterThanATagAreRefused) {
    // The case without text or associated data: its sealed form is nothing but the tag.
    const GcmInputs in(kGcmCases[0]);
    ASSERT_EQ(in.sealed.size(), AES256GCM::kTagSize);
    // Opening succeeds with an empty text, which is not the same as the missing value of a
    // refusal.
    EXPECT_EQ(AES256GCM::open(in.keyView(), in.nonceView(), {}, in.sealed), Bytes{});
    // One byte short of a tag. Open has to refuse this by its length, since there is no whole tag
    // to compare.
    const Bytes cut(in.sealed.begin(), in.sealed.end() - 1);
    EXPECT_FALSE(AES256GCM::open(in.keyView(), in.nonceView(), {}, cut));
    EXPECT_FALSE(AES256GCM::open(in.keyView(), in.nonceView(), {}, Bytes{}));
}
