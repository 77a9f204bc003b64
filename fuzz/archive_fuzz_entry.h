#pragma once

// One fuzz input: bytes read as a keyed archive and as the user-defaults document, then
// what was read written and read again.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

namespace archivefuzz {

inline void readArchive(std::span<const std::uint8_t> bytes) {
    foundation::Error error;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    if (!root)
        return;
    (void)root->toJson();
    // What was read is written again, and the writer's archive reads back.
    auto written = foundation::KeyedArchiver::archivedDataWithRootObject(*root, &error);
    if (!written.empty() && !foundation::KeyedUnarchiver::unarchiveObjectWithData(written))
        __builtin_trap();
}

inline void readDefaults(std::span<const std::uint8_t> bytes) {
    const auto path = foundation::Sandbox::tmp() / "fuzz-defaults.json";
    if (!foundation::FileManager::writeToFile(bytes, path, false))
        return;
    {
        foundation::UserDefaults defaults(path);
        const Json values = defaults.persistentValues();
        for (auto it = values.begin(); it != values.end(); ++it) {
            (void)defaults.boolForKey(it.key());
            (void)defaults.integerForKey(it.key());
            (void)defaults.stringForKey(it.key());
            (void)defaults.dataForKey(it.key());
            (void)defaults.dateForKey(it.key());
            (void)defaults.dictionaryForKey(it.key());
        }
        defaults.setObject(Json("value"), "fuzz");
        defaults.synchronize();
    }
    // The document the store wrote is one it reads back whole.
    foundation::UserDefaults reread(path);
    if (reread.objectForKey("fuzz") != Json("value"))
        __builtin_trap();
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    readArchive(bytes);
    readDefaults(bytes);
    return 0;
}

}  // namespace archivefuzz
