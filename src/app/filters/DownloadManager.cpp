/*
 * Brings filter packages from the network to disk and takes them away again. startDownload streams
 * the archive to a temporary file, hands it to installPackage on a background queue and returns to
 * the main queue to save the list and report. installPackage unpacks and makes thumbnails in a
 * staging folder, and only then lets swapInFolder touch the installed one. Installing and deleting
 * both empty the shared overlay texture cache, which may hold pictures of the folder that went.
 * The catalogue request stands apart and only passes its JSON on.
 */
#include "app/filters/DownloadManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/service/APIManager.h"
#include "app/support/NSFileManager+ignoreBackup.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Screen.h"

using foundation::FileManager;
namespace json = foundation::json;

namespace {

constexpr double kPackageTimeout = 40;
constexpr double kThumbWidth = 45;
constexpr double kThumbHeightSquare = 45;
constexpr double kThumbHeightTall = 60;

foundation::Error installError(const char* reason) {
    return foundation::Error("Lirvane", 400, {{foundation::kLocalizedDescriptionKey, reason}});
}

// Fills in the error if the caller wants one and returns false, so a failed check can report and
// leave in one statement.
bool failInstall(foundation::Error* error, const char* reason) {
    if (error)
        *error = installError(reason);
    return false;
}

void markExcludedFromBackup(const std::filesystem::path& path) {
    if (FileManager::fileExistsAtPath(path))
        ignoreBackup::addSkipBackupAttributeToItemAtURL(foundation::URL::fileURL(path.string()));
}

// A plain file at the path gives false, just as a missing path does.
bool isFolder(const std::filesystem::path& path) {
    bool folder = false;
    return FileManager::fileExistsAtPath(path, &folder) && folder;
}

// Whether the stored resolution entry asks for pictures off the standard sizes.
bool isOffStandard(const Json& entry) {
    const std::string name = json::string(entry, "name");
    const double width = json::number(entry, "width");
    const double height = json::number(entry, "height");
    // An entry named aspect11 is standard at 640 × 640, any other name at 720 × 960. So aspect11
    // at 720 × 720 is off standard, and so is another name at 640 × 640.
    if (name == "aspect11")
        return !(width == 640 && height == 640);
    return !(width == 720 && height == 960);
}

// Swaps `incoming` in as `target`, keeping the previous folder until the new one is there.
bool swapInFolder(const std::filesystem::path& incoming, const std::filesystem::path& target) {
    // The old folder is parked beside the target under a dot name. The UUID keeps it from meeting
    // a folder left by an earlier swap.
    const auto replaced = target.parent_path() / (".replaced-" + target.filename().string() + "-" +
                                                  foundation::uuidString());
    const bool hadPrevious = FileManager::fileExistsAtPath(target);
    if (hadPrevious && !FileManager::moveItemAtPath(target, replaced))
        return false;
    if (!FileManager::moveItemAtPath(incoming, target)) {
        // The new folder did not go in, so the parked one is moved back under its old name.
        if (hadPrevious)
            FileManager::moveItemAtPath(replaced, target);
        return false;
    }
    if (hadPrevious)
        FileManager::removeItemAtPath(replaced);
    return true;
}

}  // namespace

DownloadManager::DownloadManager(std::shared_ptr<Library> library) : library_(std::move(library)) {}

