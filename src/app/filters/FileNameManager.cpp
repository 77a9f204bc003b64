/*
 * Works out where filter packages and other files lie and wraps the file operations on those
 * paths. The shared instance holds a path prefix and suffix taken from the stored resolution and
 * aspect settings, and getFilterFullPath joins them around a folder name. Both are read at
 * construction, so updateResAsp has to run again after either setting changes.
 */
#include "app/filters/FileNameManager.h"

#include "app/support/UserDefaultManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"

using foundation::FileManager;

FileNameManager& FileNameManager::sharedManager() {
    return foundation::Shared<FileNameManager>::instance();
}

FileNameManager::FileNameManager() {
    initManager();
}

void FileNameManager::initManager() {
    updateResAsp();
}

void FileNameManager::updateResAsp() {
    auto& defaults = UserDefaultManager::sharedManager();
    pathPrefix_ = defaults.getBoolValueForKey("cameraSetting_HighResolution")
                      ? highResolutionDirectory()
                      : lowResolutionDirectory();
    // The trailing slash lets a file name be appended directly to the finished path.
    pathSuffix_ = defaults.getBoolValueForKey("cameraSetting_Aspect") ? "34/" : "11/";
}

FileNameManager::Path FileNameManager::lowResolutionDirectory() {
    return foundation::Sandbox::caches() / "filters" / "low";
}

FileNameManager::Path FileNameManager::highResolutionDirectory() {
    return foundation::Sandbox::caches() / "filters" / "high";
}

// Prefers the set resolution and falls back to the other when only that one has the folder. With
// low and 11/ set and N present only in high, the path ends in filters/high/N/11/. If neither has
// it, the preferred path comes back, so a result does not prove that the package exists.
std::string FileNameManager::getFilterFullPath(const std::string& directoryName) const {
    Path folder = pathPrefix_;
    if (!FileManager::fileExistsAtPath(folder / directoryName)) {
        const Path other = folder == lowResolutionDirectory() ? highResolutionDirectory()
                                                              : lowResolutionDirectory();
        // An empty name would make this path the resolution folder itself, whose existence says
        // nothing about a package.
        if (!directoryName.empty() && FileManager::fileExistsAtPath(other / directoryName))
            folder = other;
    }
    return folder.string() + "/" + directoryName + "/" + pathSuffix_;
}

FileNameManager::Path FileNameManager::getDocumentDirectory(const std::string& name) {
    return foundation::Sandbox::documents() / name;
}

FileNameManager::Path FileNameManager::getCachesDirectory(const std::string& name) {
    return foundation::Sandbox::caches() / name;
}

FileNameManager::Path FileNameManager::getTempDirectory(const std::string& name) {
    return foundation::Sandbox::tmp() / name;
}

void FileNameManager::makeDirectory(const Path& path) {
    if (!FileManager::fileExistsAtPath(path))
        FileManager::createDirectoryAtPath(path, false);
}

void FileNameManager::makeCachesDirectory(const std::string& name) {
    makeDirectory(getCachesDirectory(name));
}

void FileNameManager::makeDocumentDirectory(const std::string& name) {
    makeDirectory(getDocumentDirectory(name));
}

void FileNameManager::makeTempDirectory(const std::string& name) {
    makeDirectory(getTempDirectory(name));
}

void FileNameManager::deleteFileDirectory(const Path& path) {
    FileManager::removeItemAtPath(path);
}

void FileNameManager::moveFileDirectory(const Path& path, const Path& toPath) {
    FileManager::moveItemAtPath(path, toPath);
}

std::string FileNameManager::getThumbnailFileNameAtNormalFileName(const std::string& name) {
    // Turns look.png into look_thumb.png; a name without .png comes back unchanged.
    return foundation::text::replacingAll(name, ".png", "_thumb.png");
}
