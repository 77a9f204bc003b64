/*
 * Runs a chain of single background reads: a request replaces the queue and starts the chain, and
 * each result is stored on the main thread, reported, and followed by the next read. The queue,
 * the cache and the in-flight flag are touched on the main thread alone, so they need no lock. A
 * generation number tells results of the present chain from those begun before everything was let
 * go.
 */
#include "platform/ui/ImagePickerThumbnails.h"

#include <set>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/media/PhotoLibrary.h"

namespace ui {

ImagePickerThumbnails::ImagePickerThumbnails(std::size_t byteLimit) {
    cache_.setTotalCostLimit(byteLimit);
}

// The file is part of the key, so a photo whose identifier stays but whose file differs is read
// anew.
std::string ImagePickerThumbnails::keyOf(const media::PhotoAsset& asset) {
    return asset.identifier + "|" + asset.file.string();
}

std::optional<ImagePickerThumbnails::Thumbnail> ImagePickerThumbnails::kept(
    const media::PhotoAsset& asset) {
    return cache_.objectForKey(keyOf(asset));
}

void ImagePickerThumbnails::want(const std::vector<media::PhotoAsset>& assets) {
    queue_.clear();
    std::set<std::string> queued;
    for (const auto& asset : assets) {
        const std::string key = keyOf(asset);
        // A photo asked for twice is queued once, and a kept failure counts as kept, so it is not
        // tried again.
        if (queued.insert(key).second && !cache_.objectForKey(key))
            queue_.push_back(std::make_shared<const media::PhotoAsset>(asset));
    }
    readNext();
}

void ImagePickerThumbnails::releaseAll() {
    // A read under way cannot be stopped; the new number makes its result be ignored, and clearing
    // the flag lets a new read start without waiting for it.
    ++generation_;
    queue_.clear();
    inFlight_ = false;
    cache_.removeAllObjects();
}

void ImagePickerThumbnails::readNext() {
    if (inFlight_ || queue_.empty())
        return;
    auto asset = queue_.front();
    queue_.pop_front();
    inFlight_ = true;
    std::weak_ptr<ImagePickerThumbnails> weakSelf = weak_from_this();
    auto library = foundation::Shared<media::PhotoLibrary>::pointer();
    const std::uint64_t generation = generation_;
    foundation::dispatch::global([weakSelf, library, asset, generation] {
        // Spares the read when the owner has gone while this waited its turn.
        if (weakSelf.expired())
            return;
        Thumbnail thumb;
        foundation::Error error;
        if (auto image = library->readThumbnail(*asset, kSide, &error)) {
            thumb.image = std::move(*image);
        } else {
            thumb.failure =
                foundation::json::string(error.userInfo(), media::kPhotoLibraryFailureReasonKey);
        }
        foundation::dispatch::main([weakSelf, asset, generation, thumb = std::move(thumb)] {
            auto me = weakSelf.lock();
            if (!me || generation != me->generation_)
                return;
            me->inFlight_ = false;
            const std::size_t cost =
                thumb.image.empty() ? kFailureBytes : thumb.image.pixels().size();
            // Stored before the handler runs, because the handler looks the thumbnail up in the
            // cache.
            me->cache_.setObject(thumb, keyOf(*asset), cost);
            if (me->read_)
                me->read_(*asset);
            // The handler may itself have asked for photos and started a read; the in-flight flag
            // then makes this call do nothing.
            me->readNext();
        });
    });
}

}  // namespace ui