void DownloadManager::startDownload(const std::shared_ptr<LirvaneFilter>& filter, Progress,
                                    Completion withCompletion) {
    // Wraps the completion so that the paths below can call it without testing for an empty
    // function.
    auto complete = [withCompletion](bool success) {
        if (withCompletion)
            withCompletion(success, std::nullopt);
    };
    // This test has to come first: the folder name and the URL are dereferenced below without
    // another check.
    if (!filter || !FiltersManager::hasValidPackage(*filter)) {
        // Posted to the main queue instead of called here, so a refusal reaches the caller the
        // same way as the result of an install.
        foundation::dispatch::main([complete] { complete(false); });
        return;
    }
    // Name and digest are copied now because the blocks run later; a change to the filter in the
    // meantime does not alter what this download is checked against.
    const std::string name = *filter->directoryName();
    const std::optional<std::string> md5 = filter->fileMd5();
    const auto folder = FileNameManager::getTempDirectory("filters");
    FileNameManager::makeDirectory(folder);
    const auto archive = folder / name;

    // The local cache is bypassed, so a package replaced under the same URL is not answered with
    // its old bytes and then measured against the new digest.
    net::URLRequest request(*filter->fileURL(), kPackageTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    operation->setOutputFilePath(archive);
    // The blocks capture the library pointer and not this, so the manager may be destroyed while a
    // download is still running.
    operation->setCompletionBlockWithSuccess(
        [complete, archive, name, md5, library = library_](net::HTTPRequestOperation&) {
            // Digest, unpacking and thumbnails take time, so they run on a global queue and not on
            // the thread that delivered the reply.
            foundation::dispatch::global([complete, archive, name, md5, library] {
                // The resolution folder is chosen once the archive has arrived, so a resolution
                // stored during the download still counts.
                const auto destination = checkResoultion()
                                             ? FileNameManager::highResolutionDirectory()
                                             : FileNameManager::lowResolutionDirectory();
                foundation::Error error;
                const bool installed = installPackage(archive, name, md5, destination, &error);
                if (!installed)
                    std::fprintf(stderr, "filter package %s: %s\n", name.c_str(),
                                 error.localizedDescription().c_str());
                // The list belongs to the main thread: the save happens there.
                foundation::dispatch::main([complete, installed, library] {
                    // The save comes before the completion, so the caller finds the list already
                    // stored. A failed install skips the save but still completes, with false.
                    if (installed)
                        library->save();
                    complete(installed);
                });
            });
        },
        [complete](net::HTTPRequestOperation&, const foundation::Error&) { complete(false); });
    operation->start();
}

bool DownloadManager::installPackage(const Path& archive, const std::string& directoryName,
                                     const std::optional<std::string>& md5, const Path& destination,
                                     foundation::Error* error) {
    // Set up before the first check so that the archive is deleted on every return, early failures
    // included.
    struct ArchiveRemover {
        Path path;
        ~ArchiveRemover() { FileManager::removeItemAtPath(path); }
    } remover{archive};

    // The name becomes part of the staging and target paths, so it must be one plain component
    // before either is built.
    if (!kits::ZipArchive::isSafePathComponent(directoryName))
        return failInstall(error, "The package has no usable folder name.");
    const kits::ZipLimits limits = kits::ZipLimits::fromSettings();
    std::error_code sizeError;
    // The size comes from the file system, so an archive over the limit is refused before its
    // contents are loaded into memory. A size that cannot be read is refused too.
    const auto size = std::filesystem::file_size(archive, sizeError);
    if (sizeError || size > limits.maximumArchiveBytes)
        return failInstall(error, "The package cannot be read.");
    {
        // The bytes live in a scope of their own and are freed before unpacking starts.
        auto bytes = FileManager::contentsAtPath(archive);
        if (!bytes || !FiltersManager::checkMD5Data(*bytes, md5)) {
            std::fprintf(stderr, "MD5 ERROR\n");
            return failInstall(error, "The package does not match its digest.");
        }
    }

    // Parent first, then the folder itself, so that each level exists before the next one is made.
    FileNameManager::makeDirectory(destination.parent_path());
    FileNameManager::makeDirectory(destination);
    // Staging lies inside the destination, so the final move stays within one folder tree. The
    // UUID keeps two installs of the same package apart.
    const Path staging =
        destination / (".install-" + directoryName + "-" + foundation::uuidString());
    if (!FileManager::createDirectoryAtPath(staging, false, error))
        return false;
    // Removes staging on every later return. After a successful swap the package has already moved
    // out, and only what is left around it goes.
    struct StagingRemover {
        Path path;
        ~StagingRemover() { FileManager::removeItemAtPath(path); }
    } stagingRemover{staging};

    if (!kits::ZipArchive::unzipFileAtPath(archive, staging, directoryName, limits, error))
        return false;
    // Package N has to unpack to a folder N. An archive that leaves no such folder fails here,
    // with the installed package untouched.
    const Path package = staging / directoryName;
    if (!isFolder(package))
        return failInstall(error, "The package is empty.");
    // Thumbnails are made while the package is still in staging, so the folder that gets swapped
    // in is already complete.
    if (destination == FileNameManager::highResolutionDirectory())
        makeFilterImageForHigh(package);
    else
        makeFilterImageForLow(package);
    if (!swapInFolder(package, destination / directoryName))
        return failInstall(error, "The package cannot be put in place.");
    // Its pictures may stand in for ones drawn before.
    OverlayTextureCache::shared().removeAllObjects();
    markExcludedFromBackup(destination);
    return true;
}

// The filter is not looked at: the same two roots come back for any filter, and the caller appends
// the folder name.
std::vector<DownloadManager::Path> DownloadManager::directoryPathsWithFilter(
    const std::shared_ptr<LirvaneFilter>&) const {
    return {FileNameManager::lowResolutionDirectory(), FileNameManager::highResolutionDirectory()};
}

bool DownloadManager::checkResoultion() {
    auto resolutions = UserDefaultManager::sharedManager().getArrayForKey("download_resolution");
    // Without a stored resolution, packages go to the low folder.
    if (!resolutions || resolutions->empty())
        return false;
    // Only the last element decides: a list ending in aspect11 at 640 × 640 gives false whatever
    // stands before it.
    return isOffStandard(resolutions->back().toJson());
}

void DownloadManager::makeFilterImageForLow(const Path& packageFolder) {
    makeFilterThumb(packageFolder);
}

void DownloadManager::makeFilterImageForHigh(const Path& packageFolder) {
    makeFilterThumb(packageFolder);
}

void DownloadManager::makeFilterThumb(const Path& packageFolder) {
    // Visits 11/normal, 11/face, 34/normal and 34/face. A package may lack any of them, since a
    // missing folder just yields no pictures.
    for (const char* aspect : {"11", "34"}) {
        const bool tall = std::string(aspect) == "34";
        for (const char* variant : {"normal", "face"}) {
            // The list is complete before the first thumbnail is written, so the new files are not
            // taken for pictures in the same pass.
            for (const auto& picture : getPNGList(packageFolder / aspect / variant))
                saveThumb(picture, tall);
        }
    }
}

std::vector<DownloadManager::Path> DownloadManager::getPNGList(const Path& folder) {
    std::vector<Path> pictures;
    std::error_code ec;
    // Uses the error code forms, which do not throw: a missing folder gives an empty list, and an
    // error while stepping ends the walk with what was found so far.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // is_regular_file follows symbolic links, so links need their own test to be left out. The
        // extension is compared with case: X.PNG is passed over.
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && it->path().extension() == ".png")
            pictures.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

bool DownloadManager::saveThumb(const Path& picture, bool aspect) {
    auto image = graphics::decodeImageFile(picture);
    if (!image || image->empty())
        return false;
    // Points are turned into pixels with the screen scale: at scale 2 a tall thumbnail of 45 × 60
    // points is drawn at 90 × 120 pixels.
    const double scale = ui::Screen::mainScreen().scale();
    const double height = aspect ? kThumbHeightTall : kThumbHeightSquare;
    graphics::Image thumb = image->resized(static_cast<int>(std::lround(kThumbWidth * scale)),
                                           static_cast<int>(std::lround(height * scale)));
    thumb.setScale(scale);
    // The thumbnail lies next to its picture: only the file name changes.
    const Path target =
        picture.parent_path() /
        FileNameManager::getThumbnailFileNameAtNormalFileName(picture.filename().string());
    if (!FileManager::writeToFile(graphics::encodePNG(thumb), target, true)) {
        std::fprintf(stderr, "ERROR\n");
        return false;
    }
    markExcludedFromBackup(target);
    return true;
}

// A folder that cannot be listed gives an empty result, the same as an empty folder.
std::vector<std::string> DownloadManager::getFileList(const Path& folder) {
    std::vector<std::string> names;
    if (auto entries = FileManager::contentsOfDirectoryAtPath(folder)) {
        for (auto& entry : *entries)
            names.push_back(std::move(entry.name));
    }
    return names;
}

void DownloadManager::deleteFilterImageData(const std::shared_ptr<LirvaneFilter>& filter) {
    if (!filter)
        return;
    // A name from the list that is not one plain component removes nothing: an empty
    // one would otherwise name the resolution folders themselves.
    if (const auto& name = filter->directoryName();
        name && kits::ZipArchive::isSafePathComponent(*name)) {
        // Both folders are cleared because the package may have been installed under either
        // resolution.
        for (const auto& folder : directoryPathsWithFilter(filter))
            FileNameManager::deleteFileDirectory(folder / *name);
        OverlayTextureCache::shared().removeAllObjects();
    }
    // Runs even when the name was refused above and nothing was deleted.
    filter->setNewsFlag(0);
    library_->save();
}

// Each filter is saved separately from inside the enumeration, so a Library must allow save()
// while it is enumerating.
void DownloadManager::deleteFilterImageDataAllIncentiveFilter() {
    library_->enumerateAllIncentiveFilters(
        [this](const std::shared_ptr<LirvaneFilter>& filter) { deleteFilterImageData(filter); });
}

void DownloadManager::getFiltersDataWithComplete(
    std::function<void(const Json& JSON)> complete,
    std::function<void(const foundation::Error& error)> failure) {
    net::URLRequest request(APIManager::URLForPath("/filters/getAll/v1"), kPackageTimeout);
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [complete, failure](const net::URLRequest&, const net::HTTPURLResponse&, const Json& JSON) {
            // A reply that arrives but whose status does not read as 1 counts as a failure and is
            // reported with code 400.
            if (json::stringFromValue(json::get(JSON, "status")) == "1") {
                if (complete)
                    complete(JSON);
            } else if (failure) {
                failure(foundation::Error("Lirvane", 400));
            }
        },
        [failure](const net::URLRequest&, const net::HTTPURLResponse*,
                  const foundation::Error& error, const Json&) {
            if (failure)
                failure(error);
        });
    operation->start();
}
