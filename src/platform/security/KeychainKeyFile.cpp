#include "platform/security/KeychainKeyFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/foundation/FileManager.h"
#include "platform/security/KeychainFiles.h"
#include "platform/security/KeychainItem.h"
#include "platform/security/SecureMemory.h"

namespace security {

std::filesystem::path KeychainKeyFile::path(const std::filesystem::path& directory) {
    return directory / "keychain.key";
}

KeychainKeySource::Status KeychainKeyFile::load(const std::filesystem::path& directory,
                                                KeychainKey& key) {
    Bytes bytes;
    Status status = Status::Unavailable;
    switch (KeychainFiles::read(path(directory), key.size(), bytes)) {
        case KeychainFiles::ReadResult::Absent:
            status = Status::Absent;
            break;
        case KeychainFiles::ReadResult::Failed:
            status = Status::Unavailable;
            break;
        case KeychainFiles::ReadResult::TooLarge:
            status = Status::Damaged;
            break;
        case KeychainFiles::ReadResult::Ok:
            status = bytes.size() == key.size() ? Status::Found : Status::Damaged;
            if (status == Status::Found)
                std::copy(bytes.begin(), bytes.end(), key.begin());
            break;
    }
    SecureMemory::wipe(bytes);
    return status;
}

long KeychainKeyFile::save(const std::filesystem::path& directory, const KeychainKey& key) {
    return foundation::FileManager::writePrivateFile(std::span(key.data(), key.size()),
                                                     path(directory), true)
               ? errSecSuccess
               : errSecIO;
}

long KeychainKeyFile::remove(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::remove(path(directory), ec);
    return ec ? errSecIO : errSecSuccess;
}

long KeychainKeyFile::setAside(const std::filesystem::path& directory, const std::string& suffix) {
    return KeychainFiles::setAside(path(directory), suffix).empty() ? errSecIO : errSecSuccess;
}

std::string KeychainKeyFile::description(const std::filesystem::path& directory) const {
    return "the key file " + path(directory).string() + " (readable by this user only)";
}

}  // namespace security
