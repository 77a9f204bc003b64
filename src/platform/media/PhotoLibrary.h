#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Cache.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace media {

class StoredPhoto;

inline constexpr const char* kPhotoLibraryErrorDomain = "LRVPhotoLibraryErrorDomain";
enum PhotoLibraryErrorCode : long {
    kPhotoLibraryAccessDenied = 1,
    kPhotoLibraryNotFound = 2,
    kPhotoLibraryUnreadable = 3,
    kPhotoLibraryWriteFailed = 4,
};

// The user info's key of why a photo cannot be read, when its picture says
// (graphics::decodeFailureDescription), beside the description.
inline constexpr const char* kPhotoLibraryFailureReasonKey = "NSLocalizedFailureReason";

// Posted on the main thread after the library changed; user info "url" names the new asset.
inline constexpr const char* kPhotoLibraryChangedNotification =
    "LRVPhotoLibraryChangedNotification";

enum class PhotoAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3
};

// Kinds of group, combinable as a mask.
enum PhotoGroupType : unsigned {
    kPhotoGroupLibrary = 1,
    kPhotoGroupAlbum = 2,
    kPhotoGroupEvent = 4,
    kPhotoGroupFaces = 8,
    kPhotoGroupSavedPhotos = 16,
    kPhotoGroupPhotoStream = 32,
    kPhotoGroupAll = 0xFFFFFFFFu,
};

struct PhotoAsset {
    std::string identifier;
    std::string url;          // "assets-library://asset/asset.JPG?id=<identifier>&ext=JPG"
    std::string group;        // the group's name
    double creationDate = 0;  // seconds since 1970
    std::filesystem::path file;
};

struct PhotoGroup {
    std::string name;
    unsigned type = kPhotoGroupAlbum;
    std::size_t assetCount = 0;
};

// The device's photo library: folders of pictures as phones and browsers save them (JPEG, PNG,
// WebP, HEIC), one per group, below the library folder (setting "photos.folder", else
// Media/Photos in the sandbox), with an index of identifiers and creation dates. The saved-photos
// group is "Camera Roll". A picture copied into a group folder by hand joins the index (dated by
// its file time); an indexed file that is gone leaves it. A file that does not begin as a picture
// of those formats does (an empty file, a text named .jpg) is no photo and is left out; a picture
// that begins as one but cannot be decoded is listed, and reading it fails with
// kPhotoLibraryUnreadable. Access follows the setting "photos.authorization" ("authorized" by
// default; "denied", "restricted", "notDetermined").
class PhotoLibrary {
  public:
    using WriteCompletion = std::function<void(const std::optional<std::string>& assetURL,
                                               const std::optional<foundation::Error>&)>;

    static PhotoLibrary& shared();
    ~PhotoLibrary();
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;
    static PhotoAuthorizationStatus authorizationStatus();
    static constexpr const char* kSavedPhotosName = "Camera Roll";

    std::filesystem::path folder() const;

    // Groups of the kinds in `types`, saved photos first then by name. Empty and `error`
    // when access is not authorised.
    std::vector<PhotoGroup> groups(unsigned types, foundation::Error* error = nullptr);
    // The group's photos, oldest first.
    std::vector<PhotoAsset> assets(const std::string& group, foundation::Error* error = nullptr);
    std::optional<PhotoAsset> assetForURL(const std::string& url,
                                          foundation::Error* error = nullptr);
    // The newest photo of the saved-photos group.
    std::optional<PhotoAsset> newestPhoto(foundation::Error* error = nullptr);

    // Every picture the library hands over is upright (the orientation tag of a camera's JPEG or
    // a WebP applied, the mirrored forms too, and a HEIC's own rotation and mirror) and opaque
    // (transparent parts on white, as the grid, the framing step and the editor all show them).
    // Each is decoded at the size asked for (a JPEG or a WebP at 1/2, 1/4 or 1/8 by its
    // decoder), not whole and then reduced; so such a photo is limited by what is decoded of it
    // and held, not by what it declares, while a PNG or a HEIC, decoded whole, keeps the limit
    // of graphics::kMaximumImagePixels on its declared size.

    // The whole photo: a full-size copy, for a caller that needs every pixel.
    std::optional<graphics::Image> fullImage(const PhotoAsset& asset,
                                             foundation::Error* error = nullptr);
    // The photo scaled down (aspect kept) to fit a square of `maximumSide` pixels, as a
    // screen shows it whole; a smaller photo comes at its own size.
    std::optional<graphics::Image> fullScreenImage(const PhotoAsset& asset, int maximumSide,
                                                   foundation::Error* error = nullptr);
    // The photo scaled down (aspect kept) until its shorter side is at most `shorterSide`
    // pixels and its longer at most `longerSide`; a smaller photo comes at its own size.
    std::optional<graphics::Image> scaledImage(const PhotoAsset& asset, int shorterSide,
                                               int longerSide, foundation::Error* error = nullptr);
    // The size of the photo seen upright, from its file's header (nothing decoded).
    std::optional<graphics::PixelSize> pixelSize(const PhotoAsset& asset,
                                                 foundation::Error* error = nullptr);
    // The part `rect` (pixels of the whole photo seen upright, clipped to it) decoded from the
    // file on its own: a JPEG or a WebP at the largest of its decoder's reductions that leaves at
    // least `atLeast` pixels along the part's longer side (0: every pixel), reading only the rows
    // down to the part and, in them, the columns around it, so that a part costs about what it
    // holds rather than the whole photo. `error` for a part with nothing of the photo in it.
    std::optional<graphics::Image> imagePart(const PhotoAsset& asset, graphics::PixelRect rect,
                                             int atLeast, foundation::Error* error = nullptr);
    // A square centre crop scaled to `side` pixels. The latest ones are kept in memory,
    // so a grid scrolling back and forth decodes each photo once; none are kept while the
    // program rests (foundation::MemoryAtRest).
    std::optional<graphics::Image> thumbnail(const PhotoAsset& asset, int side = 150,
                                             foundation::Error* error = nullptr);
    // The thumbnail when it is kept in memory: no file read, nothing decoded (so a grid on the
    // main thread shows at once what it has, and asks a queue for the rest).
    std::optional<graphics::Image> keptThumbnail(const PhotoAsset& asset, int side = 150);
    static constexpr std::size_t kCachedThumbnails = 256;
    // The same square read from the file and not kept here, for a screen that keeps its own.
    std::optional<graphics::Image> readThumbnail(const PhotoAsset& asset, int side = 150,
                                                 foundation::Error* error = nullptr);

    // Saves the image as a JPEG (quality 0.9) into saved photos. The completion runs on
    // the main queue with the asset URL or an error; the change notification follows.
    void writeImage(const graphics::Image& image, WriteCompletion completion);
    void writeImageData(std::vector<std::uint8_t> jpeg, WriteCompletion completion);

  private:
    friend class foundation::Shared<PhotoLibrary>;
    PhotoLibrary();
    bool authorised(foundation::Error* error) const;
    Json loadIndex();  // lock held; brought in line with the folders
    // The photo's file, opened: the size of its stored picture and how it is turned, or `error`.
    std::optional<StoredPhoto> openPhoto(const PhotoAsset& asset, foundation::Error* error) const;
    bool saveIndex(const Json& index);
    static std::string thumbnailKey(const PhotoAsset& asset, int side);
    void finishWrite(std::vector<std::uint8_t> jpeg, WriteCompletion completion);

    std::mutex mutex_;
    foundation::Cache<std::string, graphics::Image> thumbnails_{kCachedThumbnails};
    std::uint64_t restToken_ = 0;
};

}  // namespace media
