#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/OperationQueue.h"
#include "platform/ui/IndexPath.h"

class FiltersManager;
class GPUImageFilterGroup;
class LirvaneFilter;
namespace graphics {
class Image;
}

// One render of an image through a whole look: the colour sliders and RGB gains, the
// filter's variant, its static blur, the user's blur and the frame, in that order. The
// filter and static blur are built inside the operation from the index path; the other
// groups come from the caller.
//
// A caller's group may be handed to the next operation once this one has finished: the
// operation takes back every link it made, so a group feeds only the render that holds it.
// Cancelled without a save path, a running render stops at the next stage boundary and
// hands nothing over; with a save path it finishes and writes the file.
class LirvaneFilterOperation : public foundation::Operation {
  public:
    using Image = std::shared_ptr<const graphics::Image>;
    using Group = std::shared_ptr<GPUImageFilterGroup>;
    using CompleteHandler = std::function<void(const Image& image)>;

    LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter, Group withBlurFilterGroup,
                           Group withColorSettingFilterGroup, Group withColorFilterGroup,
                           Group withFrameImageFilter, int withRotation);
    LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter, Group withBlurFilterGroup,
                           Group withColorSettingFilterGroup, Group withColorFilterGroup);
    LirvaneFilterOperation(Image image, const ui::IndexPath& withFilter);
    ~LirvaneFilterOperation() override;

    // Called on the thread that runs the operation.
    void setCompleteHandler(CompleteHandler handler) { completeHandler_ = std::move(handler); }

    const Image& image() const { return image_; }
    void setImage(Image image) { image_ = std::move(image); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
    const Group& blurFilterGroup() const { return blurFilterGroup_; }
    void setBlurFilterGroup(Group group) { blurFilterGroup_ = std::move(group); }
    const Group& colorSettingFilterGroup() const { return colorSettingFilterGroup_; }
    void setColorSettingFilterGroup(Group group) { colorSettingFilterGroup_ = std::move(group); }
    const Group& colorFilterGroup() const { return colorFilterGroup_; }
    void setColorFilterGroup(Group group) { colorFilterGroup_ = std::move(group); }
    const Group& frameImageFilterGroup() const { return frameImageFilterGroup_; }
    void setFrameImageFilterGroup(Group group) { frameImageFilterGroup_ = std::move(group); }
    int rotation() const { return rotation_; }
    void setRotation(int rotation) { rotation_ = rotation; }
    // The filter and variant the caller resolved on its own thread, with the manager that
    // builds their look. Once set, the index path is not read: the render never looks into
    // the shared list, which the main thread may change while it runs.
    struct ResolvedFilter {
        std::shared_ptr<const LirvaneFilter> filter;
        long variant = 0;
        std::shared_ptr<const FiltersManager> manager;
    };
    void setResolvedFilter(ResolvedFilter filter);
    const std::optional<ResolvedFilter>& resolvedFilter() const { return resolvedFilter_; }
    // When not empty, the rendered image is also written there as JPEG (quality 0.9).
    const std::optional<std::string>& saveFilePath() const { return saveFilePath_; }
    void setSaveFilePath(std::optional<std::string> path) { saveFilePath_ = std::move(path); }

  protected:
    void main() override;

  private:
    bool hasSavePath() const { return saveFilePath_ && !saveFilePath_->empty(); }
    // Cancelled with nothing left to write: the render may stop.
    bool shouldStop() const { return isCancelled() && !hasSavePath(); }

    CompleteHandler completeHandler_;
    Image image_;
    ui::IndexPath indexPath_;
    Group blurFilterGroup_;
    Group colorSettingFilterGroup_;
    Group colorFilterGroup_;
    Group frameImageFilterGroup_;
    int rotation_ = 0;
    std::optional<std::string> saveFilePath_;
    std::optional<ResolvedFilter> resolvedFilter_;
    // The render counts as in flight from its making until its main() ends (a
    // gpu::KernelPool::Foreground): work in the background gives way while it waits in its queue
    // too.
    std::shared_ptr<void> inFlight_;
};
