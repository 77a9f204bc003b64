#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

class LirvaneFilter;

// Fetches, checks and installs filter packages. A package is streamed to T/filters/N,
// checked against the list's MD5 digest, unpacked into a staging folder beside the
// resolution folder, given its thumbnails, and only then swapped in as the folder N: a
// download that fails at any step leaves the previous package as it was.
class DownloadManager {
  public:
    using Path = std::filesystem::path;
    // Whether the package was installed; the error is always none.
    using Completion =
        std::function<void(bool success, const std::optional<foundation::Error>& error)>;
    using Progress = std::function<void(double fraction)>;

    // The filter list the packages belong to, given by its owner.
    class Library {
      public:
        virtual ~Library() = default;
        virtual void save() = 0;
        // Every incentive filter of the list, in list order.
        virtual void enumerateAllIncentiveFilters(
            const std::function<void(const std::shared_ptr<LirvaneFilter>& filter)>& each) = 0;
    };

    explicit DownloadManager(std::shared_ptr<Library> library);

    // Fetches, checks and installs the filter's package; returns at once. The completion
    // runs on the main thread, after the list has been saved when the package went in.
    void startDownload(const std::shared_ptr<LirvaneFilter>& filter, Progress withProgress,
                       Completion withCompletion);

    // The two resolution folders, low first.
    std::vector<Path> directoryPathsWithFilter(const std::shared_ptr<LirvaneFilter>& filter) const;
    // Whether packages go to the high-resolution folder: the last element of the stored
    // resolution list is off the standard sizes.
    static bool checkResoultion();

    // Checks the archive at `archive` against `md5` (exactly) and installs it as the
    // folder `directoryName` of `destination`, thumbnails included. The archive is
    // deleted either way. Runs on the calling thread.
    static bool installPackage(const Path& archive, const std::string& directoryName,
                               const std::optional<std::string>& md5, const Path& destination,
                               foundation::Error* error = nullptr);

    static void makeFilterImageForLow(const Path& packageFolder);
    static void makeFilterImageForHigh(const Path& packageFolder);
    // The thumbnails of every picture below K/11 (45 × 45 points) and K/34 (45 × 60).
    static void makeFilterThumb(const Path& packageFolder);
    // Every file below the folder, at any depth, whose extension is exactly "png".
    static std::vector<Path> getPNGList(const Path& folder);
    // Writes X_thumb.png next to the picture X.png; false when the picture cannot be read
    // or the thumbnail written.
    static bool saveThumb(const Path& picture, bool aspect);
    // The names of the entries of a folder.
    static std::vector<std::string> getFileList(const Path& folder);

    // Deletes the filter's unpacked package from both folders, then clears its `newsFlag`
    // and saves the list. Main thread.
    void deleteFilterImageData(const std::shared_ptr<LirvaneFilter>& filter);
    // The same for every incentive filter (the account left the membership).
    void deleteFilterImageDataAllIncentiveFilter();

    // The whole catalogue as the own service lists it ("/filters/getAll/v1").
    void getFiltersDataWithComplete(std::function<void(const Json& JSON)> complete,
                                    std::function<void(const foundation::Error& error)> failure);

  private:
    std::shared_ptr<Library> library_;
};
