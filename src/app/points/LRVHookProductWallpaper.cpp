// The wallpaper files of a bought wallpaper product: download, unpacking and saving to the
// photo album. Part of LRVHookProduct, kept apart from its model code.

#include <memory>

#include "app/points/LRVHookProduct.h"
#include "app/service/LRVFileDownloader.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"
#include "platform/media/PhotoLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kWallPaperFolder = "hookWallPaper";

foundation::Error wallpaperError(const std::string& description) {
    return foundation::Error(kLirvaneErrorDomain, 400,
                             Json{{foundation::kLocalizedDescriptionKey, description}});
}

// The archive's name without its extensions: the last path component of the address up
// to its first ".".
std::optional<std::string> archiveName(const std::optional<std::string>& address) {
    if (!address)
        return std::nullopt;
    auto url = foundation::URL::parse(*address);
    if (!url)
        return std::nullopt;
    std::string path = url->path();
    // With no slash in the path, npos + 1 wraps to 0 and the whole path is kept. A path of
    // "/walls/sea.v2.zip" gives "sea.v2.zip" here and "sea" after the next step.
    std::string last = path.substr(path.find_last_of('/') + 1);
    std::string name = last.substr(0, last.find('.'));
    if (!kits::ZipArchive::isSafePathComponent(name))
        return std::nullopt;
    return name;
}

bool isWebAddress(const std::optional<std::string>& address) {
    auto url = address ? foundation::URL::parse(*address) : std::nullopt;
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

}  // namespace

// An empty path tells callers that the product identifier cannot name a folder. Otherwise the
// shared parent folder is created, but the product's own folder is not: that one comes into being
// with the first staging folder.
fs::path LRVHookProduct::zipPath() const {
    if (!kits::ZipArchive::isSafePathComponent(productID_))
        return {};
    fs::path folder = foundation::Sandbox::tmp() / kWallPaperFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    return folder / productID_;
}

// Where the unpacked files end up: product "p7" with the archive "sea.zip" gives
// "hookWallPaper/p7/sea" in the temporary folder. Empty if either part is unusable.
fs::path LRVHookProduct::folderName() const {
    auto name = archiveName(contentsUrl_);
    fs::path folder = zipPath();
    if (!name || folder.empty())
        return {};
    return folder / *name;
}

// An empty result stands for no usable folder, an unreadable one or one without entries;
// wallPaperWithCompletion takes all three as a reason to download. Entries are listed without a
// check of their type.
std::vector<std::string> LRVHookProduct::filePaths() const {
    std::vector<std::string> paths;
    fs::path folder = folderName();
    if (folder.empty())
        return paths;
    auto entries = foundation::FileManager::contentsOfDirectoryAtPath(folder);
    if (!entries)
        return paths;
    for (const auto& entry : *entries)
        paths.push_back((folder / entry.name).string());
    return paths;
}

// Files already unpacked answer at once, inside this call; otherwise the answer comes later from
// the download. Handlers must cope with both.
void LRVHookProduct::wallPaperWithCompletion(PathsCompletion completion, Failure failure) {
    auto paths = filePaths();
    if (!paths.empty() && completion) {
        completion(paths);
        return;
    }
    downloadWallPaperWithCompletion(std::move(completion), std::move(failure));
}

