// The camera scene lets go, when it goes, of what only its screens used.

#include <memory>

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "app/camera/LRVCamera.h"
#include "app/camera/LRVCameraNavigationController.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/OverlayTextureCache.h"
#include "app/filters/SourceImageTextureCache.h"
#include "platform/gpu/TexturePool.h"
#include "platform/graphics/Image.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ViewController.h"
#include "support/ScriptedCamera.h"

namespace {

class CameraSceneMemoryTest : public cameratest::CameraFixture {};

// What a camera session and an edit leave behind — the looks' overlay and source textures, the
// pool's spare textures, the last photo's highlight points, the live picture and its frames —
// goes with the scene; the camera makes its live picture again when it opens.
TEST_F(CameraSceneMemoryTest, WhatTheCameraAndEditorKeptGoesWithTheScene) {
    auto [device, source] = install();
    source->setFrame(graphics::Image(8, 6));
    auto scene =
        std::make_shared<LRVCameraNavigationController>(std::make_shared<ui::ViewController>());

    auto& overlays = OverlayTextureCache::shared();
    overlays.textureForKey("overlay", 4, 4, [] { return graphics::Image(4, 4); });
    auto photo = std::make_shared<const graphics::Image>(4, 4);
    SourceImageTextureCache::shared().texturesForImage(photo, "mask", [] {
        return SourceImageTextureCache::Textures{gpu::TexturePool::shared().acquire(4, 4)};
    });
    auto& pool = gpu::TexturePool::shared();
    { auto spare = pool.acquire(16, 16); }
    FiltersManager::sharedManager().setLastImageHighlightPoints({{1, 2, 3}});
    auto& camera = LRVCamera::sharedCamera();
    auto preview = camera.previewWithFrame(ui::Rect(0, 0, 320, 320));
    camera.start();
    advance(0.2);
    camera.stop();
    ASSERT_EQ(overlays.count(), 1u);
    ASSERT_EQ(SourceImageTextureCache::shared().count(), 1u);
    ASSERT_GE(pool.cachedCount(), 1u);
    ASSERT_FALSE(camera.captureSession()->latestFrame().empty());
    ASSERT_EQ(camera.previewLayer(), preview);

    // Still shown: nothing goes.
    advance(1);
    EXPECT_EQ(overlays.count(), 1u);

    scene.reset();
    EXPECT_EQ(overlays.count(), 0u);
    EXPECT_EQ(SourceImageTextureCache::shared().count(), 0u);
    EXPECT_EQ(pool.cachedCount(), 0u);
    EXPECT_TRUE(FiltersManager::sharedManager().lastImageHighlightPoints()->empty());
    EXPECT_FALSE(camera.previewLayer());
    EXPECT_TRUE(camera.captureSession()->latestFrame().empty());
    EXPECT_NE(camera.previewWithFrame(ui::Rect(0, 0, 320, 320)), preview);
}

}  // namespace
