/*
 * Unpacks an archive entry by entry through minizip while treating its names, sizes and counts as
 * mere claims. For each entry the name, link, encryption and size checks run before anything
 * touches the disk; then parent folders are made, the file is created, and the inflated bytes are
 * counted and written piece by piece. The first problem ends the call through fail, which fills in
 * the caller's error and returns false. Two owning pointers close the archive and the current
 * output file on every return path.
 */
#include "platform/kits/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/Config.h"
#include "platform/kits/MinizipLibrary.h"

namespace kits {

namespace {

constexpr std::uint32_t kUnixHost = 3;
constexpr std::uint32_t kEncryptedFlag = 1;

// The entry name is appended only when there is one: "Refused link" with entry "top/a" reads
// "Refused link: top/a".
foundation::Error zipError(long code, std::string_view what, std::string_view entry = {}) {
    std::string text(what);
    if (!entry.empty())
        text += ": " + std::string(entry);
    return foundation::Error(kZipArchiveErrorDomain, code,
                             {{foundation::kLocalizedDescriptionKey, text}});
}

// Returns false in every case so that callers can report and leave in one statement; a null error
// just drops the details.
bool fail(foundation::Error* error, long code, std::string_view what, std::string_view entry = {}) {
    if (error)
        *error = zipError(code, what, entry);
    return false;
}

// Carries the library pointer because the close function is reached through it; the library object
// must outlive the archive handle.
struct UnzCloser {
    const MinizipLibrary* minizip;
    void operator()(void* file) const { minizip->Close(file); }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The high byte of version names the system that made the entry, and only Unix entries keep a file
// mode in the upper 16 bits of external_fa. For example 0xA1FF0000 gives mode 0xA1FF, whose type
// bits 0xA000 are S_IFLNK.
bool isLink(const unz_file_info64& info) {
    if ((info.version >> 8) != kUnixHost)
        return false;
    const auto mode = static_cast<std::uint32_t>(info.external_fa >> 16);
    return (mode & S_IFMT) == S_IFLNK;
}

// Creates each missing folder of `relative` below `root`; every component was checked.
bool makeFolders(const std::filesystem::path& root, const std::filesystem::path& relative) {
    std::filesystem::path path = root;
    for (const auto& component : relative) {
        path /= component;
        if (::mkdir(path.c_str(), 0755) == 0)
            continue;
        struct stat status {};
        // An existing component is accepted only when it is a real folder. lstat does not follow
        // links, so a link to a folder fails here instead of leading the writes elsewhere. errno
        // is tested first because lstat may change it.
        if (errno != EEXIST || ::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return false;
    }
    return true;
}

}  // namespace

ZipLimits ZipLimits::fromSettings() {
    ZipLimits limits;
    auto& config = foundation::Config::shared();
    // Settings arrive as doubles, and converting one outside the 64-bit range is undefined, so
    // negative values, NaN and anything from 1.8e19 up give the fallback. Zero is accepted as a
    // real limit, and 2.9 becomes 2.
    auto read = [&](const char* key, std::uint64_t fallback) {
        const double value = config.number(key, static_cast<double>(fallback));
        return value >= 0 && value < 1.8e19 ? static_cast<std::uint64_t>(value) : fallback;
    };
    limits.maximumEntries = read("zip.maximumEntries", limits.maximumEntries);
    limits.maximumEntryBytes = read("zip.maximumEntryBytes", limits.maximumEntryBytes);
    limits.maximumArchiveBytes = read("zip.maximumArchiveBytes", limits.maximumArchiveBytes);
    return limits;
}

bool ZipArchive::isSafePathComponent(std::string_view component) {
    if (component.empty() || component == "." || component == "..")
        return false;
    for (char c : component) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the
        // control-character test; the cast lets such names through.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool ZipArchive::isSafeEntryName(std::string_view name, std::string_view top) {
    if (!isSafePathComponent(top))
        return false;
    // The slash must follow the top name directly: with top "pack", "pack/a" passes, while
    // "package/a" and a bare "pack" do not.
    if (name.size() <= top.size() || name.compare(0, top.size(), top) != 0 ||
        name[top.size()] != '/') {
        return false;
    }
    std::string_view rest = name.substr(top.size() + 1);
    if (rest.empty())
        return true;  // the top folder itself
    // Just one trailing slash is taken as the folder mark, so "top//" leaves nothing and is
    // refused.
    if (rest.back() == '/')
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    // Checks one component per pass. In "a//b" the second component is empty and fails; "a//" has
    // already lost one slash, so after "a" nothing remains and the inner test refuses it.
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (!isSafePathComponent(component))
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
        if (rest.empty())
            return false;
    }
    return true;
}

bool ZipArchive::unzipFileAtPath(const Path& archive, const Path& destination, std::string_view top,
                                 const ZipLimits& limits, foundation::Error* error) {
    std::string missing;
    const MinizipLibrary* minizip = MinizipLibrary::get(&missing);
    if (!minizip)
        return fail(error, kZipArchiveCannotOpen, missing);
    std::unique_ptr<void, UnzCloser> zip(minizip->Open64(archive.c_str()), UnzCloser{minizip});
    if (!zip)
        return fail(error, kZipArchiveCannotOpen, "The file is not a zip archive");
    unz_global_info64 global{};
    if (minizip->GetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        return fail(error, kZipArchiveCannotOpen, "The archive's directory cannot be read");
    // Turns away an archive by its stated count before any work; the loop counts again, since the
    // stated number need not match the entries found.
    if (global.number_entry > limits.maximumEntries)
        return fail(error, kZipArchiveTooLarge, "The archive holds too many entries");

    // A zip name length is a 16-bit field, so the longest name of 65535 bytes fits with its
    // terminator.
    std::vector<char> name(65536 + 1);
    std::vector<char> buffer(64 * 1024);
    std::uint64_t archiveBytes = 0;
    std::uint64_t entries = 0;
    int status = minizip->GoToFirstFile(zip.get());
    while (status == UNZ_OK) {
        if (++entries > limits.maximumEntries)
            return fail(error, kZipArchiveTooLarge, "The archive holds too many entries");
        unz_file_info64 info{};
        if (minizip->GetCurrentFileInfo64(zip.get(), &info, name.data(), name.size() - 1, nullptr,
                                          0, nullptr, 0) != UNZ_OK) {
            return fail(error, kZipArchiveCannotOpen, "An entry cannot be read");
        }
        name[std::min<std::size_t>(info.size_filename, name.size() - 1)] = '\0';
        const std::string entry(name.data());
        // The string stops at the first NUL, so a name with one inside comes out shorter than
        // size_filename and is refused; otherwise the checked name would differ from the stored
        // one.
        if (entry.size() != info.size_filename || !isSafeEntryName(entry, top))
            return fail(error, kZipArchiveRefusedEntry, "Refused entry name", entry);
        if (isLink(info))
            return fail(error, kZipArchiveRefusedEntry, "Refused link", entry);
        if (info.flag & kEncryptedFlag)
            return fail(error, kZipArchiveRefusedEntry, "Refused encrypted entry", entry);
        // Refuses early on the claimed size; a false claim is still caught by the byte counts
        // below.
        if (info.uncompressed_size > limits.maximumEntryBytes)
            return fail(error, kZipArchiveTooLarge, "The entry is too large", entry);

        const bool folder = entry.back() == '/';
        // Without the trailing slash the path has no empty last component for makeFolders to walk
        // into.
        const std::filesystem::path relative(folder ? entry.substr(0, entry.size() - 1) : entry);
        if (folder) {
            if (!makeFolders(destination, relative))
                return fail(error, kZipArchiveWriteFailed, "A folder cannot be made", entry);
            status = minizip->GoToNextFile(zip.get());
            continue;
        }
        // An archive need not list a folder before the files in it, so the parents are made here
        // as well.
        if (!makeFolders(destination, relative.parent_path()))
            return fail(error, kZipArchiveWriteFailed, "A folder cannot be made", entry);

        if (minizip->OpenCurrentFile(zip.get()) != UNZ_OK)
            return fail(error, kZipArchiveDamagedEntry, "The entry cannot be opened", entry);
        const std::filesystem::path target = destination / relative;
        // A new file only: never through a link, never over an entry written before.
        const int fd =
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Once fdopen succeeds the stream owns the descriptor. If it fails, the descriptor is
        // still open and has to be closed by hand below.
        std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
        if (!file) {
            if (fd >= 0)
                ::close(fd);
            minizip->CloseCurrentFile(zip.get());
            return fail(error, kZipArchiveWriteFailed, "The entry cannot be written", entry);
        }
        std::uint64_t entryBytes = 0;
        for (;;) {
            const int read = minizip->ReadCurrentFile(zip.get(), buffer.data(),
                                                      static_cast<unsigned>(buffer.size()));
            if (read == 0)
                break;
            if (read < 0) {
                minizip->CloseCurrentFile(zip.get());
                return fail(error, kZipArchiveDamagedEntry, "The entry does not inflate", entry);
            }
            // Both totals grow before the write, so the piece that crosses a limit never reaches
            // the disk; landing exactly on a limit is allowed. The archive total runs on across
            // entries.
            entryBytes += static_cast<std::uint64_t>(read);
            archiveBytes += static_cast<std::uint64_t>(read);
            if (entryBytes > limits.maximumEntryBytes ||
                archiveBytes > limits.maximumArchiveBytes) {
                minizip->CloseCurrentFile(zip.get());
                return fail(error, kZipArchiveTooLarge, "The archive unpacks to too many bytes",
                            entry);
            }
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), file.get()) !=
                static_cast<std::size_t>(read)) {
                minizip->CloseCurrentFile(zip.get());
                return fail(error, kZipArchiveWriteFailed, "The entry cannot be written", entry);
            }
        }
        // Reports a CRC mismatch once the whole entry has been read.
        if (minizip->CloseCurrentFile(zip.get()) != UNZ_OK)
            return fail(error, kZipArchiveDamagedEntry, "The entry fails its check", entry);
        // release comes first so that the deleter does not close the stream a second time. The
        // result matters because fclose flushes buffered bytes, and a full disk may show only
        // then.
        if (std::fclose(file.release()) != 0)
            return fail(error, kZipArchiveWriteFailed, "The entry cannot be written", entry);
        status = minizip->GoToNextFile(zip.get());
    }
    // The loop also stops on a read error in the directory, so only the end-of-list status counts
    // as success.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, kZipArchiveCannotOpen, "The archive's directory is damaged");
    return true;
}

}  // namespace kits
