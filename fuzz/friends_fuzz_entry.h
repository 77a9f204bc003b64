#pragma once

// One fuzz input, read two ways: as a friend-search answer (the friend list, the entries
// turned into people, the contacts merged with the matched members, the rows filled from
// entries and contacts), and as the text of a scanned code (the identifier check, and the
// QR encoder given it as bytes, with and without Kanji pairs). Nothing the service or a
// code sends may crash them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/friends/FoundFriendRows.h"
#include "app/friends/QREncoder.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/AddressBookManager.h"
#include "app/service/User.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "platform/foundation/Json.h"

namespace friendsfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)SettingFriendReadQRViewController::isUserIdentifierText(std::string(text));
    if (size <= 4096) {
        auto encoder = std::make_unique<QREncoder>();
        // A length of 0 asks the encoder to measure a terminated string.
        const std::string terminated(text);
        for (int level = 0; level < 4; level += 3) {
            (void)encoder->encodeData(level, static_cast<int>(size % 41),
                                      static_cast<int>(size & 1), static_cast<int>(size % 9) - 1,
                                      terminated.c_str(), static_cast<int>(size), size % 3 != 0,
                                      size % 5 == 0);
        }
    }
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    auto friends = UserSettingDataManager::parseFriendList(*value);
    std::vector<AddressBookPerson> contacts(3);
    contacts[0].record = {{"fullName", "a"}, {"phones", {"h1", "h2"}}};
    contacts[1].record = {{"fullName", "b"}, {"phones", {"h2"}}};
    contacts[2].record = {{"fullName", "c"}, {"phones", Json::array()}};
    const Json list = friends ? *friends : *value;
    auto merged = FoundFriendRows::mergeContacts(contacts, list);
    auto cell =
        std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default, "Cell");
    long row = 0;
    for (const auto& person : merged)
        cell->setFriendInfoFromAddressbook(person, {0, row++});
    if (list.is_array()) {
        for (const Json& entry : list) {
            cell->setFriendInfo(entry, {0, row++});
            if (auto user = User::initWithDictionary(entry))
                cell->setUserSearchResultInfo(user, {0, row++});
        }
    }
    return 0;
}

}  // namespace friendsfuzz
