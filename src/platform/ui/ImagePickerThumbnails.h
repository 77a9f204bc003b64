#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Cache.h"
#include "platform/graphics/Image.h"

namespace media {
struct PhotoAsset;
}  // namespace media

namespace ui {

// The photo picker's square thumbnails: read off the main thread one after another, the ones a
// screen shows now first (what it no longer shows is not read), and kept in a cache bounded by
// their bytes, which the picker sizes to a few screens of them and empties when it goes. A photo
// that cannot be read is kept as why, so its cell says so without reading it again. Used on the
// main thread.
class ImagePickerThumbnails : public std::enable_shared_from_this<ImagePickerThumbnails> {
  public:
    static constexpr int kSide = 150;
    static constexpr std::size_t kBytesEach = std::size_t(kSide) * kSide * 4;
    // A photo that could not be read costs its reason and its entry: counted as this.
    static constexpr std::size_t kFailureBytes = 256;

    // What was read of a photo: its thumbnail, or why there is none.
    struct Thumbnail {
        graphics::Image image;
        std::string failure;
    };

    explicit ImagePickerThumbnails(std::size_t byteLimit);

    // The thumbnail when it has been read (nothing read here).
    std::optional<Thumbnail> kept(const media::PhotoAsset& asset);
    // The photos whose thumbnails the screen shows now, in the order they are wanted: those not
    // kept are read in that order, and those asked for before and not here are not read.
    void want(const std::vector<media::PhotoAsset>& assets);
    // Called on the main thread with each photo whose thumbnail has been read.
    void setReadHandler(std::function<void(const media::PhotoAsset&)> handler) {
        read_ = std::move(handler);
    }
    // Lets go of every thumbnail and of what was to be read (a read under way is dropped).
    void releaseAll();

    bool reading() const { return inFlight_; }
    std::size_t keptBytes() const { return cache_.totalCost(); }
    std::size_t byteLimit() const { return cache_.totalCostLimit(); }
    void setByteLimit(std::size_t bytes) { cache_.setTotalCostLimit(bytes); }

  private:
    static std::string keyOf(const media::PhotoAsset& asset);
    void readNext();

    foundation::Cache<std::string, Thumbnail> cache_;
    std::deque<std::shared_ptr<const media::PhotoAsset>> queue_;
    std::function<void(const media::PhotoAsset&)> read_;
    bool inFlight_ = false;
    std::uint64_t generation_ = 0;
};

}  // namespace ui
