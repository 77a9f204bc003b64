/*
 * Checks the rules that turn found friends into list rows: matching contacts with the service's
 * entries, telling members from people to invite, carrying a changed follow state into the rows,
 * and rejecting answers without friends. The rows come in two layouts, and the tests depend on the
 * difference. Kinds 0 and 1 hold the member's fields at the top of the record, while kind 2, the
 * contacts, holds them in a nested lirvaneUserInfo object guarded by a flag.
 */
#include "app/friends/FoundFriendRows.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/AddressBookManager.h"
#include "app/service/MemberRelation.h"
#include "platform/foundation/Json.h"

namespace {

// Sets the two fields these tests need and leaves the rest of the relation at its defaults.
MemberRelation relation(std::int64_t identifier, bool follow) {
    MemberRelation told;
    told.identifier = identifier;
    told.follow = follow;
    return told;
}

TEST(FoundFriendRowsTest, ContactsMergeAndSort) {
    using Row = FoundFriendRows::Row;
    // A contact starts unmatched: the flag is false and there is no lirvaneUserInfo.
    auto contact = [](const std::string& name, std::vector<std::string> phones) {
        Row row;
        row.record = {{"fullName", name}, {"phones", phones}, {"lirvaneUserInfoFlag", false}};
        return row;
    };
    std::vector<Row> contacts = {contact("b", {"h1"}), contact("a", {"h2", "h1"}),
                                 contact("C", {"h3"}), contact("d", {"h4"})};
    // Two entries share the digest h1, which both b and a hold. The first goes to b, the earlier
    // contact, and the second to a, as b is already taken. The entry for zz matches nobody and the
    // bare text is skipped.
    const Json friends = {{{"phoneNumber", "h1"}, {"identifier", 1}, {"follow", true}},
                          {{"phoneNumber", "h1"}, {"identifier", 2}, {"follow", false}},
                          {{"phoneNumber", "h3"}, {"identifier", 3}, {"follow", false}},
                          {{"phoneNumber", "zz"}, {"identifier", 4}},
                          "not an entry"};
    auto merged = FoundFriendRows::mergeContacts(contacts, friends);
    std::vector<std::pair<std::string, Json>> order;
    // The defaults turn a contact without a match into a null identifier, so d can be compared
    // like the others.
    for (const auto& row : merged)
        order.emplace_back(
            row.record["fullName"],
            row.record.value("lirvaneUserInfo", Json::object()).value("identifier", Json()));
    // C comes before a, as it does when bytes are compared (67 against 97); an order that ignored
    // case would put it after b.
    const std::vector<std::pair<std::string, Json>> expected = {
        {"C", 3}, {"a", 2}, {"b", 1}, {"d", Json()}};
    EXPECT_EQ(order, expected);
    // With no entries to match, no contact is dropped.
    EXPECT_TRUE(FoundFriendRows::mergeContacts(contacts, Json::array()).size() == 4);
    // Only the contact already taken holds the digest: it takes the later entry.
    auto again =
        FoundFriendRows::mergeContacts(contacts, Json{{{"phoneNumber", "h3"}, {"identifier", 3}},
                                                      {{"phoneNumber", "h3"}, {"identifier", 5}}});
    EXPECT_EQ(again[0].record["fullName"], "C");
    EXPECT_EQ(again[0].record["lirvaneUserInfo"]["identifier"], 5);
    EXPECT_EQ(again.size(), 4u);
}

TEST(FoundFriendRowsTest, MemberRowsOfEachKind) {
    // Membership is the value 1, as a number or as text, so 2 does not count. For kind 2 the flag
    // and the nested value must both agree, and a lirvaneUser at the top of the record is ignored.
    struct Case {
        int kind;
        Json row;
        bool member;
    } cases[] = {
        {0, {{"lirvaneUser", 1}}, true},
        {1, {{"lirvaneUser", "1"}}, true},
        {0, {{"lirvaneUser", 0}}, false},
        {0, Json::object(), false},
        {2, {{"lirvaneUserInfoFlag", true}, {"lirvaneUserInfo", {{"lirvaneUser", 1}}}}, true},
        {2, {{"lirvaneUserInfoFlag", false}, {"lirvaneUserInfo", {{"lirvaneUser", 1}}}}, false},
        {2, {{"lirvaneUserInfoFlag", true}, {"lirvaneUserInfo", {{"lirvaneUser", 2}}}}, false},
        {2, {{"lirvaneUserInfoFlag", true}}, false},
        {2, {{"lirvaneUser", 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoundFriendRows::isMemberRow(c.kind, c.row), c.member)
            << c.kind << " " << c.row.dump();
}

TEST(FoundFriendRowsTest, ARelationReachesTheMembersRowsOnly) {
    using Row = FoundFriendRows::Row;
    // Builds a row in the flat layout. The identifier is passed as Json so that it can be a number
    // or text.
    auto network = [](Json identifier, int member) {
        return Row{{{"identifier", identifier}, {"lirvaneUser", member}, {"follow", false}},
                   nullptr};
    };
    // Rows 0, 2 and 3 all carry identifier 5, but row 2 is not a member's, so it must keep its
    // follow state.
    std::vector<Row> rows = {network(5, 1), network(6, 1), network(5, 0), network("5", 1)};
    EXPECT_TRUE(FoundFriendRows::applyRelation(0, rows, relation(5, true)));
    EXPECT_EQ(rows[0].record["follow"], true);
    EXPECT_EQ(rows[1].record["follow"], false) << "another member";
    EXPECT_EQ(rows[2].record["follow"], false) << "someone to invite";
    EXPECT_EQ(rows[3].record["follow"], true) << "the identifier as text";
    // No row holds identifier 9, and the result reports that nothing was reached.
    EXPECT_FALSE(FoundFriendRows::applyRelation(0, rows, relation(9, true)));

    // In the contact layout the follow state lies in the nested object. It starts as true here, so
    // the test also covers a follow being withdrawn.
    std::vector<Row> contacts = {
        Row{{{"lirvaneUserInfoFlag", true},
             {"lirvaneUserInfo", {{"identifier", 5}, {"lirvaneUser", 1}, {"follow", true}}}},
            nullptr},
        Row{{{"lirvaneUserInfoFlag", false}, {"fullName", "Ren"}}, nullptr},
    };
    EXPECT_TRUE(FoundFriendRows::applyRelation(2, contacts, relation(5, false)));
    EXPECT_EQ(contacts[0].record["lirvaneUserInfo"]["follow"], false);
    // A contact who is not a member must not gain a nested object from the update.
    EXPECT_FALSE(contacts[1].record.contains("lirvaneUserInfo"));
}

TEST(FoundFriendRowsTest, AnAnswerHoldsSomeoneOrNothing) {
    // Only a filled array under friends gives a value. An empty array, text, null, a missing key
    // and an answer that is not an object all give nothing, without throwing.
    struct Case {
        Json answer;
        bool someone;
    } cases[] = {
        {{{"friends", {{{"identifier", 1}}}}}, true},
        {{{"friends", Json::array()}}, false},
        {{{"friends", "text"}}, false},
        {{{"friends", nullptr}}, false},
        {Json::object(), false},
        {Json::array(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoundFriendRows::nonEmptyFriends(c.answer).has_value(), c.someone)
            << c.answer.dump();
}

}  // namespace