void LRVHookProduct::downloadWallPaperWithCompletion(PathsCompletion completion, Failure failure) {
    auto fail = [failure](const foundation::Error& error) {
        if (failure)
            failure(error);
    };
    fs::path folder = zipPath();
    auto name = archiveName(contentsUrl_);
    // These cases fail inside the call, before a downloader exists. The scheme test turns away
    // addresses that parse but are not http or https.
    if (folder.empty() || !name || !isWebAddress(contentsUrl_)) {
        fail(wallpaperError("The wallpaper address cannot be used."));
        return;
    }
    fs::path archive = folder;
    // += adds to the last component without a separator, so the archive lies beside the product's
    // folder: "hookWallPaper/p7.zip" next to "hookWallPaper/p7".
    archive += ".zip";
    auto downloader = LRVFileDownloader::make();
    downloader->setDownloadURL(foundation::URL::parse(*contentsUrl_));
    downloader->setDestinationFileURL(foundation::URL::fileURL(archive.string()));
    downloader->setReplacesExistingFile(true);
    std::weak_ptr<LRVHookProduct> weak = shared_from_this();
    downloader->setFailure(fail);
    downloader->setCompletion([weak, folder, archive, name = *name, completion, fail](
                                  const foundation::URL&, const foundation::URL&) {
        // Unpacking a large archive must not hold up the screen.
        foundation::dispatch::global([weak, folder, archive, name, completion, fail] {
            foundation::Error error;
            bool unpacked = false;
            // Unpacked into a staging folder of its own, then put in place whole.
            fs::path staging = folder / (".staging-" + foundation::uuidString());
            std::error_code ignored;
            // This also creates the product's folder, which the later rename needs as the parent
            // of its target.
            fs::create_directories(staging, ignored);
            if (kits::ZipArchive::unzipFileAtPath(archive, staging, name,
                                                  kits::ZipLimits::fromSettings(), &error)) {
                // The old folder goes first, since a rename onto a folder with files in it fails.
                // It goes only once the new archive has unpacked, so a broken download leaves the
                // earlier files usable.
                fs::remove_all(folder / name, ignored);
                std::error_code moved;
                fs::rename(staging / name, folder / name, moved);
                unpacked = !moved;
                if (moved)
                    error = wallpaperError("The wallpapers cannot be put in place.");
            }
            fs::remove_all(staging, ignored);
            fs::remove(archive, ignored);
            foundation::dispatch::main([weak, unpacked, error, completion, fail] {
                if (!unpacked) {
                    fail(error);
                    return;
                }
                // If the product is gone, the completion still runs, with an empty list.
                auto self = weak.lock();
                if (completion)
                    completion(self ? self->filePaths() : std::vector<std::string>{});
            });
        });
    });
    downloader->downloadFile();
}

void LRVHookProduct::saveWallPaperToCameraRoll(Handler completion, Failure failure) {
    completion_ = std::move(completion);
    failure_ = std::move(failure);
    std::weak_ptr<LRVHookProduct> weak = shared_from_this();
    // Every ending of a save passes through here: an error goes to the failure handler, none to
    // the completion. The handlers live in the product, so if it is gone neither runs.
    auto report = [weak](const std::optional<foundation::Error>& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            if (self->failure_)
                self->failure_(*error);
        } else if (self->completion_) {
            self->completion_();
        }
    };
    wallPaperWithCompletion(
        [report](const std::vector<std::string>& paths) {
            std::vector<graphics::Image> images;
            for (const auto& path : paths) {
                // A file that does not decode as an image is skipped; the save fails only if none
                // is left.
                if (auto image = graphics::decodeImageFile(path))
                    images.push_back(std::move(*image));
            }
            // Without this test an empty list would start no write, the count would never reach 0
            // and neither handler would run.
            if (images.empty()) {
                report(wallpaperError("The download holds no wallpaper."));
                return;
            }
            // Every write is checked; the first error is the one reported.
            struct Progress {
                std::size_t pending;
                std::optional<foundation::Error> error;
            };
            // Set to the full count before the first write, so an early answer cannot end the save
            // too soon: three images count 3, 2, 1, 0 and report once. It is shared because late
            // answers arrive after this lambda has returned.
            auto progress = std::make_shared<Progress>(Progress{images.size(), std::nullopt});
            for (const auto& image : images) {
                media::PhotoLibrary::shared().writeImage(
                    image, [progress, report](const std::optional<std::string>&,
                                              const std::optional<foundation::Error>& error) {
                        if (error && !progress->error)
                            progress->error = error;
                        if (--progress->pending == 0)
                            report(progress->error);
                    });
            }
        },
        [report](const foundation::Error& error) { report(error); });
}
