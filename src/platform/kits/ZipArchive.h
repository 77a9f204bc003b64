#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace kits {

inline constexpr const char* kZipArchiveErrorDomain = "ZipArchiveErrorDomain";
enum ZipArchiveErrorCode : long {
    kZipArchiveCannotOpen = 1,    // not a zip archive, or damaged beyond reading
    kZipArchiveRefusedEntry = 2,  // a name, a link or an encrypted entry that is refused
    kZipArchiveTooLarge = 3,      // more entries or more bytes than the limits allow
    kZipArchiveDamagedEntry = 4,  // an entry that does not inflate or fails its CRC
    kZipArchiveWriteFailed = 5,   // the unpacked file could not be written
};

// How much one archive may unpack to. Bytes are counted while inflating, so sizes an
// archive claims for itself do not matter.
struct ZipLimits {
    std::uint64_t maximumEntries = 4096;
    std::uint64_t maximumEntryBytes = 32ull * 1024 * 1024;
    std::uint64_t maximumArchiveBytes = 256ull * 1024 * 1024;

    // The settings "zip.maximumEntries", "zip.maximumEntryBytes" and
    // "zip.maximumArchiveBytes", each defaulting to the value above.
    static ZipLimits fromSettings();
};

// Unpacks zip archives that come from outside (minizip underneath). Every entry must lie
// below one named top folder: a relative path of plain components, no "." or "..", no
// backslash, no empty component; links and encrypted entries are refused. An archive
// either unpacks whole or the call fails; the caller unpacks into a folder of its own and
// throws that folder away on failure.
class ZipArchive {
  public:
    using Path = std::filesystem::path;

    // Whether `name` is an entry name that may be unpacked below `top` (one component):
    // "top/" itself, or "top/" followed by safe components, a trailing "/" marking a
    // folder.
    static bool isSafeEntryName(std::string_view name, std::string_view top);
    // Whether `component` can name one file or folder inside another: not empty, not "."
    // or "..", no "/", "\\" or control characters.
    static bool isSafePathComponent(std::string_view component);

    // Unpacks the archive at `archive` into the existing folder `destination`. Entries are
    // written with their folders; an entry that would replace something already unpacked
    // is refused. false and `error` at the first problem (what was written so far stays).
    static bool unzipFileAtPath(const Path& archive, const Path& destination, std::string_view top,
                                const ZipLimits& limits, foundation::Error* error = nullptr);
};

}  // namespace kits
