#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A file or folder under tests/fixtures of the checkout.
std::filesystem::path fixturePath(const std::filesystem::path& relative);
// The regular files of a folder under tests/fixtures (a fuzz corpus), sorted by name.
std::vector<std::filesystem::path> fixtureFiles(const std::filesystem::path& relative);
// The whole contents of a file, as bytes or as text; empty when it cannot be read.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);
std::string readFile(const std::filesystem::path& path);
// The bytes that hexadecimal text (two digits a byte, either case) stands for, as test vectors
// are written.
std::vector<std::uint8_t> bytesFromHex(std::string_view hex);

}  // namespace testsupport
