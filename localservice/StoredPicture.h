#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace localservice {

struct UploadedFile;
class WaitingTotal;

// Pictures members send (posted photos, profile icons): checked to be a whole JPEG within
// the size limits before anything is stored, then written under a name of the service's
// own making. Served back only by such names.
class StoredPicture {
  public:
    struct Limits {
        std::size_t maximumBytes = 10 * 1024 * 1024;
        int maximumSide = 4096;
        // What an upload that must wait for the decode budget counts against while it waits;
        // past it the upload is refused as busy at once (none: it waits however many wait).
        WaitingTotal* waiting = nullptr;
    };
    // What a waiting upload counts: its bytes twice (the request's body and the part taken
    // out of it), and at least this much, for the worker it holds while it waits.
    static constexpr std::size_t kLeastWaitingCharge = 1024 * 1024;

    // The stored file's name; the service's photo error for anything else.
    static std::string store(const UploadedFile& file, const std::filesystem::path& directory,
                             const std::string& prefix, const Limits& limits);
    // True for a name the service could have made ("<letters, digits, '-'>.jpg").
    static bool isStoredName(const std::string& name);
    // The stored file's bytes, if the name is one and the file exists.
    static std::optional<std::string> read(const std::filesystem::path& directory,
                                           const std::string& name);
};

}  // namespace localservice
