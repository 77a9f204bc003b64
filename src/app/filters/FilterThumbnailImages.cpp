/*
 * Turns the thumbnail names of a filter into pictures, looking each name up first among the
 * application's images and then in the caches folder. An empty image stands for "no picture"
 * throughout, so one bad name never stops the others.
 */
#include "app/filters/FilterThumbnailImages.h"

#include "app/filters/FileNameManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"

std::vector<graphics::Image> FilterThumbnailImages::imagesOfFilter(const LirvaneFilter& filter) {
    std::vector<graphics::Image> images;
    const auto& thumbnail = filter.thumbnail();
    if (!thumbnail || !thumbnail->fileNames())
        return images;
    for (const auto& name : *thumbnail->fileNames()) {
        auto image = imageNamed(name);
        if (!image.empty())
            images.push_back(std::move(image));
    }
    return images;
}

graphics::Image FilterThumbnailImages::imageNamed(const std::string& name) {
    // The names come from the downloaded list: only plain names, read inside the folder.
    if (!kits::ZipArchive::isSafePathComponent(name))
        return {};
    auto image = graphics::Image::named(name);
    if (!image.empty())
        return image;
    // A missing or undecodable file becomes an empty image, which imagesOfFilter leaves out; its
    // result can therefore be shorter than the list of names.
    auto file = graphics::decodeImageFile(FileNameManager::getCachesDirectory("thumbnail") / name);
    return file ? *file : graphics::Image();
}
