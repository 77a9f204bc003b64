/*
 * Finds resource files under a root folder and answers questions from the Info.json read there.
 * The root and the parsed dictionary change together: the constructor and setResourcePath both set
 * root_ and then call loadInfo, and the lookups read only the result.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace foundation {

Bundle::Bundle() {
    // A variable that is set but empty counts as unset.
    const char* env = std::getenv("LIRVANE_RESOURCES");
#ifdef LIRVANE_RESOURCE_DIR
    root_ = env && *env ? Path(env) : Path(LIRVANE_RESOURCE_DIR);
#else
    root_ = env && *env ? Path(env) : Path("resources");
#endif
    loadInfo();
}

Bundle& Bundle::main() {
    // Never deleted, so the bundle can still be used while other static objects are being
    // destroyed at exit.
    static Bundle* bundle = new Bundle();
    return *bundle;
}

void Bundle::setResourcePath(const Path& root) {
    root_ = root;
    loadInfo();
}

void Bundle::loadInfo() {
    // Cleared first, so a missing or malformed file leaves an empty dictionary and not the values
    // of the previous folder.
    info_ = Json::object();
    std::ifstream in(root_ / "Info.json");
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    if (auto parsed = json::parse(text.str()); parsed && parsed->is_object())
        info_ = *parsed;
}

std::optional<Bundle::Path> Bundle::pathForResource(const std::string& name,
                                                    const std::string& type,
                                                    const std::string& subdirectory) const {
    if (name.empty())
        return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    // Resource names never leave the resource folder.
    if (file.find("..") != std::string::npos || file.front() == '/')
        return std::nullopt;
    // Joining an absolute path would discard root_, which is why a leading slash is refused above.
    Path path = subdirectory.empty() ? root_ / file : root_ / subdirectory / file;
    std::error_code ec;
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    if (!std::filesystem::exists(path, ec))
        return std::nullopt;
    return path;
}

Json Bundle::infoValue(const std::string& key) const {
    const Json* value = json::get(info_, key);
    return value ? *value : Json();
}

std::string Bundle::infoString(const std::string& key) const {
    return json::string(info_, key);
}

std::vector<Bundle::Path> Bundle::iconFiles() const {
    std::vector<Path> files;
    const Json* names = json::get(info_, "CFBundleIconFiles");
    if (!json::isArray(names))
        return files;
    for (const Json& name : *names) {
        const auto text = json::stringFromValue(name);
        if (!text)
            continue;
        if (auto path = pathForResource(*text, "png", "images"))
            files.push_back(*path);
    }
    return files;
}

}  // namespace foundation
