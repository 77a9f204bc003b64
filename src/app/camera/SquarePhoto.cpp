/*
 * Turns a camera shot or a picked picture into the square working photo by chaining the image
 * helpers, with a background variant that hands its result back on the main thread.
 */
#include "app/camera/SquarePhoto.h"

#include <utility>

#include "app/uikit/UIImage+CoreImage.h"
#include "app/uikit/UIImage+Resize.h"
#include "platform/foundation/Dispatch.h"

graphics::Image SquarePhoto::fromShot(const std::vector<std::uint8_t>& jpeg, double zoom,
                                      std::int32_t orientation, bool frontCamera) {
    return CoreImage::imageFromOriginalData(jpeg, zoom, orientation, frontCamera, kSide);
}

void SquarePhoto::fromShotInBackground(const std::vector<std::uint8_t>& jpeg, double zoom,
                                       std::int32_t orientation, bool frontCamera,
                                       std::function<void(graphics::Image)> done) {
    namespace dispatch = foundation::dispatch;
    // The block copies the JPEG bytes, since the caller's vector may be gone before the work
    // starts.
    dispatch::global(dispatch::Priority::Default,
                     [jpeg, zoom, orientation, frontCamera, done = std::move(done)] {
                         auto photo = fromShot(jpeg, zoom, orientation, frontCamera);
                         dispatch::main([done, photo = std::move(photo)] { done(photo); });
                     });
}

graphics::Image SquarePhoto::fromPicked(const graphics::Image& picture) {
    // A square part needs no padding: drawing it on a square of its own size would only copy
    // it whole.
    if (picture.width() == picture.height())
        return Resize::resizeImageWithSize(picture, {kSide, kSide});
    // A 4000 × 3000 picture is first padded to 4000 × 4000, so after scaling it fills 640 × 480 of
    // the square instead of being stretched.
    return Resize::resizeImageWithSize(Resize::drawImageForNormal(picture), {kSide, kSide});
}
