#include "platform/net/ImageRequestOperation.h"

#include <span>

#include "platform/foundation/Config.h"
#include "platform/graphics/ImageIO.h"

namespace net {
namespace {

constexpr double kDefaultMaximumImagePixels = 16.0 * 1024 * 1024;

}  // namespace

std::uint64_t ImageRequestOperation::maximumImagePixels() {
    double limit =
        foundation::Config::shared().number("net.maximumImagePixels", kDefaultMaximumImagePixels);
    // 0 (or less): no lower limit than that of every picture.
    if (!(limit >= 1))
        return graphics::kMaximumImagePixels;
    return limit >= double(graphics::kMaximumImagePixels) ? graphics::kMaximumImagePixels
                                                          : static_cast<std::uint64_t>(limit);
}

ImageRequestOperation::ImageRequestOperation(URLRequest request)
    : HTTPRequestOperation(std::move(request)) {}

std::shared_ptr<ImageRequestOperation> ImageRequestOperation::imageRequestOperationWithRequest(
    URLRequest request, ImageProcessing imageProcessingBlock, ImageSuccess success,
    ImageFailure failure) {
    auto op = std::make_shared<ImageRequestOperation>(std::move(request));
    op->setImageProcessingBlock(std::move(imageProcessingBlock));
    op->setCompletionBlockWithSuccess(
        [success = std::move(success)](HTTPRequestOperation& operation) {
            auto& self = static_cast<ImageRequestOperation&>(operation);
            if (success)
                success(self.request(), *self.response(), self.responseImage());
        },
        [failure = std::move(failure)](HTTPRequestOperation& operation,
                                       const foundation::Error& error) {
            if (failure)
                failure(operation.request(), operation.response(), error);
        });
    return op;
}

void ImageRequestOperation::processResponse() {
    HTTPRequestOperation::processResponse();
    if (error())
        return;
    const std::string& data = responseData();
    auto image =
        graphics::decodeImage(std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                              maximumImagePixels());
    if (!image) {
        mutableError() = foundation::Error(
            foundation::kURLErrorDomain, foundation::kURLErrorCannotDecodeContentData,
            {{foundation::kLocalizedDescriptionKey, "cannot decode content data"},
             {"NSErrorFailingURLStringKey", request().URL()}});
        return;
    }
    if (processing_) {
        image_ = std::make_shared<const graphics::Image>(processing_(*image));
    } else {
        image_ = std::make_shared<const graphics::Image>(std::move(*image));
    }
}

}  // namespace net
