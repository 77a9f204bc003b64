// The friend search's contacts road on the local service: digests uploaded by a device
// without a token, members found by the digests of their verified numbers.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "platform/security/Digest.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

class LocalServiceFriendsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = testsupport::makeTemporaryFolder("localservice-friends");
        world = std::make_unique<Harness>(directory_);
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(directory_);
    }
    Answer upload(const Member& member, const std::string& own, const std::string& list) {
        return world->post("/friends/add/v1",
                           {{"myPhoneNumber", own}, {"friendsPhoneNumber", list}},
                           {{"UUID", member.uuid}});
    }

    std::filesystem::path directory_;
    std::unique_ptr<Harness> world;
};

TEST_F(LocalServiceFriendsTest, ContactsWhoVerifiedTheirNumbersAreFound) {
    const std::string alice = security::Digest::sha256Hex("09011111111");
    const std::string bob = security::Digest::sha256Hex("09022222222");
    Member a = world->signUp("Alice");
    Member b = world->signUp("Bob");
    Answer first = upload(b, bob, "");
    ASSERT_TRUE(first.ok()) << first.status << " " << first.json;
    ASSERT_TRUE(upload(a, alice, bob + "," + bob + "," + security::Digest::sha256Hex("1")).ok());

    Answer found = world->post("/friends/findByPhoneNumber/v1", {{"token", a.token}});
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.json["friends"].size(), 1u) << "each member once";
    EXPECT_EQ(found.json["friends"][0]["identifier"], b.identifier);
    EXPECT_EQ(found.json["friends"][0]["phoneNumber"], bob);
    EXPECT_EQ(found.json["friends"][0]["lirvaneUser"], 1);

    // A device without a member, and lists beyond the limit, are refused.
    EXPECT_FALSE(
        world->post("/friends/add/v1", {{"myPhoneNumber", alice}}, {{"UUID", "no-such-device"}})
            .ok());
    EXPECT_FALSE(upload(a, std::string(65, 'a'), "").ok());
}

}  // namespace
