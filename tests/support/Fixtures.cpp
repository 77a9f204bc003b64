#include "support/Fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testsupport {

std::filesystem::path fixturePath(const std::filesystem::path& relative) {
    return std::filesystem::path(LIRVANE_FIXTURE_DIR) / relative;
}

std::vector<std::filesystem::path> fixtureFiles(const std::filesystem::path& relative) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fixturePath(relative))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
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

}  // namespace testsupport
