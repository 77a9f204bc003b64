#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/net/HTTPRequestOperation.h"

namespace net {

using ImagePtr = std::shared_ptr<const graphics::Image>;

// A request whose answer is a JPEG or PNG picture. The body is decoded on a worker (never
// on the main or the network thread), then passed through the optional processing block
// (also on the worker) before the handlers run on the main queue. Bytes that are not a
// picture, and pictures larger than maximumImagePixels(), fail with the URL-loading
// error "cannot decode content data".
class ImageRequestOperation : public HTTPRequestOperation {
  public:
    using ImageSuccess = std::function<void(
        const URLRequest& request, const HTTPURLResponse& response, const ImagePtr& image)>;
    using ImageFailure =
        std::function<void(const URLRequest& request, const HTTPURLResponse* response,
                           const foundation::Error& error)>;
    using ImageProcessing = std::function<graphics::Image(const graphics::Image& image)>;

    static std::shared_ptr<ImageRequestOperation> imageRequestOperationWithRequest(
        URLRequest request, ImageProcessing imageProcessingBlock, ImageSuccess success,
        ImageFailure failure);
    explicit ImageRequestOperation(URLRequest request);

    // The most pixels a picture from the network may have: the setting
    // "net.maximumImagePixels", 16 megapixels (4096 × 4096) unless set; never more than
    // graphics::kMaximumImagePixels (also what 0 means).
    static std::uint64_t maximumImagePixels();

    void setImageProcessingBlock(ImageProcessing block) { processing_ = std::move(block); }
    // The decoded (and processed) picture; null until then or when decoding failed.
    const ImagePtr& responseImage() const { return image_; }

    std::string requestKind() const override { return "image"; }

  protected:
    void processResponse() override;
    // Decoding is never left to the network thread.
    bool processesResponseQuickly() const override { return false; }

  private:
    ImageProcessing processing_;
    ImagePtr image_;
};

}  // namespace net
