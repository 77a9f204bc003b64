/*
 * Checks how a MemberRelation changes a User and how MemberRelationsHub passes relations on to
 * observers. The first test applies one relation to a fresh user for each row; the second
 * publishes twice through the shared hub, with observers added and removed around the calls.
 */
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsHub.h"

#include <gtest/gtest.h>

#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/User.h"
#include "support/TestFixture.h"

namespace {

class MemberRelationTest : public testsupport::Fixture {};

TEST_F(MemberRelationTest, AppliesToItsUserOnlyAndLeavesWhatItDoesNotKnow) {
    struct Case {
        const char* name;
        MemberRelation relation;
        bool applies;
        bool follow;
        std::optional<bool> block;
        std::optional<std::int64_t> followers;
    };
    // Fields left as std::nullopt must not touch the user. "An answer without a count" sets follow
    // but keeps the 4 followers the user starts with, whereas "an unblock" carries a real 0 and so
    // replaces the 4.
    const Case cases[] = {
        {"a follow",
         {.identifier = 42, .follow = true, .block = std::nullopt, .followersCount = 9},
         true,
         true,
         false,
         9},
        {"an answer without a count",
         {.identifier = 42, .follow = true, .block = std::nullopt, .followersCount = std::nullopt},
         true,
         true,
         false,
         4},
        {"a block",
         {.identifier = 42, .follow = false, .block = true, .followersCount = 3},
         true,
         false,
         true,
         3},
        {"an unblock",
         {.identifier = 42, .follow = false, .block = false, .followersCount = 0},
         true,
         false,
         false,
         0},
        {"another user",
         {.identifier = 43, .follow = true, .block = true, .followersCount = 1},
         false,
         false,
         false,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = User::initWithDictionary(
            {{"identifier", 42}, {"follow", 0}, {"block", 0}, {"followerCount", 4}});
        ASSERT_TRUE(user);
        // The result tells whether the identifiers matched. For 43 against user 42 it is false,
        // and follow, block and count all keep their starting values.
        EXPECT_EQ(c.relation.applyTo(*user), c.applies);
        EXPECT_EQ(user->isFollow(), c.follow);
        EXPECT_EQ(user->block(), c.block);
        EXPECT_EQ(user->followersCount(), c.followers);
    }
}

// Keeps the identifiers in the order heard, so a repeated delivery shows up as an extra entry.
struct RelationHearer : MemberRelationsObserver {
    std::vector<std::int64_t> heard;
    void memberRelationDidChange(const MemberRelation& relation) override {
        heard.push_back(relation.identifier);
    }
};

TEST_F(MemberRelationTest, EveryLiveObserverHearsEachRelationOnce) {
    auto first = std::make_shared<RelationHearer>();
    auto second = std::make_shared<RelationHearer>();
    auto& relations = MemberRelationsHub::sharedHub();
    relations.addObserver(first);
    // Adding the same observer again must not double its deliveries: after the first publish it
    // holds {5}, not {5, 5}.
    relations.addObserver(first);
    relations.addObserver(second);
    relations.publish(
        {.identifier = 5, .follow = true, .block = std::nullopt, .followersCount = std::nullopt});
    // Before the second publish, one observer loses the test's reference and the other is removed
    // by its raw pointer. Identifier 6 must therefore never reach the first.
    second.reset();
    relations.removeObserver(first.get());
    relations.publish(
        {.identifier = 6, .follow = true, .block = std::nullopt, .followersCount = std::nullopt});
    EXPECT_EQ(first->heard, std::vector<std::int64_t>{5});
}

}  // namespace
