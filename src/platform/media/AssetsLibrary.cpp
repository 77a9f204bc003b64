/*
 * Hands each request to the one PhotoLibrary picked up at construction, adding a fixed thumbnail
 * size and reducing a group to its name. Reads, the in-memory lookup and saves therefore all go
 * through that same object for as long as the instance lives. The authorization check is static
 * and needs no instance.
 */
#include "platform/media/AssetsLibrary.h"

#include "platform/foundation/Shared.h"

namespace media {

AssetsLibrary::AssetsLibrary() : library_(foundation::Shared<PhotoLibrary>::pointer()) {}

PhotoAuthorizationStatus AssetsLibrary::authorizationStatus() {
    return PhotoLibrary::authorizationStatus();
}

std::vector<PhotoGroup> AssetsLibrary::groups(unsigned types, foundation::Error* error) const {
    return library_->groups(types, error);
}

std::vector<PhotoAsset> AssetsLibrary::assets(const PhotoGroup& group,
                                              foundation::Error* error) const {
    // Only the name goes down; the group's other fields, such as its count, play no part in the
    // lookup.
    return library_->assets(group.name, error);
}

std::optional<PhotoAsset> AssetsLibrary::assetForURL(const std::string& url,
                                                     foundation::Error* error) const {
    return library_->assetForURL(url, error);
}

std::optional<graphics::Image> AssetsLibrary::thumbnail(const PhotoAsset& asset,
                                                        foundation::Error* error) const {
    return library_->thumbnail(asset, 150, error);
}

std::optional<graphics::Image> AssetsLibrary::keptThumbnail(const PhotoAsset& asset) const {
    // The same 150 as in thumbnail(), so both ask for one size; change the two together.
    return library_->keptThumbnail(asset, 150);
}

std::optional<graphics::Image> AssetsLibrary::fullScreenImage(const PhotoAsset& asset,
                                                              int maximumSide,
                                                              foundation::Error* error) const {
    return library_->fullScreenImage(asset, maximumSide, error);
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const graphics::Image& image,
                                                 PhotoLibrary::WriteCompletion completion) const {
    library_->writeImage(image, std::move(completion));
}

}  // namespace media
