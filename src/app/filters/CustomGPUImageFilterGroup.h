#pragma once

#include <memory>
#include <vector>

#include "platform/gpu/GPUImageFilterGroup.h"

class GPUImagePicture;

// The filter group every look, static filter and adjustment of the filter engine is built
// as: besides its filters it holds the picture sources that feed their second inputs, so a
// picture lives exactly as long as the group that uses it.
class CustomGPUImageFilterGroup : public GPUImageFilterGroup {
  public:
    using Pictures = std::vector<std::shared_ptr<GPUImagePicture>>;

    CustomGPUImageFilterGroup();
    ~CustomGPUImageFilterGroup() override;

    Pictures& imagePictures() { return imagePictures_; }
    const Pictures& imagePictures() const { return imagePictures_; }
    void setImagePictures(Pictures pictures) { imagePictures_ = std::move(pictures); }
    void addPicture(std::shared_ptr<GPUImagePicture> picture);

  private:
    Pictures imagePictures_;
};
