#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/security/Bytes.h"

// The files of a keychain folder: read without following links, set aside under a name
// of their own.
namespace security::KeychainFiles {

enum class ReadResult {
    Ok,
    Absent,
    // More than the limit: no file of ours is that long.
    TooLarge,
    // Cannot be read now (permissions, descriptors, I/O, not a plain file): what it holds
    // is unknown.
    Failed,
};

// Reads a regular file (never through a symbolic link) of at most `limit` bytes.
ReadResult read(const std::filesystem::path& path, std::size_t limit, Bytes& out);

// Renames `path` to the first free name of "<path>.damaged", "<path>.damaged-2", … so
// that one set aside never replaces another; with `suffix` given, to exactly
// "<path><suffix>". Returns the suffix used, empty when the rename failed.
std::string setAside(const std::filesystem::path& path, const std::string& suffix = {});

// Creates the folder when missing and keeps it private to the user (0700).
bool preparePrivateFolder(const std::filesystem::path& directory);

}  // namespace security::KeychainFiles
