/*
 * Reads an archive and clears away one that will not decode.
 */
#include "app/support/LRVArchiveFile.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"

namespace LRVArchiveFile {

std::optional<foundation::ArchiveValue> read(const std::filesystem::path& path) {
    // Tested first, so that a missing file is not taken for a damaged one and deleted.
    if (!foundation::FileManager::fileExistsAtPath(path))
        return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    if (!root)
        foundation::FileManager::removeItemAtPath(path);
    return root;
}

}  // namespace LRVArchiveFile
