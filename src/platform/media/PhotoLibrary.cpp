/*
 * Keeps a photo library as a folder with one subfolder for each group and an index.json that gives
 * the photos their identifiers and dates. Listing and writing take mutex_ and go through
 * loadIndex, which first brings the index in line with the files on disk. Reading pixels goes
 * through openPhoto, then a decode as small as the request allows, flattening on white and turning
 * upright. Saving runs in the background, ends in finishWrite and reports on the main queue.
 * Thumbnails are cached in memory under keys that change with the file.
 */
#include "platform/media/PhotoLibrary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/PixelConversion.h"
#include "platform/media/StoredPhoto.h"

namespace media {
namespace {

namespace fs = std::filesystem;
using foundation::Error;

Error photoLibraryError(long code, const std::string& message) {
    return Error(kPhotoLibraryErrorDomain, code, {{foundation::kLocalizedDescriptionKey, message}});
}

// Callers may pass null when they do not want the reason.
void setError(Error* out, const Error& error) {
    if (out) {
        *out = error;
    }
}

// Prints two 64-bit random numbers as 8-4-4-4-12 hex digits, 36 characters that fit the buffer
// with the terminator. The generator is shared between threads, so drawing from it needs the lock.
std::string newIdentifier() {
    static std::mutex m;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(m);
    const auto a = random(), b = random();
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

// The URL follows from the identifier alone, so the index stores just the id and assetForURL
// rebuilds URLs to compare them. Changing this format would stop URLs handed out earlier from
// matching.
std::string urlFor(const std::string& identifier) {
    return "assets-library://asset/asset.JPG?id=" + identifier + "&ext=JPG";
}

// A cheap test by name, made before beginsAsPicture opens the file. The lambda takes an unsigned
// char because tolower is undefined for negative values.
bool isPhotoFile(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".webp" || ext == ".heic" ||
           ext == ".heif";
}

// Seconds since 1970 from the file's modification time; a file whose time cannot be read counts as
// made now.
double fileTime(const fs::path& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec) {
        return foundation::Clock::current().now();
    }
    // libstdc++ 12 has no clock_cast; file_clock::to_sys does the same.
    const auto system = fs::file_time_type::clock::to_sys(t);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

// With a known cause, the reason is added to the message and also stored under its own key, so
// that a caller can show it by itself. None gives the plain message without that key.
Error unreadable(const PhotoAsset& asset,
                 graphics::DecodeFailure why = graphics::DecodeFailure::None) {
    std::string message = "the photo " + asset.file.filename().string() + " cannot be read";
    if (why == graphics::DecodeFailure::None)
        return photoLibraryError(kPhotoLibraryUnreadable, message);
    const std::string reason = graphics::decodeFailureDescription(why);
    return Error(kPhotoLibraryErrorDomain, kPhotoLibraryUnreadable,
                 {{foundation::kLocalizedDescriptionKey, message + ": " + reason},
                  {kPhotoLibraryFailureReasonKey, reason}});
}

// Whether a file begins as a picture of a format the library reads: what it lists as a photo.
bool beginsAsPicture(const fs::path& path) {
    // A HEIC tells its kind by the brands of its first box.
    std::uint8_t head[64] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Just the bytes really read are examined, so a file shorter than the buffer is not judged by
    // the zeros after its end.
    return graphics::detectFormat(std::span(head, std::size_t(in.gcount()))) !=
           graphics::ImageFormat::Unknown;
}

// Transparent parts on white, in place: a photo is shown and edited opaque, and white is what
// a picture with transparency is usually made to be seen on (a page, a document).
void flattenOnWhite(graphics::Image& image) {
    const std::size_t count = std::size_t(image.width()) * std::size_t(image.height());
    // The test reads through a const reference and returns early, so an opaque picture is not
    // written to.
    if (image.empty() || graphics::PixelConversion::isOpaque(std::as_const(image).data(), count))
        return;
    std::uint8_t* p = image.data();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        // Blends with rounding to the nearest value: a channel of 100 at alpha 128 becomes (12800
        // + 32385 + 127) / 255 = 177, and alpha 0 gives 255 whatever the hidden colour was.
        const unsigned alpha = p[3], rest = 255 - alpha;
        for (int c = 0; c < 3; ++c)
            p[c] = std::uint8_t((p[c] * alpha + 255 * rest + 127) / 255);
        p[3] = 255;
    }
}

unsigned typeOf(const std::string& group) {
    if (group == PhotoLibrary::kSavedPhotosName)
        return kPhotoGroupSavedPhotos;
    if (group == "Photo Stream")
        return kPhotoGroupPhotoStream;
    return kPhotoGroupAlbum;
}

// Joins the group and file names to the root as they stand. It relies on loadIndex having dropped
// entries whose names are not single path components.
PhotoAsset assetFrom(const Json& entry, const fs::path& root) {
    PhotoAsset asset;
    asset.identifier = foundation::json::string(entry, "id");
    asset.url = urlFor(asset.identifier);
    asset.group = foundation::json::string(entry, "group");
    asset.creationDate = foundation::json::number(entry, "created");
    asset.file = root / asset.group / foundation::json::string(entry, "file");
    return asset;
}

// Area-averaging reduction of a square crop; enlarging repeats pixels.
graphics::Image squareThumbnail(const graphics::Image& source, int side) {
    // The crop is the largest centred square. For a 400 by 300 source and side 100, crop is 300,
    // x0 is 50 and y0 is 0, so output pixel (0, 0) averages columns 50 to 52 and rows 0 to 2.
    const int crop = std::min(source.width(), source.height());
    const int x0 = (source.width() - crop) / 2;
    const int y0 = (source.height() - crop) / 2;
    graphics::Image out(side, side);
    for (int y = 0; y < side; ++y) {
        const int sy0 = y0 + y * crop / side;
        const int sy1 = std::max(sy0 + 1, y0 + (y + 1) * crop / side);
        for (int x = 0; x < side; ++x) {
            const int sx0 = x0 + x * crop / side;
            // The lower bound of one pixel matters when enlarging: with crop 50 and side 100,
            // output columns 0 and 1 both start at source column 0, and without it the range could
            // be empty and n would be 0.
            const int sx1 = std::max(sx0 + 1, x0 + (x + 1) * crop / side);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                for (int sx = sx0; sx < sx1; ++sx) {
                    const auto* p = source.pixel(sx, sy);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            }
            // Adding half of n rounds to nearest: a sum of 14 over 9 pixels gives 18 / 9 = 2.
            const unsigned n = static_cast<unsigned>((sy1 - sy0) * (sx1 - sx0));
            auto* q = out.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace

// Registers a callback that empties the thumbnail cache; thumbnails are then read from their files
// again when next asked for. It captures this, so the destructor has to remove it.
PhotoLibrary::PhotoLibrary()
    : restToken_(foundation::MemoryAtRest::add([this] { thumbnails_.removeAllObjects(); })) {}

PhotoLibrary::~PhotoLibrary() {
    foundation::MemoryAtRest::remove(restToken_);
}

PhotoLibrary& PhotoLibrary::shared() {
    return foundation::Shared<PhotoLibrary>::instance();
}

// Reads the setting at each call. A value that is not one of the three names tested, or no setting
// at all, counts as authorized.
PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
    const std::string value =
        foundation::Config::shared().string("photos.authorization", "authorized");
    if (value == "denied")
        return PhotoAuthorizationStatus::Denied;
    if (value == "restricted")
        return PhotoAuthorizationStatus::Restricted;
    if (value == "notDetermined")
        return PhotoAuthorizationStatus::NotDetermined;
    return PhotoAuthorizationStatus::Authorized;
}

fs::path PhotoLibrary::folder() const {
    if (auto configured = foundation::Config::shared().optionalString("photos.folder")) {
        return *configured;
    }
    return foundation::Sandbox::home() / "Media" / "Photos";
}

bool PhotoLibrary::authorised(Error* error) const {
    if (authorizationStatus() == PhotoAuthorizationStatus::Authorized) {
        return true;
    }
    setError(error, photoLibraryError(kPhotoLibraryAccessDenied,
                                      "access to the photo library is not allowed"));
    return false;
}

// Returns an object whose "assets" array matches the files on disk, and saves it when that differs
// from what was stored. The callers hold mutex_, because this may rewrite index.json. When the
// index is absent or cannot be parsed, the list is rebuilt from the folders with new identifiers.
Json PhotoLibrary::loadIndex() {
    const fs::path root = folder();
    // The library may be a folder a setting names outside the sandbox: what is made on the way
    // is the user's alone.
    foundation::FileManager::createPrivateFolders(root / kSavedPhotosName);
    // The file system calls below take ec instead of throwing, so a folder that cannot be opened
    // simply yields no entries.
    std::error_code ec;

    Json index = Json::object();
    {
        std::ifstream in(root / "index.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (auto parsed = foundation::json::parse(text.str()); parsed && parsed->is_object()) {
            index = *parsed;
        }
    }
    // Keep the entries whose files exist; add the files nothing lists yet.
    Json entries = Json::array();
    std::set<std::pair<std::string, std::string>> known;
    bool changed = false;
    if (const Json* listed = foundation::json::get(index, "assets");
        foundation::json::isArray(listed)) {
        for (const auto& entry : *listed) {
            if (!entry.is_object()) {
                changed = true;
                continue;
            }
            const std::string group = foundation::json::string(entry, "group");
            const std::string file = foundation::json::string(entry, "file");
            // Both names must be single path components, which keeps the joined path inside the
            // group's folder. A name like "a/b" fails because its filename is "b"; ".." is its own
            // filename and so needs the separate test.
            const bool safe = !group.empty() && !file.empty() &&
                              fs::path(group).filename() == group &&
                              fs::path(file).filename() == file && group != ".." && file != "..";
            // The first of two entries for the same file wins and the second is dropped. Opening
            // the file comes last, after the cheaper tests have passed.
            if (safe && fs::is_regular_file(root / group / file, ec) &&
                !known.count({group, file}) && beginsAsPicture(root / group / file)) {
                known.insert({group, file});
                entries.push_back(entry);
            } else {
                changed = true;
            }
        }
    } else {
        changed = true;
    }
    std::vector<std::pair<double, Json>> found;
    for (const auto& dir : fs::directory_iterator(root, ec)) {
        // Linked folders are not followed, and the scan goes one level deep: files directly in the
        // root or in nested folders are not picked up.
        if (!dir.is_directory(ec) || dir.is_symlink(ec)) {
            continue;
        }
        const std::string group = dir.path().filename().string();
        for (const auto& item : fs::directory_iterator(dir.path(), ec)) {
            const std::string file = item.path().filename().string();
            if (!item.is_regular_file(ec) || !isPhotoFile(item.path()) ||
                known.count({group, file}) || !beginsAsPicture(item.path())) {
                continue;
            }
            const double created = fileTime(item.path());
            // The file time becomes the creation date and is stored, so a later change to the file
            // does not move the photo in the order.
            found.push_back({created,
                             {{"id", newIdentifier()},
                              {"group", group},
                              {"file", file},
                              {"created", created}}});
        }
    }
    // Directory order is unspecified, so new files are sorted by date and then by name. The name
    // decides between files copied within the same instant and makes the order repeatable.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second["file"] < b.second["file"]);
    });
    for (auto& [created, entry] : found) {
        entries.push_back(std::move(entry));
        changed = true;
    }
    // The index is rebuilt with this one key; other keys of the stored file are not carried over.
    index = {{"assets", entries}};
    if (changed) {
        saveIndex(index);
    }
    return index;
}

// Writes a temporary file beside the index and renames it over the old one, so a failed write
// leaves the previous index in place. The temporary name is fixed, so two saves must not overlap;
// callers hold mutex_.
bool PhotoLibrary::saveIndex(const Json& index) {
    const fs::path root = folder();
    const fs::path temp = root / "index.json.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << foundation::json::pretty(index);
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    // The block above has closed the stream by now, so its buffered bytes are written out before
    // the file takes the index's name.
    fs::rename(temp, root / "index.json", ec);
    return !ec;
}

std::vector<PhotoGroup> PhotoLibrary::groups(unsigned types, Error* error) {
    if (!authorised(error)) {
        return {};
    }
    std::lock_guard lock(mutex_);
    const Json index = loadIndex();
    std::map<std::string, std::size_t> counts;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(folder(), ec)) {
        if (dir.is_directory(ec) && !dir.is_symlink(ec)) {
            // The bare subscript creates a count of zero, so a folder without photos is still
            // listed as a group.
            counts[dir.path().filename().string()];
        }
    }
    for (const auto& entry : index["assets"]) {
        ++counts[foundation::json::string(entry, "group")];
    }
    std::vector<PhotoGroup> out;
    for (const auto& [name, count] : counts) {
        const unsigned type = typeOf(name);
        // types is a mask of group type bits; groups of types not asked for are left out.
        if (types & type) {
            out.push_back({name, type, count});
        }
    }
    // The map yields names in sorted order, and the stable sort moves the saved photos to the
    // front without disturbing the rest.
    std::stable_sort(out.begin(), out.end(), [](const PhotoGroup& a, const PhotoGroup& b) {
        return a.type == kPhotoGroupSavedPhotos && b.type != kPhotoGroupSavedPhotos;
    });
    return out;
}

// Oldest first, with equal dates kept in index order. An unknown group gives an empty list and
// leaves error untouched.
std::vector<PhotoAsset> PhotoLibrary::assets(const std::string& group, Error* error) {
    if (!authorised(error)) {
        return {};
    }
    std::lock_guard lock(mutex_);
    const Json index = loadIndex();
    std::vector<PhotoAsset> out;
    for (const auto& entry : index["assets"]) {
        if (foundation::json::string(entry, "group") == group) {
            out.push_back(assetFrom(entry, folder()));
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const PhotoAsset& a, const PhotoAsset& b) {
        return a.creationDate < b.creationDate;
    });
    return out;
}

std::optional<PhotoAsset> PhotoLibrary::assetForURL(const std::string& url, Error* error) {
    if (!authorised(error)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    const Json index = loadIndex();
    for (const auto& entry : index["assets"]) {
        if (urlFor(foundation::json::string(entry, "id")) == url) {
            return assetFrom(entry, folder());
        }
    }
    setError(error, photoLibraryError(kPhotoLibraryNotFound, "no photo at " + url));
    return std::nullopt;
}

// Relies on assets putting the newest last. An empty library returns nothing without setting
// error, which tells it apart from denied access.
std::optional<PhotoAsset> PhotoLibrary::newestPhoto(Error* error) {
    auto all = assets(kSavedPhotosName, error);
    if (all.empty()) {
        return std::nullopt;
    }
    return all.back();
}

// The common way to a photo's file for the image and size methods, so the authorization is checked
// here for them. A cause other than damage is reported as a plain unreadable photo, without a
// reason.
std::optional<StoredPhoto> PhotoLibrary::openPhoto(const PhotoAsset& asset, Error* error) const {
    if (!authorised(error))
        return std::nullopt;
    graphics::DecodeFailure why{};
    auto photo = StoredPhoto::open(asset.file, &why);
    // A file that begins as a picture but whose header tells no size is damaged.
    if (!photo)
        setError(error, unreadable(asset, why == graphics::DecodeFailure::Damaged
                                              ? why
                                              : graphics::DecodeFailure::None));
    return photo;
}

std::optional<graphics::Image> PhotoLibrary::fullImage(const PhotoAsset& asset, Error* error) {
    const auto source = openPhoto(asset, error);
    if (!source)
        return std::nullopt;
    // Turned as it is decoded: one full-size copy, never two.
    graphics::DecodeFailure why{};
    auto image = source->decodeUpright(&why);
    if (!image) {
        setError(error, unreadable(asset, why));
        return std::nullopt;
    }
    flattenOnWhite(*image);
    return image;
}

// The same limit goes to both sides, so the longer one decides: 4000 by 3000 with a maximum of
// 1000 gives 1000 by 750.
std::optional<graphics::Image> PhotoLibrary::fullScreenImage(const PhotoAsset& asset,
                                                             int maximumSide, Error* error) {
    if (maximumSide <= 0) {
        setError(error, photoLibraryError(kPhotoLibraryUnreadable,
                                          "a screen image needs a positive size"));
        return std::nullopt;
    }
    return scaledImage(asset, maximumSide, maximumSide, error);
}

std::optional<graphics::Image> PhotoLibrary::scaledImage(const PhotoAsset& asset, int shorterSide,
                                                         int longerSide, Error* error) {
    if (shorterSide <= 0 || longerSide <= 0) {
        setError(error, photoLibraryError(kPhotoLibraryUnreadable,
                                          "a scaled image needs a positive size"));
        return std::nullopt;
    }
    const auto source = openPhoto(asset, error);
    if (!source)
        return std::nullopt;
    // The sizes are the same upright or turned: the stored picture is scaled, then turned.
    const int shorter = std::min(source->stored().width, source->stored().height);
    const int longer = std::max(source->stored().width, source->stored().height);
    // The smaller ratio wins, so both limits hold, and 1.0 prevents enlarging. For 4000 by 3000
    // with limits 750 and 1334 the ratios are 0.25 and 0.3335, which gives 1000 by 750.
    const double factor =
        std::min({1.0, double(shorterSide) / shorter, double(longerSide) / longer});
    // A very narrow picture could round to nothing: 10000 by 3 at a factor of 0.1 has a height of
    // 0.3, which is raised to 1.
    const int width = std::max(1, int(std::lround(source->stored().width * factor)));
    const int height = std::max(1, int(std::lround(source->stored().height * factor)));
    graphics::DecodeFailure why{};
    auto image = source->decodeLeaving(std::max(width, height), true, &why);
    if (!image) {
        setError(error, unreadable(asset, why));
        return std::nullopt;
    }
    // Flattened before the resize, so that the scaling mixes opaque colours and not the hidden
    // ones of transparent pixels.
    flattenOnWhite(*image);
    // The decoder may return a size other than the target, and the resize makes up the difference.
    // Width and height are still those of the stored picture here; the turn comes last, on the
    // smaller image.
    if (image->width() != width || image->height() != height)
        *image = image->resized(width, height, graphics::InterpolationQuality::High);
    return graphics::orientedImage(*image, source->orientation());
}

// Gives the upright size, the same coordinates in which imagePart takes its rectangle.
std::optional<graphics::PixelSize> PhotoLibrary::pixelSize(const PhotoAsset& asset, Error* error) {
    // From the header, in the file's first megabyte (a HEIC's boxes, wherever they lie).
    const auto source = openPhoto(asset, error);
    return source ? std::optional(source->upright()) : std::nullopt;
}

// Cuts a rectangle, given in upright coordinates, out of a photo without scaling it to an exact
// size. The rectangle is clipped, mapped to the stored picture, mapped again to the reduced
// picture, decoded with whatever surrounds it, trimmed and turned. When atLeast is zero or
// negative, the part is decoded at full size.
std::optional<graphics::Image> PhotoLibrary::imagePart(const PhotoAsset& asset,
                                                       graphics::PixelRect rect, int atLeast,
                                                       Error* error) {
    const auto source = openPhoto(asset, error);
    if (!source)
        return std::nullopt;
    const graphics::PixelSize upright = source->upright();
    // Clips to the photo: with a width of 4000, x = -100 and width 300 leave 0 to 200. The far
    // edges are added in long long because the sum could overflow an int.
    const int x0 = std::clamp(rect.x, 0, upright.width), y0 = std::clamp(rect.y, 0, upright.height);
    const int x1 =
        int(std::clamp<long long>(static_cast<long long>(rect.x) + rect.width, 0, upright.width));
    const int y1 =
        int(std::clamp<long long>(static_cast<long long>(rect.y) + rect.height, 0, upright.height));
    if (x1 <= x0 || y1 <= y0) {
        setError(error, photoLibraryError(kPhotoLibraryUnreadable,
                                          "the part asked for lies outside the photo"));
        return std::nullopt;
    }
    const graphics::PixelRect stored = source->storedPart(x0, y0, x1, y1);
    // Only a JPEG's and a WebP's decoders read at a fraction of their size; others come whole.
    const int reduction =
        source->decodesReduced() && atLeast > 0
            ? graphics::decodeReductionFor(std::max(stored.width, stored.height), atLeast)
            : 1;
    // The part in the reduced picture: the decoder rounds its lengths up, so its pixel k covers
    // the stored pixels from k · reduction on.
    const auto down = [&](int v) { return v / reduction; };
    // The start rounds down and the end rounds up, so no asked pixel is lost. With a reduction of
    // 4, stored columns 10 to 30 become reduced columns 2 to 7, which cover stored columns 8 to
    // 31.
    const auto up = [&](int v) { return (v + reduction - 1) / reduction; };
    const graphics::PixelRect wanted{down(stored.x), down(stored.y),
                                     up(stored.x + stored.width) - down(stored.x),
                                     up(stored.y + stored.height) - down(stored.y)};
    graphics::PixelRect origin;
    graphics::DecodeFailure why{};
    auto decoded = source->decodeRegion(reduction, wanted, &origin, &why);
    if (!decoded) {
        setError(error, unreadable(asset, why));
        return std::nullopt;
    }
    // What the decoder gave covers the part (whole blocks, or a PNG whole): the part is cut.
    const int cutX = std::clamp(wanted.x - origin.x, 0, decoded->width());
    const int cutY = std::clamp(wanted.y - origin.y, 0, decoded->height());
    const int cutWidth = std::min(wanted.width, decoded->width() - cutX);
    const int cutHeight = std::min(wanted.height, decoded->height() - cutY);
    if (cutWidth <= 0 || cutHeight <= 0) {
        setError(error, unreadable(asset));
        return std::nullopt;
    }
    // When the decoded area is exactly the part, its buffer is moved instead of copied.
    graphics::Image part =
        cutX == 0 && cutY == 0 && cutWidth == decoded->width() && cutHeight == decoded->height()
            ? std::move(*decoded)
            : decoded->cropped(cutX, cutY, cutWidth, cutHeight);
    // Releases the larger decoded picture before the part is flattened and turned, so they are not
    // held in memory together.
    decoded.reset();
    flattenOnWhite(part);
    return graphics::orientedImage(part, source->orientation());
}

// The file size joins the time stamp to catch a replacement that kept its modification time, and
// the side gives each thumbnail size its own entry. A missing file still yields a key, as these
// calls report through ec.
std::string PhotoLibrary::thumbnailKey(const PhotoAsset& asset, int side) {
    // A photo replaced under the same name gets a new key.
    std::error_code ec;
    const auto stamp = fs::last_write_time(asset.file, ec).time_since_epoch().count();
    const auto bytesOnDisk = fs::file_size(asset.file, ec);
    return asset.file.string() + "|" + std::to_string(side) + "|" + std::to_string(stamp) + "|" +
           std::to_string(bytesOnDisk);
}

// Looks in the cache without decoding; a miss returns nothing and starts no work. The file is
// still asked for its time and size to form the key.
std::optional<graphics::Image> PhotoLibrary::keptThumbnail(const PhotoAsset& asset, int side) {
    if (side <= 0 || authorizationStatus() != PhotoAuthorizationStatus::Authorized)
        return std::nullopt;
    return thumbnails_.objectForKey(thumbnailKey(asset, side));
}

std::optional<graphics::Image> PhotoLibrary::thumbnail(const PhotoAsset& asset, int side,
                                                       Error* error) {
    if (side <= 0) {
        setError(error,
                 photoLibraryError(kPhotoLibraryUnreadable, "a thumbnail needs a positive size"));
        return std::nullopt;
    }
    // Checked before the cache, so thumbnails made earlier are withheld once access is no longer
    // authorized.
    if (!authorised(error))
        return std::nullopt;
    const std::string key = thumbnailKey(asset, side);
    if (auto cached = thumbnails_.objectForKey(key))
        return cached;
    auto thumb = readThumbnail(asset, side, error);
    // Failures are not cached, so the next request tries the file again.
    if (thumb)
        thumbnails_.setObject(*thumb, key);
    return thumb;
}

// Makes the thumbnail without looking in the cache or adding to it. It tests side itself, because
// squareThumbnail divides by it.
std::optional<graphics::Image> PhotoLibrary::readThumbnail(const PhotoAsset& asset, int side,
                                                           Error* error) {
    if (side <= 0) {
        setError(error,
                 photoLibraryError(kPhotoLibraryUnreadable, "a thumbnail needs a positive size"));
        return std::nullopt;
    }
    const auto source = openPhoto(asset, error);
    if (!source)
        return std::nullopt;
    // The centre square is the same part of the picture upright or turned: it is cut from the
    // stored picture and only the small square is turned.
    graphics::DecodeFailure why{};
    auto image = source->decodeLeaving(side, false, &why);
    if (!image) {
        setError(error, unreadable(asset, why));
        return std::nullopt;
    }
    flattenOnWhite(*image);
    return graphics::orientedImage(squareThumbnail(*image, side), source->orientation());
}

// Encoding is slow, so it runs on a background queue with a copy of the image. An empty image is
// refused at once, but its completion still goes through the main queue like the others.
void PhotoLibrary::writeImage(const graphics::Image& image, WriteCompletion completion) {
    if (image.empty()) {
        auto error = photoLibraryError(kPhotoLibraryWriteFailed, "an empty image cannot be saved");
        foundation::dispatch::main([completion = std::move(completion), error] {
            if (completion)
                completion(std::nullopt, error);
        });
        return;
    }
    // The task holds the shared library's pointer instead of this, so the write goes to the shared
    // instance.
    auto self = foundation::Shared<PhotoLibrary>::pointer();
    foundation::dispatch::global([self, image, completion = std::move(completion)]() mutable {
        self->finishWrite(graphics::encodeJPEG(image, 0.9), std::move(completion));
    });
}

// Stores the bytes as given, without encoding them again, once finishWrite has found them to be a
// JPEG that decodes.
void PhotoLibrary::writeImageData(std::vector<std::uint8_t> jpeg, WriteCompletion completion) {
    auto self = foundation::Shared<PhotoLibrary>::pointer();
    foundation::dispatch::global(
        [self, jpeg = std::move(jpeg), completion = std::move(completion)]() mutable {
            self->finishWrite(std::move(jpeg), std::move(completion));
        });
}

// Checks, stores and indexes one photo, then reports. Exactly one of url and failure is set by the
// time the result is sent to the main queue.
void PhotoLibrary::finishWrite(std::vector<std::uint8_t> jpeg, WriteCompletion completion) {
    std::optional<std::string> url;
    std::optional<Error> failure;
    Error error;
    // The data is decoded in full, beyond the check of its first bytes, so that a file which
    // merely begins as a JPEG is refused before anything is written.
    if (!authorised(&error)) {
        failure = error;
    } else if (graphics::detectFormat(jpeg) != graphics::ImageFormat::JPEG ||
               !graphics::decodeImage(jpeg)) {
        failure = photoLibraryError(kPhotoLibraryWriteFailed, "the data is not a JPEG image");
    } else {
        // Held from loading to saving the index: saveIndex replaces the whole file, so another
        // write in between would lose its entry.
        std::lock_guard lock(mutex_);
        // Must come before the photo is written. loadIndex creates the saved photos folder, and if
        // it ran afterwards it would find the new file and list it under an identifier of its own.
        Json index = loadIndex();
        const std::string id = newIdentifier();
        const std::string file = id + ".JPG";
        const fs::path path = folder() / kSavedPhotosName / file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(jpeg.data()),
                  static_cast<std::streamsize>(jpeg.size()));
        // Closing flushes the buffered bytes, so a full disk shows in the test that follows.
        out.close();
        if (!out) {
            failure = photoLibraryError(kPhotoLibraryWriteFailed, "the photo could not be written");
        } else {
            index["assets"].push_back({{"id", id},
                                       {"group", kSavedPhotosName},
                                       {"file", file},
                                       {"created", foundation::Clock::current().now()}});
            // The URL is handed out after the index is saved, so that a later assetForURL can find
            // it.
            if (saveIndex(index)) {
                url = urlFor(id);
            } else {
                failure = photoLibraryError(kPhotoLibraryWriteFailed,
                                            "the library index could not be written");
            }
        }
    }
    // The lock was released with its block, so the completion may call the library again. It runs
    // before the change notification, which is posted on success alone.
    foundation::dispatch::main([completion = std::move(completion), url, failure] {
        if (completion) {
            completion(url, failure);
        }
        if (url) {
            foundation::NotificationCenter::defaultCenter().post(kPhotoLibraryChangedNotification,
                                                                 nullptr, {{"url", *url}});
        }
    });
}

}  // namespace media
