// FiltersManager: the strip thumbnails (one pack per filter) and the move of the filter
// folder of earlier versions.

#include <algorithm>

#include "app/filters/FileNameManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "app/support/NSFileManager+ignoreBackup.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/ImageLibrary.h"
#include "platform/kits/ZipArchive.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLString.h"

using foundation::FileManager;
using kits::ZipArchive;

namespace {

constexpr double kPackTimeout = 10;

// The one error for every thumbnail failure that brings no error of its own: a bad descriptor, a
// pack that does not unpack, or a picture that cannot be moved. Folder creation and the download
// pass on their own errors instead.
foundation::Error thumbnailError() {
    return foundation::Error("Lirvane", 400);
}

// A plain file at the path gives false, just as a missing entry does.
bool isFolderAt(const std::filesystem::path& path) {
    bool folder = false;
    return FileManager::fileExistsAtPath(path, &folder) && folder;
}

// Makes the folder when there is none (never its parents); false and the error when that
// fails. `made` tells whether it was made now.
bool makeFolder(const std::filesystem::path& path, bool* made, foundation::Error* error) {
    *made = false;
    // A folder that is already there is a success with `made` still false, so callers can do their
    // first-time setup only for a new one.
    if (isFolderAt(path))
        return true;
    *made = FileManager::createDirectoryAtPath(path, false, error);
    return *made;
}

// An application resource of that file name: a picture among the application's pictures (the
// strip shows it through the image library), or any other file of the resources.
bool isResourceName(const std::string& name) {
    if (graphics::ImageLibrary::shared().pathForName(name))
        return true;
    // The name is split at its last dot, so "a.b.png" is looked up as "a.b" of type "png".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return foundation::Bundle::main().pathForResource(name, "").has_value();
    return foundation::Bundle::main()
        .pathForResource(name.substr(0, dot), name.substr(dot + 1))
        .has_value();
}

// The folder a pack unpacks into: its file name without the extension.
std::optional<std::string> packFolderName(const std::string& url) {
    auto parsed = foundation::URL::parse(url);
    if (!parsed)
        return std::nullopt;
    std::string name = parsed->lastPathComponent();
    // Only the last extension goes: "pack.v2.zip" gives "pack.v2". A name whose only dot comes
    // first, such as ".zip", is kept whole. The result must match the folder inside the archive,
    // because installThumbnailPack looks for the pictures there.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (!ZipArchive::isSafePathComponent(name))
        return std::nullopt;
    return name;
}

// A missing list of names passes as well as an empty one; one bad name fails the whole descriptor.
bool hasSafeFileNames(const LirvaneFilterThumbnail& thumbnail) {
    const auto& names = thumbnail.fileNames();
    return !names || std::all_of(names->begin(), names->end(), [](const std::string& name) {
        return ZipArchive::isSafePathComponent(name);
    });
}

// Whether the pack's URL and every name it brings can be used safely.
bool hasUsablePack(const LirvaneFilter& filter) {
    const auto& thumbnail = filter.thumbnail();
    const std::string scheme = net::URLString::scheme(*thumbnail->fileURL());
    if (scheme != "http" && scheme != "https")
        return false;
    if (!packFolderName(*thumbnail->fileURL()))
        return false;
    // The directory name becomes the file name of the downloaded archive, so it has to exist and
    // be a single path component.
    const auto& name = filter.directoryName();
    return name && ZipArchive::isSafePathComponent(*name) && hasSafeFileNames(*thumbnail);
}

void showThumbnailActivity(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

}  // namespace

// State of one pass over the filter list. It is shared between the loop and the callbacks of
// running downloads, which may end long after the call that started them.
struct FiltersManager::ThumbnailWalk {
    CompleteHandler done;
    std::size_t index = 0;
    bool driving = false;   // inside driveThumbnailWalk's loop
    bool advanced = false;  // the current filter ended while the loop was running
};

// True means that there is nothing left to fetch: every named picture is an application resource
// or lies in the thumbnail folder of the caches. A filter without a thumbnail or without names is
// therefore also done.
bool FiltersManager::isDownloadFiltersThumbnails(const LirvaneFilter& filter) const {
    const auto& thumbnail = filter.thumbnail();
    if (!thumbnail)
        return true;
    const auto folder = foundation::Sandbox::caches() / "thumbnail";
    for (const auto& name : thumbnail->fileNames().value_or(std::vector<std::string>{})) {
        if (!ZipArchive::isSafePathComponent(name))
            return true;  // an unusable descriptor is no pack: nothing to wait for
        if (!isResourceName(name) && !FileManager::fileExistsAtPath(folder / name))
            return false;
    }
    return true;
}

bool FiltersManager::isDownloadAllFiltersThumbnails() {
    for (const auto& filter : loadedFilters()) {
        if (!isDownloadFiltersThumbnails(*filter))
            return false;
    }
    return true;
}

// Takes the cheap exits first: a bad descriptor fails, pictures already present complete, an
// unusable pack fails. Only then is the pack downloaded to a temporary file and given to
// installThumbnailPack. The early exits call their handler before this method returns, which
// driveThumbnailWalk has to cope with.
void FiltersManager::downloadFilterThumnbnailFilesWithFilter(const Filter& filter,
                                                             CompleteHandler completeHandler,
                                                             FailHandler failHandler) {
    // A descriptor naming a picture that is not one plain file name counts as none.
    if (!filter || !filter->thumbnail() || !filter->thumbnail()->fileURL() ||
        !hasSafeFileNames(*filter->thumbnail())) {
        failHandler(thumbnailError());
        return;
    }
    // Comes before the check of the pack, so a filter whose pictures are all present completes
    // even when its URL could not be used. No notification is posted in this case.
    if (isDownloadFiltersThumbnails(*filter)) {
        completeHandler();
        return;
    }
    if (!hasUsablePack(*filter)) {
        failHandler(thumbnailError());
        return;
    }
    const auto downloads = FileNameManager::getTempDirectory("thumbnail");
    bool made = false;
    if (foundation::Error error; !makeFolder(downloads, &made, &error)) {
        failHandler(error);
        return;
    }
    const auto archive = downloads / *filter->directoryName();
    const std::string url = *filter->thumbnail()->fileURL();
    // The dereference relies on hasUsablePack, which has already refused a URL that gives no
    // folder name.
    const std::string packName = *packFolderName(url);

    net::URLRequest request(url, kPackTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    // The body goes to this file, which is why the success callback passes on the path and not the
    // response data.
    operation->setOutputFilePath(archive);
    std::weak_ptr<FiltersManager> weak = weakSelf();
    operation->setCompletionBlockWithSuccess(
        [weak, filter, archive, packName, completeHandler,
         failHandler](net::HTTPRequestOperation&) {
            showThumbnailActivity(false);
            if (auto self = weak.lock())
                self->installThumbnailPack(filter, archive, packName, completeHandler, failHandler);
        },
        [failHandler](net::HTTPRequestOperation&, const foundation::Error& error) {
            showThumbnailActivity(false);
            failHandler(error);
        });
    showThumbnailActivity(true);
    operation->start();
}

// Does the file work on a background queue in four steps: unpack into a staging folder, make sure
// that the thumbnail folder exists, move the pictures over, and clean up. Each way out goes
// through `finish`, which must be called exactly once so that one handler runs and the temporary
// files go.
void FiltersManager::installThumbnailPack(const Filter& filter,
                                          const std::filesystem::path& archive,
                                          const std::string& packName,
                                          CompleteHandler completeHandler,
                                          FailHandler failHandler) {
    foundation::dispatch::global([filter, archive, packName, completeHandler, failHandler] {
        // Unpacked apart, so that a refused or damaged pack leaves nothing behind.
        const auto staging =
            archive.parent_path() / (".unpack-" + packName + "-" + foundation::uuidString());
        // Captures by reference, so it may only be called while this background block runs. The
        // block it sends to the main thread holds copies for that reason.
        auto finish = [&](std::optional<foundation::Error> error) {
            FileManager::removeItemAtPath(archive);
            FileManager::removeItemAtPath(staging);
            // Handlers, the notification and the next step of a walk run on the main
            // thread, where the list lives.
            foundation::dispatch::main([filter, error, completeHandler, failHandler] {
                if (error) {
                    failHandler(*error);
                    return;
                }
                // Posted only after a full success and before completeHandler, so observers hear
                // of the new pictures first. The captured filter keeps the pointer valid during
                // the post.
                foundation::NotificationCenter::defaultCenter().post(
                    kNotificationFilterThumbnailDownLoaded, filter.get());
                completeHandler();
            });
        };
        if (!FileManager::createDirectoryAtPath(staging, false) ||
            !ZipArchive::unzipFileAtPath(archive, staging, packName,
                                         kits::ZipLimits::fromSettings())) {
            finish(thumbnailError());
            return;
        }
        // The pictures are expected in a folder inside the archive that bears the pack's own name,
        // not at its top level.
        const auto unpacked = staging / packName;
        const auto thumbnails = FileNameManager::getCachesDirectory("thumbnail");
        bool made = false;
        if (foundation::Error error; !makeFolder(thumbnails, &made, &error)) {
            finish(error);
            return;
        }
        // The backup mark is set just once, when the folder is created.
        if (made)
            ignoreBackup::addSkipBackupAttributeToItemAtURL(
                foundation::URL::fileURL(thumbnails.string()));
        auto items = FileManager::contentsOfDirectoryAtPath(unpacked);
        if (!items) {
            finish(thumbnailError());
            return;
        }
        // A failed move does not end the loop: the other pictures still go over and stay there,
        // and the error is reported afterwards for the pack as a whole.
        bool moveFailed = false;
        for (const auto& item : *items) {
            // A picture already there is kept: moving never replaces.
            if (!FileManager::moveItemAtPath(unpacked / item.name, thumbnails / item.name))
                moveFailed = true;
        }
        finish(moveFailed ? std::optional(thumbnailError()) : std::nullopt);
    });
}

// Visits the filters one after another, so at most one pack of this walk is loading at a time.
// There is no failure report: a filter that fails is passed over like one that succeeds, and the
// handler runs after the last.
void FiltersManager::startSyncFiltersThumbnailsWithCompleteHandler(
    CompleteHandler completeHandler) {
    auto walk = std::make_shared<ThumbnailWalk>();
    walk->done = std::move(completeHandler);
    driveThumbnailWalk(walk);
}

// With filters 0 and 1 present and 2 to be downloaded, `next` runs inside the loop for 0 and 1 and
// sets `advanced`, so the loop goes on. For 2 the flag stays false and the loop returns. When the
// download ends, `next` raises the index to 3 and calls this method again.
void FiltersManager::driveThumbnailWalk(const std::shared_ptr<ThumbnailWalk>& walk) {
    // Filters that end at once would nest one call per filter; the loop takes them in
    // turn instead, and a filter that ends later starts the loop again.
    walk->driving = true;
    for (;;) {
        // The count is read anew on every round, because a sync may replace the list while a
        // download is running.
        if (walk->index >= countOfFilters()) {
            walk->driving = false;
            walk->done();
            return;
        }
        walk->advanced = false;
        std::weak_ptr<FiltersManager> weak = weakSelf();
        // Must run once per filter, since each call moves the index on. The flags have no lock, so
        // it has to run on the same thread as the loop.
        auto next = [weak, walk] {
            ++walk->index;
            if (walk->driving) {
                walk->advanced = true;
            } else if (auto self = weak.lock()) {
                self->driveThumbnailWalk(walk);
            }
        };
        downloadFilterThumnbnailFilesWithFilter(objectInFiltersAtIndex(walk->index), next,
                                                [next](const foundation::Error&) { next(); });
        // `driving` must be false before this return; otherwise the later `next` would only set
        // `advanced`, with no loop left to see it.
        if (!walk->advanced) {
            walk->driving = false;
            return;
        }
    }
}

// Moves the filter folder from the documents to the caches on a background queue and reports on
// the main thread. Without an old folder there is nothing to move and completeHandler is simply
// called.
void FiltersManager::checkAndChangeDirectoryForNewFitersWithCompleteHandler(
    CompleteHandler completeHandler, FailHandler failHandler) {
    const auto old = FileNameManager::getDocumentDirectory("filters");
    const auto current = FileNameManager::getCachesDirectory("filters");
    foundation::dispatch::global([old, current, completeHandler, failHandler] {
        if (isFolderAt(old)) {
            // The old folder is moved only when nothing exists at the new place. If something
            // does, it wins: the old folder is deleted below and its contents are not merged in.
            if (!FileManager::fileExistsAtPath(current)) {
                foundation::Error error;
                if (!FileManager::moveItemAtPath(old, current, &error))
                    foundation::dispatch::main([failHandler, error] { failHandler(error); });
                // The mark is set on the new location after the move, since the item has to exist
                // there first.
                if (FileManager::fileExistsAtPath(current))
                    ignoreBackup::addSkipBackupAttributeToItemAtURL(
                        foundation::URL::fileURL(current.string()));
            }
            FileManager::removeItemAtPath(old);
        }
        foundation::dispatch::main(completeHandler);
    });
}
