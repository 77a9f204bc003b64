#include "app/filters/LirvaneFilterOperation.h"

#include <cassert>
#include <utility>
#include <vector>

#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/FiltersManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFilterGroup.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/KernelPool.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace {

// The links a render made, taken back when it is over: a caller's group may go on to the
// next render, and must then feed that render alone.
class Links {
  public:
    Links() = default;
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;
    ~Links() { takeBackNow(); }

    void link(const std::shared_ptr<GPUImageOutput>& from,
              const std::shared_ptr<GPUImageInput>& to) {
        from->addTarget(to);
        links_.emplace_back(from, to);
    }
    void takeBackNow() {
        if (!links_.empty())
            takeBack(std::exchange(links_, {}));
    }
    // Without waiting for a render still queued: the links go once it has run, before
    // anything queued later links the same groups again.
    void takeBackLater() {
        GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(
            [links = std::exchange(links_, {})]() mutable { takeBack(std::move(links)); });
    }

  private:
    using List =
        std::vector<std::pair<std::shared_ptr<GPUImageOutput>, std::shared_ptr<GPUImageInput>>>;
    static void takeBack(List links) {
        for (const auto& [from, to] : links)
            from->removeTarget(to);
    }
    List links_;
};

}  // namespace

LirvaneFilterOperation::LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter,
                                               Group withBlurFilterGroup,
                                               Group withColorSettingFilterGroup,
                                               Group withColorFilterGroup,
                                               Group withFrameImageFilter, int withRotation)
    : image_(std::move(image)),
      indexPath_(withFilter),
      blurFilterGroup_(std::move(withBlurFilterGroup)),
      colorSettingFilterGroup_(std::move(withColorSettingFilterGroup)),
      colorFilterGroup_(std::move(withColorFilterGroup)),
      frameImageFilterGroup_(std::move(withFrameImageFilter)),
      rotation_(withRotation),
      inFlight_(std::make_shared<gpu::KernelPool::Foreground>()) {}

LirvaneFilterOperation::LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter,
                                               Group withBlurFilterGroup,
                                               Group withColorSettingFilterGroup,
                                               Group withColorFilterGroup)
    : LirvaneFilterOperation(std::move(image), withFilter, std::move(withBlurFilterGroup),
                             std::move(withColorSettingFilterGroup),
                             std::move(withColorFilterGroup), nullptr, 0) {}

LirvaneFilterOperation::LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter)
    : LirvaneFilterOperation(std::move(image), withFilter, nullptr, nullptr, nullptr, nullptr, 0) {}

LirvaneFilterOperation::~LirvaneFilterOperation() = default;

void LirvaneFilterOperation::setResolvedFilter(ResolvedFilter filter) {
    resolvedFilter_ = std::move(filter);
}

void LirvaneFilterOperation::main() {
    // Reading back waits for the processing queue.
    assert(!GPUImageContext::isProcessingQueueCurrent() && "renders run off the processing queue");
    // The render's in-flight mark, held since the operation was made (work in the background
    // gives way meanwhile): let go of when this work ends, even while the operation is still held.
    const std::shared_ptr<void> inFlight = std::move(inFlight_);
    const graphics::Size size = image_ ? image_->size() : graphics::Size{};
    const bool hasCallerStage =
        colorSettingFilterGroup_ || colorFilterGroup_ || blurFilterGroup_ || frameImageFilterGroup_;
    // Stage boundaries: a cancelled render that would hand something over stops here. One
    // that has nothing to do hands the source image over whatever happens.
    if (hasCallerStage && shouldStop())
        return;
    std::shared_ptr<GPUImageFilterGroup> filterGroup;
    std::shared_ptr<GPUImageFilterGroup> staticBlur;
    auto buildLook = [&](auto&& buildFilter, auto&& buildStaticBlur) {
        filterGroup = buildFilter();
        if ((hasCallerStage || filterGroup) && shouldStop())
            return false;
        staticBlur = buildStaticBlur();
        return true;
    };
    if (resolvedFilter_) {
        // Named rather than bound: the lambdas below capture them.
        const auto& filter = resolvedFilter_->filter;
        const auto& variant = resolvedFilter_->variant;
        const auto& manager = resolvedFilter_->manager;
        if (filter && manager &&
            !buildLook(
                [&] {
                    return manager->filterGroupWithFilter(*filter, variant, size, image_,
                                                          rotation_);
                },
                [&] {
                    return manager->staticBlurFilterWithFilter(*filter, variant, size, image_,
                                                               rotation_);
                }))
            return;
    } else {
        auto& manager = FiltersManager::sharedManager();
        if (!buildLook(
                [&] { return manager.filterGroupWithIndex(indexPath_, size, image_, rotation_); },
                [&] {
                    return manager.staticBlurFilterWithIndex(indexPath_, size, image_, rotation_);
                }))
            return;
    }

    std::vector<Group> stages;
    for (const Group& stage : {colorSettingFilterGroup_, colorFilterGroup_, filterGroup, staticBlur,
                               blurFilterGroup_, frameImageFilterGroup_}) {
        if (stage)
            stages.push_back(stage);
    }
    if (stages.empty() || !image_ || image_->empty()) {
        if (completeHandler_)
            completeHandler_(image_);
        return;
    }
    if (shouldStop())
        return;

    auto picture = std::make_shared<GPUImagePicture>(*image_);
    Links links;
    links.link(picture, stages.front());
    for (std::size_t i = 1; i < stages.size(); ++i)
        links.link(stages[i - 1], stages[i]);
    picture->processImage();
    if (shouldStop()) {
        links.takeBackLater();
        return;
    }
    auto rendered =
        std::make_shared<const graphics::Image>(stages.back()->imageFromCurrentFramebuffer());
    links.takeBackNow();
    if (hasSavePath() && !rendered->empty()) {
        const auto data = graphics::encodeJPEG(*rendered, 0.9);
        // A file that cannot be written is not the render's failure.
        (void)foundation::FileManager::writeToFile(data, *saveFilePath_, true);
    }
    if (completeHandler_ && !isCancelled())
        completeHandler_(rendered);
}
