#pragma once

// One fuzz input: the inquiry file (from the storage host) made into inquiry categories,
// archived and read back. The libFuzzer program and the corpus test both call
// fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/account/LRVInquiry.h"
#include "app/account/LRVInquiryManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"

namespace inquiryfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    foundation::ArchiveValue::Dictionary root;
    for (const auto& [language, entries] : LRVInquiryManager::inquiriesFromJson(*value)) {
        for (const auto& inquiry : entries) {
            (void)inquiry->category();
            (void)inquiry->details();
        }
        root[language] = foundation::ArchiveValue::objects(entries);
    }
    auto archive = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue(std::move(root)));
    if (auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(archive)) {
        if (const auto* members = back->dictionary()) {
            for (const auto& member : *members)
                (void)member.second.objectsAs<LRVInquiry>();
        }
    }
    return 0;
}

}  // namespace inquiryfuzz
