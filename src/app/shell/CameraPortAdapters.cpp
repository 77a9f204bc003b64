#include "app/shell/CameraPortAdapters.h"

#include "app/camera/CameraPorts.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/support/UserDefaultManager.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Json.h"

namespace {

using RollFlow = CameraRollFlow;

class PhotoLibraryAdapter final : public RollFlow::PhotoLibrary {
  public:
    std::shared_ptr<media::AssetsLibrary> library() override {
        return LRVAlbumLibraryManager::sharedManager().library();
    }
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
};

class CameraLogAdapter final : public RollFlow::Log {
  public:
    void stamp(UsageEvent event) override { UserLogManager::sharedManager().stamp(event); }
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    bool markOnce(const std::string& key) override {
        auto& defaults = UserDefaultManager::sharedManager();
        if (defaults.getObjectForKey(key))
            return true;
        defaults.setObjectValue(Json(key), key);
        return false;
    }
};

}  // namespace

CameraPorts CameraPortAdapters::make() {
    CameraPorts ports;
    ports.photoLibrary = std::make_shared<PhotoLibraryAdapter>();
    ports.log = std::make_shared<CameraLogAdapter>();
    return ports;
}
