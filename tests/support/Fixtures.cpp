/*
 * Locates test fixtures below the folder compiled in as LIRVANE_FIXTURE_DIR, reads files whole and
 * decodes hexadecimal text. The functions share no state.
 */
#include "support/Fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/foundation/Hex.h"

namespace testsupport {

std::filesystem::path fixturePath(const std::filesystem::path& relative) {
    // An absolute `relative` would replace the fixture folder instead of being appended to it.
    return std::filesystem::path(LIRVANE_FIXTURE_DIR) / relative;
}

std::vector<std::filesystem::path> fixtureFiles(const std::filesystem::path& relative) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fixturePath(relative))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // A directory iterator gives its entries in no set order; sorting makes every run go through
    // them alike.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> bytesFromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    // A last digit without a partner is dropped: "abf" gives the single byte 10 * 16 + 11 = 171.
    // Empty text gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(std::uint8_t(foundation::hex::digitValue(hex[i]) * 16 +
                                   foundation::hex::digitValue(hex[i + 1])));
    }
    return out;
}

}  // namespace testsupport
