#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/foundation/JsonFwd.h"

struct AddressBookPerson;
struct MemberRelation;

// What the rows of the found-friends list are: the service's entries of a network's friends
// (kinds 0 and 1), or the address book's contacts merged with the members the service matched
// by phone digest (kind 2), each as an AddressBookPerson whose record is the row's dictionary.
class FoundFriendRows {
  public:
    using Row = AddressBookPerson;

    // The contacts merged with the members the service matched by phone digest: members
    // first, those not yet followed before those followed, then by full name.
    static std::vector<Row> mergeContacts(std::vector<Row> contacts, const Json& friends);
    // Whether the row of a list of `kind` is a member (to follow) rather than someone to
    // invite.
    static bool isMemberRow(std::int32_t kind, const Json& row);
    // The member rows of the relation's member take its follow; whether any did.
    static bool applyRelation(std::int32_t kind, std::vector<Row>& rows,
                              const MemberRelation& relation);
    // The "friends" array of an answer when it holds someone.
    static std::optional<Json> nonEmptyFriends(const Json& answer);
};
