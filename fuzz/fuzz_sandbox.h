#pragma once

// The fuzz programs write settings, records and the account: all of it goes to a
// throw-away folder, never to the user's own.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline void useThrowAwayDevice() {
    std::string root = (std::filesystem::temp_directory_path() / "lirvane-fuzz-XXXXXX").string();
    if (mkdtemp(root.data())) {
        setenv("LIRVANE_HOME", (root + "/home").c_str(), 1);
        setenv("LIRVANE_KEYCHAIN_DIR", (root + "/keychain").c_str(), 1);
    }
}

}  // namespace fuzzsupport
