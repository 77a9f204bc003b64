#pragma once

#include <string>
#include <vector>

namespace localservice {

// A zip archive written in memory: each entry stored as it is (no compression; the
// pictures inside are PNG already), with its CRC-32, then the central directory.
class ZipWriter {
  public:
    void add(const std::string& path, const std::string& content);
    // The whole archive.
    std::string finish() const;

  private:
    struct Entry {
        std::string path;
        std::size_t size = 0;
        unsigned long crc = 0;
        std::size_t offset = 0;
    };
    std::vector<Entry> entries_;
    std::string data_;
};

}  // namespace localservice
