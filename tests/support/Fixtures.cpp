#include "support/Fixtures.h"

namespace testsupport {

std::filesystem::path fixturePath(const std::filesystem::path& relative) {
    return std::filesystem::path(LIRVANE_FIXTURE_DIR) / relative;
}

}  // namespace testsupport
