/*
 * Stores the picture sources handed to a filter group one by one, leaving out null ones so the
 * list stays usable.
 */
#include "app/filters/CustomGPUImageFilterGroup.h"

#include "platform/gpu/GPUImagePicture.h"

CustomGPUImageFilterGroup::CustomGPUImageFilterGroup() = default;
CustomGPUImageFilterGroup::~CustomGPUImageFilterGroup() = default;

void CustomGPUImageFilterGroup::addPicture(std::shared_ptr<GPUImagePicture> picture) {
    if (picture)
        imagePictures_.push_back(std::move(picture));
}
