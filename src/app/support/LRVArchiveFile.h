#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/ArchiveValue.h"

// The application's archive files: what they hold is only ever a cache of data the
// service or the user can give again, so a file that cannot be decoded is deleted and
// read as nothing rather than failing its reader.
namespace LRVArchiveFile {

// The root object of the archive at `path`; nothing when there is no file or it was
// damaged (and is now deleted).
std::optional<foundation::ArchiveValue> read(const std::filesystem::path& path);

}  // namespace LRVArchiveFile
