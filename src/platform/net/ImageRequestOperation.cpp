#include "platform/net/ImageRequestOperation.h"

#include <span>

#include "platform/graphics/ImageIO.h"

namespace net {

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
    auto image = graphics::decodeImage(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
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
