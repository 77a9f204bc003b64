#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace foundation {

// The application's resources: the `resources/` folder of the project (or
// $LIRVANE_RESOURCES), with the information dictionary in resources/Info.json.
class Bundle {
  public:
    using Path = std::filesystem::path;

    static Bundle& main();

    const Path& resourcePath() const { return root_; }
    // "name.type" in the resources (or in `subdirectory`); nullopt when absent.
    std::optional<Path> pathForResource(const std::string& name, const std::string& type,
                                        const std::string& subdirectory = {}) const;
    // A value of the information dictionary; null when absent.
    Json infoValue(const std::string& key) const;
    std::string infoString(const std::string& key) const;

    std::string bundleVersion() const { return infoString("CFBundleVersion"); }
    std::string shortVersion() const { return infoString("CFBundleShortVersionString"); }
    std::string bundleIdentifier() const { return infoString("CFBundleIdentifier"); }
    std::string executableName() const { return infoString("CFBundleExecutable"); }
    // The application's icon files: the pictures its information dictionary names
    // (CFBundleIconFiles), one per size, as PNG files among the images; those missing are left
    // out.
    std::vector<Path> iconFiles() const;

    // Points the bundle at another folder (tests).
    void setResourcePath(const Path& root);

  private:
    Bundle();
    void loadInfo();
    Path root_;
    Json info_ = Json::object();
};

}  // namespace foundation
