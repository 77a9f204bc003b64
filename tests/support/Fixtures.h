#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A file or folder under tests/fixtures of the checkout.
std::filesystem::path fixturePath(const std::filesystem::path& relative);

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace testsupport
