#include "platform/security/KeychainFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/FileManager.h"

namespace security::KeychainFiles {
namespace {

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

}  // namespace

ReadResult read(const std::filesystem::path& path, std::size_t limit, Bytes& out) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0)
        return errno == ENOENT ? ReadResult::Absent : ReadResult::Failed;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return ReadResult::Failed;
    if (std::size_t(info.st_size) > limit)
        return ReadResult::TooLarge;
    out.assign(std::size_t(info.st_size), 0);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(file.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error, or a file that shrank while it was read.
        if (n <= 0)
            return ReadResult::Failed;
        done += std::size_t(n);
    }
    return ReadResult::Ok;
}

std::string setAside(const std::filesystem::path& path, const std::string& suffix) {
    auto attempt = [&](const std::string& candidate) {
        std::string target = path.string() + candidate;
        return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    };
    if (!suffix.empty())
        return attempt(suffix) ? suffix : std::string();
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        if (attempt(candidate))
            return candidate;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool preparePrivateFolder(const std::filesystem::path& directory) {
    // The folders above it too: another user who may write in a parent could move the
    // keychain's folder away.
    foundation::FileManager::createPrivateFolders(directory);
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(directory.c_str(), 0700) != 0)
        return false;
    return true;
}

}  // namespace security::KeychainFiles
