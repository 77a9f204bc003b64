/*
 * Checks that an error's user info has value semantics and stays a JSON object whatever it was
 * built from. One table of inputs feeds both the constructor test and the copy test. The later
 * tests cover self-assignment, moves and equality, writing through the mutable userInfo() where
 * they need to show that two errors share nothing.
 */
#include "platform/foundation/Error.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

using namespace foundation;

namespace {

// `given` goes to the constructor and `kept` is what userInfo() must then return; they differ
// where the input is not an object.
struct InfoCase {
    const char* name;
    Json given;
    Json kept;
};

// Built on the first call rather than during static initialisation, and kept until exit, so the
// returned reference stays valid for each test.
const std::vector<InfoCase>& infoCases() {
    static const std::vector<InfoCase> cases = {
        {"none", Json::object(), Json::object()},
        {"description",
         {{kLocalizedDescriptionKey, "Try again."}},
         {{kLocalizedDescriptionKey, "Try again."}}},
        {"nested",
         {{"error", {{"code", "E1"}}}, {"status", 0}},
         {{"error", {{"code", "E1"}}}, {"status", 0}}},
        {"an array is no user info", Json::array({1, 2}), Json::object()},
        {"null is no user info", nullptr, Json::object()},
    };
    return cases;
}

}  // namespace

TEST(ErrorTest, UserInfoIsAlwaysAnObject) {
    EXPECT_EQ(Error().userInfo(), Json::object());
    EXPECT_EQ(Error("X", 1).userInfo(), Json::object());
    for (const auto& c : infoCases()) {
        SCOPED_TRACE(c.name);
        const Error error("Lirvane", 7, c.given);
        EXPECT_EQ(error.userInfo(), c.kept);
    }
}

TEST(ErrorTest, ACopyOwnsItsUserInfo) {
    for (const auto& c : infoCases()) {
        SCOPED_TRACE(c.name);
        Error original("Lirvane", 7, c.given);
        Error copied(original);
        Error assigned("Other", 1, {{"k", "v"}});
        // The target already holds another domain, code and user info, so the assignment has to
        // replace all three to compare equal.
        assigned = original;
        EXPECT_EQ(copied, original);
        EXPECT_EQ(assigned, original);

        // Writing to both copies must leave the original as it was; the write to the original
        // further down checks the other direction.
        copied.userInfo()["added"] = "copy";
        assigned.userInfo()[kLocalizedDescriptionKey] = "assigned";
        EXPECT_EQ(original.userInfo(), c.kept);
        EXPECT_FALSE(copied == original);
        EXPECT_FALSE(assigned == original);
        EXPECT_EQ(assigned.localizedDescription(), "assigned");

        original.userInfo()["later"] = true;
        EXPECT_FALSE(copied.userInfo().contains("later"));
        EXPECT_FALSE(assigned.userInfo().contains("later"));
    }
}

TEST(ErrorTest, SelfAssignmentKeepsTheUserInfo) {
    Error error("Lirvane", 7, {{"status", 0}});
    const Error& same = error;
    // An assignment that dropped the old user info before reading the new one would lose the
    // status here.
    error = same;
    EXPECT_EQ(error.userInfo(), (Json{{"status", 0}}));
}

TEST(ErrorTest, AMoveTakesTheUserInfoAndLeavesAnEmptyOne) {
    Error source("Lirvane", 7, {{"status", 0}});
    Error moved(std::move(source));
    EXPECT_EQ(moved.domain, "Lirvane");
    EXPECT_EQ(moved.code, 7);
    EXPECT_EQ(moved.userInfo(), (Json{{"status", 0}}));
    // A moved-from error is still an error that can be read and written.
    EXPECT_TRUE(source.userInfo().is_object());
    source.userInfo()["again"] = 1;
    // Only the new key is present, so nothing of the moved-out "status" stayed behind.
    EXPECT_EQ(source.userInfo(), (Json{{"again", 1}}));

    Error target;
    target = std::move(moved);
    EXPECT_EQ(target.userInfo(), (Json{{"status", 0}}));
}

TEST(ErrorTest, EqualityComparesDomainCodeAndUserInfo) {
    const Error base("Lirvane", 7, {{"status", 0}});
    EXPECT_EQ(base, Error("Lirvane", 7, {{"status", 0}}));
    EXPECT_FALSE(base == Error("Other", 7, {{"status", 0}}));
    EXPECT_FALSE(base == Error("Lirvane", 8, {{"status", 0}}));
    EXPECT_FALSE(base == Error("Lirvane", 7, {{"status", 1}}));
    // Same domain and code, but one side has a status and the other an empty object, so they
    // differ.
    EXPECT_FALSE(base == Error("Lirvane", 7));
    // No user info and an empty one are the same.
    EXPECT_EQ(Error("Lirvane", 7), Error("Lirvane", 7, Json::object()));
}
