#pragma once

// One fuzz input: a contacts file read as vCards.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/media/AddressBook.h"

namespace vcardfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& contact : media::AddressBook::parseVCards(text)) {
        (void)contact.hasImageData();
        (void)contact.phoneNumbers.size();
    }
    return 0;
}

}  // namespace vcardfuzz
