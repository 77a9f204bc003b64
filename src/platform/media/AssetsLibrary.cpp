#include "platform/media/AssetsLibrary.h"

namespace media {

PhotoAuthorizationStatus AssetsLibrary::authorizationStatus() {
    return PhotoLibrary::authorizationStatus();
}

std::vector<PhotoGroup> AssetsLibrary::groups(unsigned types, foundation::Error* error) const {
    return PhotoLibrary::shared().groups(types, error);
}

std::vector<PhotoAsset> AssetsLibrary::assets(const PhotoGroup& group,
                                              foundation::Error* error) const {
    return PhotoLibrary::shared().assets(group.name, error);
}

std::optional<PhotoAsset> AssetsLibrary::assetForURL(const std::string& url,
                                                     foundation::Error* error) const {
    return PhotoLibrary::shared().assetForURL(url, error);
}

std::optional<graphics::Image> AssetsLibrary::thumbnail(const PhotoAsset& asset,
                                                        foundation::Error* error) const {
    return PhotoLibrary::shared().thumbnail(asset, 150, error);
}

std::optional<graphics::Image> AssetsLibrary::fullScreenImage(const PhotoAsset& asset,
                                                              int maximumSide,
                                                              foundation::Error* error) const {
    return PhotoLibrary::shared().fullScreenImage(asset, maximumSide, error);
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const graphics::Image& image,
                                                 PhotoLibrary::WriteCompletion completion) const {
    PhotoLibrary::shared().writeImage(image, std::move(completion));
}

}  // namespace media
