#include "support/ZipWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include "support/TestFixture.h"

namespace testsupport {

void ZipWriter::addFile(std::string name, std::string content) {
    addFile(std::move(name), std::move(content), Options{});
}

void ZipWriter::addFile(std::string name, std::string content, Options options) {
    entries_.push_back({std::move(name), std::move(content), options, false});
}

void ZipWriter::addFolder(std::string name) {
    if (name.empty() || name.back() != '/')
        name += '/';
    entries_.push_back({std::move(name), {}, Options{.stored = true}, true});
}

std::string ZipWriter::finish() const {
    const auto folder = makeTemporaryFolder("lirvane-zip");
    const auto path = folder / "archive.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("zipOpen64 failed");
    for (const auto& entry : entries_) {
        zip_fileinfo info{};
        const unsigned long unixHost = 3ul << 8 | 20;
        unsigned long mode = entry.folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        if (entry.options.link)
            mode = S_IFLNK | 0777;
        info.external_fa = mode << 16;
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                        static_cast<uInt>(entry.content.size()));
        const int method = entry.options.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip4_64(
                zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                entry.options.encrypted ? "secret" : nullptr, crc, unixHost, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.content.data(),
                                static_cast<unsigned>(entry.content.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("writing a zip entry failed");
        }
    }
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return bytes;
}

}  // namespace testsupport
