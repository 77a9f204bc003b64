/*
 * Turns the service's friend entries and the address book into the rows of the found-friends list.
 * mergeContacts() attaches each matched entry to a contact under "lirvaneUserInfo" and sorts the
 * result. isMemberRow() and applyRelation() later read that same layout for kind 2, while for
 * other kinds the member's fields sit directly in the row. The keys written by the merge and those
 * read afterwards must therefore change together.
 */
#include "app/friends/FoundFriendRows.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/service/AddressBookManager.h"
#include "app/service/MemberRelation.h"
#include "platform/foundation/Json.h"

namespace json = foundation::json;

std::vector<FoundFriendRows::Row> FoundFriendRows::mergeContacts(std::vector<Row> contacts,
                                                                 const Json& friends) {
    // Anything but an array gives no rows at all, dropping the contacts too; an empty array
    // instead keeps all the contacts and just sorts them.
    if (!friends.is_array())
        return {};
    // Each entry takes the first contact in the list's current order holding its digest,
    // and puts it at the end. Contacts not yet taken keep their order ahead of those taken,
    // which follow in the order taken: so the first holder is the first untaken one, else
    // the one taken longest ago.
    std::unordered_map<std::string, std::vector<std::size_t>> holders;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const Json* phones = json::get(contacts[i].record, "phones");
        if (!phones || !phones->is_array())
            continue;
        for (const Json& phone : *phones) {
            if (!phone.is_string())
                continue;
            auto& list = holders[phone.get<std::string>()];
            // Keeps a contact that lists the same digest twice from being entered twice. Looking
            // at the last element is enough because i only rises.
            if (list.empty() || list.back() != i)
                list.push_back(i);
        }
    }
    std::vector<long> takenAt(contacts.size(), -1);
    // For each digest, the position of its first holder not yet taken. A taken contact never
    // becomes untaken again, so the position only moves forward and no holder is skipped over
    // twice.
    std::unordered_map<std::string, std::size_t> firstUntaken;
    long taken = 0;
    for (const Json& entry : friends) {
        if (!entry.is_object())
            continue;
        auto phone = json::stringFromValue(json::get(entry, "phoneNumber"));
        if (!phone)
            continue;
        auto found = holders.find(*phone);
        if (found == holders.end())
            continue;
        const auto& list = found->second;
        std::size_t& cursor = firstUntaken[*phone];
        while (cursor < list.size() && takenAt[list[cursor]] >= 0)
            ++cursor;
        // Example: contacts A and B share a digest that comes in three entries. The first takes A
        // (0), the second B (1); the third finds no untaken holder and takes A again, as 0 is the
        // lowest, which becomes 2. A then keeps only the third entry, and B precedes A on a tie.
        std::size_t chosen = list.front();
        if (cursor < list.size()) {
            chosen = list[cursor];
        } else {
            for (std::size_t index : list)
                if (takenAt[index] < takenAt[chosen])
                    chosen = index;
        }
        takenAt[chosen] = taken++;
        contacts[chosen].record["lirvaneUserInfoFlag"] = true;
        contacts[chosen].record["lirvaneUserInfo"] = entry;
    }
    // Members first, those not yet followed before those followed (no answer lowest), then
    // by full name; ties keep the order above.
    struct Key {
        bool member;
        int follows;
        std::string name;
        long order;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const Json& record = contacts[i].record;
        const Json* info = json::get(record, "lirvaneUserInfo");
        const Json* follow = info ? json::get(*info, "follow") : nullptr;
        keys.push_back({json::boolean(record, "lirvaneUserInfoFlag"),
                        follow ? (json::boolFromValue(follow) ? 1 : 0) : -1,
                        json::string(record, "fullName"),
                        takenAt[i] < 0 ? long(i) - long(contacts.size()) : takenAt[i], i});
    }
    // std::sort is not stable, but no two keys share an order value, so the result is still fully
    // determined. Names compare byte by byte, so "Zoe" comes before "adam".
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.member != b.member)
            return a.member;
        if (a.follows != b.follows)
            return a.follows < b.follows;
        if (a.name != b.name)
            return a.name < b.name;
        return a.order < b.order;
    });
    std::vector<Row> merged;
    merged.reserve(contacts.size());
    // Each index occurs in one key only, so no row is moved from twice.
    for (const Key& key : keys)
        merged.push_back(std::move(contacts[key.index]));
    return merged;
}

bool FoundFriendRows::isMemberRow(std::int32_t kind, const Json& row) {
    // A contact needs the flag, the attached entry and a "lirvaneUser" of exactly 1; in the other
    // kinds any value but 0 will do.
    if (kind == 2) {
        const Json* info = json::get(row, "lirvaneUserInfo");
        return json::boolean(row, "lirvaneUserInfoFlag") && info &&
               json::integerFromValue(json::get(*info, "lirvaneUser")) == 1;
    }
    return json::integerFromValue(json::get(row, "lirvaneUser")) != 0;
}

bool FoundFriendRows::applyRelation(std::int32_t kind, std::vector<Row>& rows,
                                    const MemberRelation& relation) {
    const bool contacts = kind == 2;
    bool changed = false;
    for (auto& row : rows) {
        if (!isMemberRow(kind, row.record) || !row.record.is_object() ||
            (contacts && !row.record.contains("lirvaneUserInfo")))
            continue;
        Json& target = contacts ? row.record["lirvaneUserInfo"] : row.record;
        if (!target.is_object() ||
            json::integerFromValue(json::get(target, "identifier")) != relation.identifier)
            continue;
        target["follow"] = relation.follow;
        // The loop goes on after a match, since the same member can stand in several rows. The
        // result says that a row matched, not that its follow value was different before.
        changed = true;
    }
    return changed;
}

// A missing, wrongly typed or empty "friends" all give nullopt, so the caller has a single case
// for nobody found. Otherwise the array is copied out and does not depend on the answer.
std::optional<Json> FoundFriendRows::nonEmptyFriends(const Json& answer) {
    const Json* friends = json::get(answer, "friends");
    if (!friends || !friends->is_array() || friends->empty())
        return std::nullopt;
    return *friends;
}
