/*
 * Answers whether the photo library may be used and saves single images to it. The permission
 * questions first check the system version, because systems below 6 are treated as usable without
 * asking for an authorization status.
 */
#include "app/service/AssetsLibraryHelper.h"

#include <cstdlib>

#include "app/support/NSString+LRVUtilities.h"
#include "platform/media/AssetsLibrary.h"

bool AssetsLibraryHelper::isMoreThanOS6() {
    const std::string version = LRVUtilities::systemVersionString();
    const std::string first = version.substr(0, version.find('.'));
    // Compares as a number, so "10.2" gives 10 and passes, where a text comparison would put it
    // below "6". A version without a dot is taken whole.
    return std::atoi(first.c_str()) > 5;
}

void AssetsLibraryHelper::writeImageToSavedPhotosAlbum(const graphics::Image& image,
                                                       Completion completion) {
    media::AssetsLibrary library;
    library.writeImageToSavedPhotosAlbum(image, std::move(completion));
}

int AssetsLibraryHelper::getAlbumPrivacyState() {
    if (!isMoreThanOS6())
        return 0;
    switch (media::AssetsLibrary::authorizationStatus()) {
        case media::PhotoAuthorizationStatus::Authorized:
            return 0;
        case media::PhotoAuthorizationStatus::NotDetermined:
            return -2;
        default:
            return -1;
    }
}

bool AssetsLibraryHelper::isNotAuthorized() {
    // Also true while the user has not been asked yet, the case getAlbumPrivacyState reports as
    // -2.
    return isMoreThanOS6() && media::AssetsLibrary::authorizationStatus() !=
                                  media::PhotoAuthorizationStatus::Authorized;
}
