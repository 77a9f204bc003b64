#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Builds zip archives for tests, hostile ones included: links, encrypted entries, any
// entry name. finish() gives the archive's bytes.
class ZipWriter {
  public:
    struct Options {
        bool stored = false;     // no compression
        bool link = false;       // a Unix symbolic link whose target is the content
        bool encrypted = false;  // traditional PKWARE encryption
    };

    void addFile(std::string name, std::string content);
    void addFile(std::string name, std::string content, Options options);
    // A folder entry; "/" is appended when missing.
    void addFolder(std::string name);
    std::string finish() const;

  private:
    struct Entry {
        std::string name;
        std::string content;
        Options options;
        bool folder = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace testsupport
