#pragma once

#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

// What the photo-library manager tells the screen on top. Every method is optional (its
// default does nothing).
class LRVAlbumLibraryManagerDelegate {
  public:
    virtual ~LRVAlbumLibraryManagerDelegate() = default;

    virtual void failedToSaveImageToAlbumLibraryWithError(const foundation::Error& error) {}
    // The saved photo's asset URL.
    virtual void succeedToSaveImageToAlbumLibraryWithURL(const std::string& assetURL) {}
    // The application may not use the photo library.
    virtual void accessAlbumLibraryDenied() {}
    // The newest photo's thumbnail.
    virtual void succeedToGetLatestPhotoInAlbumLibrary(const graphics::Image& image) {}
    // The library changed and the manager holds a new library object: groups and photos
    // read before are out of date.
    virtual void didReloadAssetsLibrary() {}
};
