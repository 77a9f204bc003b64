#pragma once

#include <filesystem>

namespace testsupport {

// A file or folder under tests/fixtures of the checkout.
std::filesystem::path fixturePath(const std::filesystem::path& relative);

}  // namespace testsupport
