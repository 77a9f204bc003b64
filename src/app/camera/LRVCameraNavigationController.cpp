#include "app/camera/LRVCameraNavigationController.h"

#include "app/camera/LRVCamera.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/Shared.h"
#include "platform/gpu/TexturePool.h"
#include "platform/media/CaptureSession.h"

LRVCameraNavigationController::~LRVCameraNavigationController() {
    releaseSceneMemory();
}

void LRVCameraNavigationController::releaseSceneMemory() {
    // Only what exists: none of these is worth making to empty it.
    if (foundation::Shared<OverlayTextureCache>::exists())
        OverlayTextureCache::shared().removeAllObjects();
    if (foundation::Shared<SourceImageTextureCache>::exists())
        SourceImageTextureCache::shared().removeAllObjects();
    // The next photo is analysed before its looks are built.
    if (auto filters = FiltersManager::weakSelf().lock())
        filters->setLastImageHighlightPoints({});
    // The live picture is made anew, on the session's next frames, when the camera opens.
    if (foundation::Shared<LRVCamera>::exists()) {
        auto& camera = LRVCamera::sharedCamera();
        camera.setPreviewLayer(nullptr);
        if (const auto& session = camera.captureSession())
            session->releaseFrames();
    }
    gpu::TexturePool::shared().purge();
}

void LRVCameraNavigationController::closeWithTabIndex(unsigned long tabIndex) {
    RootSceneNavigation::switchSceneWithSceneType(RootSceneNavigation::LRVRootSceneTypeMainTabBar,
                                                  static_cast<unsigned>(tabIndex), true, nullptr);
}

void LRVCameraNavigationController::close() {
    closeWithTabIndex(0);
}
