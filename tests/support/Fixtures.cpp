#include "support/Fixtures.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::filesystem::path fixturePath(const std::filesystem::path& relative) {
    return std::filesystem::path(LIRVANE_FIXTURE_DIR) / relative;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
