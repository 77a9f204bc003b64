#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"

namespace foundation {

// File codes beyond the common ones of Error.h.
inline constexpr long kFileReadNoPermissionError = 257;
inline constexpr long kFileReadNoSuchFileError = 260;
inline constexpr long kFileWriteNoPermissionError = 513;
inline constexpr long kFileWriteOutOfSpaceError = 640;
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
// The user-info key naming the path an error is about.
inline constexpr const char* kFilePathErrorKey = "NSFilePath";

// Files and folders of the sandbox. Every operation is a static function, safe from any
// thread; failures come back as false / nullopt with a foundation::Error in the
// kCocoaErrorDomain (the POSIX cause under kUnderlyingErrorKey) when `error` is given.
class FileManager {
  public:
    using Path = std::filesystem::path;

    struct DirectoryEntry {
        std::string name;
        bool isDirectory = false;
    };
    struct FileAttributes {
        Path path;
        std::uint64_t size = 0;
        double modificationDate = 0;  // seconds since 1970
    };

    // Anything at `path` (a dangling link counts as nothing).
    static bool fileExistsAtPath(const Path& path);
    // As above, and whether it is a folder (links followed).
    static bool fileExistsAtPath(const Path& path, bool* isDirectory);

    // With intermediates, an existing folder is success; without, the parent must exist
    // and an existing item is kFileWriteFileExistsError.
    static bool createDirectoryAtPath(const Path& path, bool withIntermediateDirectories,
                                      Error* error = nullptr);
    // Creates `folder` and whichever of its parents are missing, each 0700 whatever the
    // umask, and narrows to 0700 the folders of the user's own from `ownFrom` down to
    // `folder` that an earlier run left wider (empty: only `folder` itself). True when
    // `folder` is then a real folder (not a link) of the user's, private to the user.
    static bool createPrivateFolders(const Path& folder, const Path& ownFrom = {});
    // Narrows an existing folder of the user's own (not a link) to 0700; nothing when
    // there is none.
    static void narrowOwnFolder(const Path& folder);
    // $XDG_RUNTIME_DIR when it names a folder of the user's own that only the user may enter;
    // empty otherwise (unset, relative, another user's or open to others).
    static Path privateRuntimeFolder();
    // The user's folder for what the running programs of this user share (hand-off sockets,
    // the sign-ins they wait on): "lirvane" in the private runtime folder, made 0700 when
    // missing, narrowed when the user's own is wider, empty when it is not a real folder of the
    // user's (a link); else the user's folder under /tmp (TemporaryRuntimeFolder: /tmp/lirvane-
    // <uid>, or a fresh one of the user's when another user took that name first).
    static Path userRuntimeFolder();
    // Removes a file or a whole folder (links are removed, not followed).
    static bool removeItemAtPath(const Path& path, Error* error = nullptr);
    // Fails with kFileWriteFileExistsError when `toPath` exists, kFileNoSuchFileError when
    // `path` does not; works across file systems.
    static bool moveItemAtPath(const Path& path, const Path& toPath, Error* error = nullptr);
    // Copies a file or a folder recursively; same errors as moveItemAtPath.
    static bool copyItemAtPath(const Path& path, const Path& toPath, Error* error = nullptr);

    // Flushes a folder's entries (a file renamed or made in it) to the device. Before the
    // program's first frame is drawn, the flush waits for it (once per folder, before any
    // request leaves): the files' own contents are flushed before they are renamed into place,
    // so what waits is only whether a rename of those ~50 ms survives a power cut, not whether
    // a file is whole.
    static bool syncFolder(const Path& folder);
    // How many folders' flushes wait for the first frame.
    static std::size_t folderSyncsWaitingForFirstFrame();

    // Writes the whole of `data`. Atomically: into a temporary file of the same folder,
    // flushed to the device, then renamed over `path`, so a reader sees the old or the new
    // contents, never a part. The folder must exist. A new file gets the permissions the
    // process's umask leaves of 0666; a replaced file keeps its own.
    static bool writeToFile(std::span<const std::uint8_t> data, const Path& path, bool atomically,
                            Error* error = nullptr);
    static bool writeToFile(std::string_view data, const Path& path, bool atomically,
                            Error* error = nullptr);
    // An atomic write that does not wait for the device: for a small document rewritten
    // after every change, where a crash of the process must leave the old or the new
    // version but a power cut may lose the latest one.
    static bool writeAtomicallyWithoutSync(std::span<const std::uint8_t> data, const Path& path,
                                           Error* error = nullptr);
    // An atomic write (as above) of a file only its owner may read and write: 0600
    // whatever the umask and whatever a replaced file had. For preferences, archives and
    // keys. `durable`: flushed to the device before it replaces the old file (otherwise a
    // crash of the process leaves the old or the new file, a power cut may lose the new).
    static bool writePrivateFile(std::span<const std::uint8_t> data, const Path& path, bool durable,
                                 Error* error = nullptr);
    static bool writePrivateFile(std::string_view data, const Path& path, bool durable,
                                 Error* error = nullptr);
    // Adds `data` at the end of a file, made (with its missing folders) when there is none:
    // for a log written a line at a time, one open and one write per line.
    static bool appendToFile(std::string_view data, const Path& path);
    // The whole contents of a regular file.
    static std::optional<std::vector<std::uint8_t>> contentsAtPath(const Path& path,
                                                                   Error* error = nullptr);
    // Reads the open descriptor `fd` until its end, a failure or `limit` bytes, whichever comes
    // first (an interrupted read is tried again): what was read. A caller that must tell a
    // longer file asks for one byte more than it takes.
    static std::string readAtMost(int fd, std::size_t limit);

    // The entries of one folder in file-system order, hidden ones included, "." and ".."
    // left out; links are reported as what they point to.
    static std::optional<std::vector<DirectoryEntry>> contentsOfDirectoryAtPath(
        const Path& path, Error* error = nullptr);
    // The sum of the sizes of every regular file below `path` (links not followed);
    // 0 for nothing there.
    static std::uint64_t folderSize(const Path& path);
    // Every regular file below `path` (recursive, links not followed) with its size and
    // modification date, in no particular order.
    static std::vector<FileAttributes> filesWithAttributesAtPath(const Path& path);

    // Bytes available to the application on the file system holding `path`.
    static std::optional<std::uint64_t> systemFreeSize(const Path& path);

    // Marks an item as not to be backed up. Nothing backs the sandbox up on this system,
    // so this only answers whether there is an item to mark.
    static bool setExcludedFromBackup(const Path& path, Error* error = nullptr);

    // The error for a failed file operation with POSIX error number `posixCode`.
    static Error errorForPosix(int posixCode, const Path& path, bool writing);
};

}  // namespace foundation
