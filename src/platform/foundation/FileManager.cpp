/*
 * Carries out file work through POSIX calls and std::filesystem, turning failures into an Error
 * through fail() and errorForPosix() where the caller can receive one. Whole-file writes go either
 * straight into the target or through writeAtomically(), which fills a temporary file, renames it
 * and, for durable writes, passes the folder to syncFolder(). That flush may be parked in a
 * process-wide set until the first frame is drawn. Moves across file systems fall back to copy and
 * remove, and the size and attribute listings share one recursive walk.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryRuntimeFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

namespace foundation {
namespace fs = std::filesystem;

namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null `error`
// just skips the report.
bool fail(Error* error, int posixCode, const fs::path& path, bool writing) {
    if (error)
        *error = FileManager::errorForPosix(posixCode, path, writing);
    return false;
}

bool fail(Error* error, const std::error_code& ec, const fs::path& path, bool writing) {
    // A clear error code still has to yield a failure: createDirectoryAtPath() gets here with one
    // when nothing exists afterwards, and EIO stands in.
    return fail(error, ec.value() ? ec.value() : EIO, path, writing);
}

// An lstat that says only whether something is there.
bool somethingAt(const fs::path& path) {
    struct stat info {};
    // lstat looks at a link itself, so a dangling link counts as present here, unlike in
    // fileExistsAtPath().
    return ::lstat(path.c_str(), &info) == 0;
}

// Removes `name` (relative to the folder `parentFd`, or a path) and, for a folder, all it
// holds; links are removed, not followed; what is already gone counts as removed. As
// std::filesystem::remove_all, except that a sub-folder is first simply removed, and opened
// and read only when that finds it not empty: a cache of hundreds of empty buckets goes with
// one call for each instead of an open, a read and a close. Stops at the first failure.
int removeTree(int parentFd, const char* name, bool folderLikely) {
    if (!folderLikely) {
        if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT)
            return 0;
        // EISDIR (Linux) and EPERM (POSIX) are the answers to unlinking a folder, so only these
        // two go on to the folder steps.
        if (errno != EISDIR && errno != EPERM)
            return errno;
    }
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return 0;
    // The hint said folder but the entry is a file or link by now, so it is unlinked as one.
    if (errno == ENOTDIR)
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT ? 0 : errno;
    // POSIX allows either code for a folder that still has entries; anything else is a real
    // failure.
    if (errno != ENOTEMPTY && errno != EEXIST)
        return errno;
    // O_NOFOLLOW makes the open fail if a link has taken the folder's place since the call above,
    // instead of emptying the folder it points to.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        // A successful fdopendir owns the descriptor and closedir closes it; after a failed one it
        // must be closed here, with errno saved first because close may change it.
        const int cause = errno;
        ::close(fd);
        return cause;
    }
    int cause = 0;
    while (cause == 0) {
        // readdir returns null both at the end and on failure. With errno cleared first, zero
        // afterwards means the end, and `cause` stays 0.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            cause = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // File systems that report DT_UNKNOWN pass false here, which costs a sub-folder one extra
        // unlinkat but gives the same result. Each level of nesting keeps one descriptor open.
        cause = removeTree(::dirfd(folder), entry->d_name, entry->d_type == DT_DIR);
    }
    ::closedir(folder);
    if (cause != 0)
        return cause;
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    // A write may take only part of the data: of 10000 bytes with 4096 accepted, the next round
    // offers the remaining 5904. On failure errno is left for the caller.
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// How the file written in place of another gets its permissions.
enum class Mode {
    // A new file: what the process's umask allows of 0666; a replaced file keeps its own.
    Usual,
    // 0600 whatever the umask and whatever the replaced file had.
    Private,
};

// Creates a new, empty file in `folder` named after `name` with a random ending; -1 (errno
// set) when none can be made. Created with 0666 so that the kernel applies the umask.
int createTemporary(const fs::path& folder, const std::string& name, std::string& created) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so concurrent writers need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = "." + name + ".";
        // The array's terminating NUL is not a letter, hence the minus one: 26 + 26 + 10 = 62
        // choices for each of the eight places.
        for (int i = 0; i < 8; ++i)
            candidate += kLetters[random() % (sizeof kLetters - 1)];
        created = (folder / candidate).native();
        // O_EXCL refuses a name that already exists, even as a link, so the file is certainly new.
        // Only that refusal leads to another attempt; other errors return at once.
        int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAtomically(std::span<const std::uint8_t> data, const fs::path& path, bool sync, Mode mode,
                     Error* error) {
    // The temporary file must share the target's folder, because rename cannot cross file systems.
    // A bare "notes.txt" has an empty parent, which stands for the current folder.
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::string temp;
    int fd = createTemporary(folder, path.filename().native(), temp);
    if (fd < 0)
        return fail(error, errno, path, true);
    struct stat old {};
    bool ok = true;
    if (mode == Mode::Private) {
        // Permissions are set before any data is written, so the contents never sit in a file with
        // wider ones.
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    } else if (::stat(path.c_str(), &old) == 0) {
        // The replaced file's permissions stay; a new one has what the umask gave it.
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // The data is flushed before the rename; the other way round, a power cut could leave the new
    // name on incomplete contents.
    ok = ok && writeAll(fd, data.data(), data.size()) && (!sync || ::fsync(fd) == 0);
    // Saved before close and unlink can overwrite it; it is read only if a step above failed.
    int cause = errno;
    // close can be the first to report a failed write, so it counts as a failure too, but it does
    // not replace an earlier cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    // Up to here the old file is untouched, so dropping the temporary one undoes the attempt.
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error, cause, path, true);
    }
    if (sync) {
        // The rename itself reaches the device with the folder.
        FileManager::syncFolder(folder);
    }
    return true;
}

bool writeInPlace(std::span<const std::uint8_t> data, const fs::path& path, Error* error) {
    // O_TRUNC discards the old contents before the first byte is written, so a later failure
    // leaves a partial file. An existing file keeps its permissions; 0666 applies to a new one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(error, errno, path, true);
    bool ok = writeAll(fd, data.data(), data.size());
    int cause = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    return ok || fail(error, cause, path, true);
}

// Seconds since 1970 of a stat time.
double secondsOf(const struct timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Calls `visit` with the path and lstat data of each regular file found. Links fail the S_ISREG
// test and the iterator does not descend into linked folders. A root that cannot be opened gives
// no visits, and a file that vanishes during the walk is passed over.
template <class Visit>
void forEachRegularFile(const fs::path& root, Visit visit) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            visit(it->path(), info);
        }
    }
}

}  // namespace

Error FileManager::errorForPosix(int posixCode, const Path& path, bool writing) {
    // The generic code stays for causes not listed below: EIO gives 512 when writing and 256 when
    // reading.
    long code = writing ? kFileWriteUnknownError : kFileReadUnknownError;
    switch (posixCode) {
        case ENOENT:
        case ENOTDIR:
            // The same missing path is reported as 4 for a write and 260 for a read.
            code = writing ? kFileNoSuchFileError : kFileReadNoSuchFileError;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            code = writing ? kFileWriteNoPermissionError : kFileReadNoPermissionError;
            break;
        case EEXIST:
            code = kFileWriteFileExistsError;
            break;
        case ENOSPC:
        case EDQUOT:
            code = kFileWriteOutOfSpaceError;
            break;
        default:
            break;
    }
    return Error(kCocoaErrorDomain, code,
                 Json{{kFilePathErrorKey, path.string()},
                      {kUnderlyingErrorKey, {{"domain", kPOSIXErrorDomain}, {"code", posixCode}}}});
}

bool FileManager::fileExistsAtPath(const Path& path) {
    return fileExistsAtPath(path, nullptr);
}

bool FileManager::fileExistsAtPath(const Path& path, bool* isDirectory) {
    struct stat info {};
    // stat follows links, so a link to a folder is reported as a folder and a dangling link as
    // nothing.
    if (::stat(path.c_str(), &info) != 0) {
        if (isDirectory)
            *isDirectory = false;
        return false;
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::createDirectoryAtPath(const Path& path, bool withIntermediateDirectories,
                                        Error* error) {
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), 0755) != 0)
            return fail(error, errno, path, true);
        return true;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    bool isDirectory = false;
    // What is on disk decides before `ec` does: a file in the folder's place is reported as
    // EEXIST, whatever create_directories said.
    bool exists = fileExistsAtPath(path, &isDirectory);
    if (exists && !isDirectory)
        return fail(error, EEXIST, path, true);
    if (ec || !exists)
        return fail(error, ec, path, true);
    return true;
}

void FileManager::narrowOwnFolder(const Path& folder) {
    struct stat info {};
    // lstat keeps a link from passing as the folder it points to. The mask includes the special
    // bits, so 02700 is also brought back to 0700.
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0700)
        ::chmod(folder.c_str(), 0700);
}

bool FileManager::createPrivateFolders(const Path& folder, const Path& ownFrom) {
    // Both paths are normalised because they are compared part by part below: "/a/./b/../c"
    // becomes "/a/c".
    const Path target = folder.lexically_normal();
    const Path own = (ownFrom.empty() ? folder : ownFrom).lexically_normal();
    Path built;
    for (const auto& part : target) {
        built /= part;
        // The root is neither created nor narrowed.
        if (part.empty() || built == built.root_path())
            continue;
        // mkdir's mode is narrowed by the umask, never widened; an odd umask (0200) could
        // leave the owner without a right it needs, so the mode is set exactly.
        if (::mkdir(built.c_str(), 0700) == 0)
            ::chmod(built.c_str(), 0700);
        // True once `own` is a leading part of `built`. With `own` /a/b and a target of /a/b/c,
        // the folder /a is left as it is, while /a/b and /a/b/c are narrowed.
        if (std::mismatch(own.begin(), own.end(), built.begin(), built.end()).first == own.end())
            narrowOwnFolder(built);
    }
    // Failures of the mkdir and chmod calls above are not looked at one by one; this look at the
    // finished folder decides the result.
    struct stat info {};
    return ::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

FileManager::Path FileManager::privateRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    struct stat info {};
    // One permission bit for group or others is enough to refuse the folder: 0750 & 077 is 050,
    // while 0700 & 077 is 0.
    if (::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return runtime;
}

FileManager::Path FileManager::userRuntimeFolder() {
    const Path runtime = privateRuntimeFolder();
    if (runtime.empty())
        return TemporaryRuntimeFolder::path();
    const Path folder = runtime / "lirvane";
    if (!createPrivateFolders(folder))
        return {};
    return folder;
}

bool FileManager::appendToFile(std::string_view data, const Path& path) {
    // O_APPEND places each write at the current end of the file, even when another writer has
    // extended it since the open.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0666);
    // Folders are created only after an open has failed for lack of them, so the usual call costs
    // a single open.
    if (fd < 0 && errno == ENOENT && path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), kFlags, 0666);
    }
    if (fd < 0)
        return false;
    bool complete = true;
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing also ends the loop, which would otherwise spin without
        // progress.
        if (written <= 0) {
            complete = false;
            break;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
    return complete;
}

namespace {

// Guards gWaitingFolders, the folders whose flush is put off. Being a set, it holds a folder once
// however many files were renamed in it.
std::mutex gWaitingMutex;
std::set<fs::path> gWaitingFolders;

bool flushFolder(const fs::path& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

}  // namespace

bool FileManager::syncFolder(const Path& folder) {
    // While the frame is held, true means the flush was recorded, not done; its later result is
    // not reported.
    if (FirstFrame::isHeld()) {
        bool first = false;
        {
            std::lock_guard lock(gWaitingMutex);
            // Only the call that finds the set empty registers the callback, which then serves
            // everything added later: folders A, B, A give one callback and two flushes.
            first = gWaitingFolders.empty();
            gWaitingFolders.insert(folder);
        }
        if (first) {
            FirstFrame::afterDrawn([] {
                std::set<fs::path> folders;
                {
                    std::lock_guard lock(gWaitingMutex);
                    // Swapping empties the set, so a later addition registers a callback again,
                    // and the slow flushes run without the lock.
                    folders.swap(gWaitingFolders);
                }
                for (const auto& waiting : folders)
                    flushFolder(waiting);
            });
        }
        return true;
    }
    return flushFolder(folder);
}

std::size_t FileManager::folderSyncsWaitingForFirstFrame() {
    std::lock_guard lock(gWaitingMutex);
    return gWaitingFolders.size();
}

bool FileManager::removeItemAtPath(const Path& path, Error* error) {
    // removeTree() counts a missing item as removed, so its absence has to be reported here.
    if (!somethingAt(path))
        return fail(error, ENOENT, path, true);
    if (const int cause = removeTree(AT_FDCWD, path.c_str(), false))
        return fail(error, cause, path, true);
    return true;
}

bool FileManager::moveItemAtPath(const Path& path, const Path& toPath, Error* error) {
    if (!somethingAt(path))
        return fail(error, ENOENT, path, true);
    // RENAME_NOREPLACE makes "destination exists" exact even against a racing writer.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    int cause = errno;
    // Plain rename would replace an existing file, so on this route the target is looked for
    // first.
    if (cause == EINVAL || cause == ENOSYS) {
        // A file system without no-replace renames.
        if (somethingAt(toPath))
            return fail(error, EEXIST, toPath, true);
        if (::rename(path.c_str(), toPath.c_str()) == 0)
            return true;
        cause = errno;
    }
    // rename cannot cross file systems. The source is removed only after the copy has succeeded.
    if (cause == EXDEV) {
        return copyItemAtPath(path, toPath, error) && removeItemAtPath(path, error);
    }
    // The error names the path it is about: the destination when that exists already, otherwise
    // the source.
    return fail(error, cause, cause == EEXIST ? toPath : path, true);
}

bool FileManager::copyItemAtPath(const Path& path, const Path& toPath, Error* error) {
    if (!somethingAt(path))
        return fail(error, ENOENT, path, true);
    if (somethingAt(toPath))
        return fail(error, EEXIST, toPath, true);
    std::error_code ec;
    // Links are copied as links; without copy_symlinks the items they point to would be copied.
    fs::copy(path, toPath, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec)
        return fail(error, ec, toPath, true);
    return true;
}

bool FileManager::writeToFile(std::span<const std::uint8_t> data, const Path& path, bool atomically,
                              Error* error) {
    return atomically ? writeAtomically(data, path, true, Mode::Usual, error)
                      : writeInPlace(data, path, error);
}

bool FileManager::writeToFile(std::string_view data, const Path& path, bool atomically,
                              Error* error) {
    return writeToFile(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                       path, atomically, error);
}

bool FileManager::writeAtomicallyWithoutSync(std::span<const std::uint8_t> data, const Path& path,
                                             Error* error) {
    return writeAtomically(data, path, false, Mode::Usual, error);
}

bool FileManager::writePrivateFile(std::span<const std::uint8_t> data, const Path& path,
                                   bool durable, Error* error) {
    return writeAtomically(data, path, durable, Mode::Private, error);
}

bool FileManager::writePrivateFile(std::string_view data, const Path& path, bool durable,
                                   Error* error) {
    return writePrivateFile(
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), path, durable,
        error);
}

std::string FileManager::readAtMost(int fd, std::size_t limit) {
    // The full `limit` is allocated up front and cut to what was read, so the limit also sets the
    // memory used.
    std::string text(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, text.data() + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

std::optional<std::vector<std::uint8_t>> FileManager::contentsAtPath(const Path& path,
                                                                     Error* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, path, false);
        return std::nullopt;
    }
    // Asking the open descriptor, not the path, ensures that the file checked is the one read.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int cause = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        fail(error, cause, path, false);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // The size is only a hint for the allocation. Reading goes on until read returns 0, so a file
    // that grows meanwhile or reports size 0 is still read to its end.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int cause = errno;
            ::close(fd);
            fail(error, cause, path, false);
            return std::nullopt;
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::vector<FileManager::DirectoryEntry>> FileManager::contentsOfDirectoryAtPath(
    const Path& path, Error* error) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        fail(error, ec, path, false);
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            fail(error, ec, path, false);
            return std::nullopt;
        }
        // A separate code, so an entry whose kind cannot be found, such as a dangling link, is
        // listed as no folder and does not end the listing.
        std::error_code kindError;
        entries.push_back({it->path().filename().string(), it->is_directory(kindError)});
    }
    return entries;
}

std::uint64_t FileManager::folderSize(const Path& path) {
    std::uint64_t total = 0;
    forEachRegularFile(path, [&](const Path&, const struct stat& info) {
        // This adds file lengths, not disk blocks, and a file with two hard links below `path`
        // counts twice.
        total += static_cast<std::uint64_t>(info.st_size);
    });
    return total;
}

std::vector<FileManager::FileAttributes> FileManager::filesWithAttributesAtPath(const Path& path) {
    std::vector<FileAttributes> files;
    forEachRegularFile(path, [&](const Path& file, const struct stat& info) {
        files.push_back({file, static_cast<std::uint64_t>(info.st_size), secondsOf(info.st_mtim)});
    });
    return files;
}

std::optional<std::uint64_t> FileManager::systemFreeSize(const Path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for the superuser and is counted in units of f_frsize:
    // 1000 blocks of 4096 give 4096000 bytes. Both are widened before multiplying so that the
    // product is computed in 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

bool FileManager::setExcludedFromBackup(const Path& path, Error* error) {
    if (!somethingAt(path))
        return fail(error, ENOENT, path, true);
    return true;
}

}  // namespace foundation
