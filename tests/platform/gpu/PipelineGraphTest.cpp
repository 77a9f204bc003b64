/*
 * Runs small filter graphs from source to read-back, then checks bilinear sampling, mipmapped
 * pictures and the reuse of textures. A source hands its framebuffer to its targets, a filter
 * renders once its inputs have arrived, and the result is read as an image or through a raw
 * output's callback. Pushing a raw source is synchronous, while processing a picture may only
 * queue the work, so a test reads an image back or waits for the queue before it looks at results.
 * The queues and the texture pool are shared by all the tests, so what one leaves there can meet
 * the next.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/gpu/GPUImageBrightnessFilter.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/GPUImageFilterGroup.h"
#include "platform/gpu/GPUImageHistogramFilter.h"
#include "platform/gpu/GPUImageNormalBlendFilter.h"
#include "platform/gpu/GPUImagePicture.h"
#include "platform/gpu/GPUImageRawDataOutput.h"
#include "platform/gpu/GPUImageScreenBlendFilter.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpu/Kernel.h"
#include "platform/gpu/KernelPool.h"
#include "platform/gpu/TextureOps.h"
#include "platform/gpu/TexturePool.h"

using namespace gputest;

TEST(PipelineGraph, TwoInputFilterWaitsForBothInputs) {
    auto blend = std::make_shared<GPUImageScreenBlendFilter>();
    auto base = RawSource::solid(2, 2, {0.5, 0.5, 0.5, 1});
    auto overlay = RawSource::solid(2, 2, {0.5, 0.5, 0.5, 1});
    base->addTarget(blend);
    overlay->addTarget(blend, 1);
    base->push();
    // With one input delivered there must be no output at all, not a blend with an empty overlay.
    EXPECT_TRUE(blend->imageFromCurrentFramebuffer().empty());
    overlay->push();
    // Screen gives 1 - (1 - 0.5)·(1 - 0.5) = 0.75. The byte for 0.5 is 128, which makes it 0.752,
    // within the tolerance.
    expectNear(pixelOf(blend->imageFromCurrentFramebuffer()), {0.75, 0.75, 0.75, 1}, kTolerance);
}

TEST(PipelineGraph, NextFreeInputSkipsTheClaimedOverlayLocation) {
    auto blend = std::make_shared<GPUImageScreenBlendFilter>();
    auto overlay = RawSource::solid(2, 2, {1, 0, 0, 1});
    // The overlay claims location 1 before there is a base, so the search for a free input has to
    // come back to 0 rather than count on from the last one claimed.
    overlay->addTarget(blend, 1);
    EXPECT_EQ(blend->nextAvailableTextureIndex(), 0);
    auto base = RawSource::solid(2, 2, {0, 0, 1, 1});
    base->addTarget(blend);
    EXPECT_EQ(blend->nextAvailableTextureIndex(), 0);  // both claimed: no free input left
    base->push();
    overlay->push();
    // Screen treats its inputs alike, so magenta shows that both frames arrived, not which
    // location each took.
    expectNear(pixelOf(blend->imageFromCurrentFramebuffer()), {1, 0, 1, 1}, kTolerance);
}

TEST(PipelineGraph, ProcessedPictureDeliversToTargetsAttachedLater) {
    auto picture = std::make_shared<GPUImagePicture>(
        graphics::Image(4, 4, std::vector<std::uint8_t>(64, 100)));
    picture->processImage();
    auto filter = std::make_shared<GPUImageBrightnessFilter>();
    filter->setBrightness(0.1f);
    // The picture was processed before this filter existed and is not processed again, so
    // attaching has to pass on the frame it already holds.
    picture->addTarget(filter);
    // 100 with alpha 100/255 premultiplies to 39; + 0.1 → 0.2529.
    auto out = pixelOf(filter->imageFromCurrentFramebuffer());
    EXPECT_NEAR(out.r, 39 / 255.0 + 0.1, kTolerance);
    // Brightness leaves alpha alone, so the byte comes through exactly and the tolerance can be
    // tiny.
    EXPECT_NEAR(out.a, 100 / 255.0, 1e-9);
}

TEST(PipelineGraph, PictureOverlayBeforeChainLinkPairsWithEveryLaterFrame) {
    auto blend = std::make_shared<GPUImageScreenBlendFilter>();
    auto overlay = std::make_shared<GPUImagePicture>(
        graphics::Image(2, 2, std::vector<std::uint8_t>(16, 128)));
    // The overlay is processed just once, before the loop. The blend has to keep that frame after
    // its first render, or the second base would have nothing to pair with.
    overlay->processImage();
    overlay->addTarget(blend, 1);
    for (int v : {0, 64}) {
        auto base = RawSource::solid(2, 2, {v / 255.0, v / 255.0, v / 255.0, 1});
        base->addTarget(blend);
        base->push();
        const double o = 64 / 255.0;  // 128 premultiplied by 128/255
        const double b = v / 255.0;
        // For v = 0 this is 0.251, the overlay alone; for v = 64 it is 1 - 0.749·0.749 = 0.439, so
        // a stale first result would not pass.
        EXPECT_NEAR(pixelOf(blend->imageFromCurrentFramebuffer()).r, 1 - (1 - o) * (1 - b),
                    kTolerance);
    }
}

TEST(PipelineGraph, GroupsNestAndForwardTargetsAndReadBack) {
    auto inner = std::make_shared<GPUImageFilterGroup>();
    auto b1 = std::make_shared<GPUImageBrightnessFilter>();
    auto b2 = std::make_shared<GPUImageBrightnessFilter>();
    b1->setBrightness(0.1f);
    b2->setBrightness(0.2f);
    inner->addFilter(b1);
    inner->addFilter(b2);
    b1->addTarget(b2);
    inner->setInitialFilters({b1});
    // The terminal filter is chosen before the group gets a target: targets added to a group
    // belong on its last filter, here b2, so that they receive the finished result.
    inner->setTerminalFilter(b2);

    auto outer = std::make_shared<GPUImageFilterGroup>();
    auto b3 = std::make_shared<GPUImageBrightnessFilter>();
    b3->setBrightness(0.05f);
    outer->addFilter(inner);
    outer->addFilter(b3);
    // Seen from outside, the nested group is used like a single filter, with b3 following both of
    // its brightness steps.
    inner->addTarget(b3);
    outer->setInitialFilters({inner});
    outer->setTerminalFilter(b3);

    auto last = std::make_shared<GPUImageBrightnessFilter>();
    outer->addTarget(last);
    // The outer group reports the targets of b3, its terminal filter, and the links inside the
    // groups are not counted.
    EXPECT_EQ(outer->targets().size(), 1u);

    auto source = RawSource::solid(3, 3, {0.2, 0.2, 0.2, 1});
    source->addTarget(outer);
    source->push();
    // 0.2 + 0.1 + 0.2 + 0.05 = 0.55. The tolerance is doubled because each filter in the chain
    // rounds its output to bytes.
    expectNear(pixelOf(outer->imageFromCurrentFramebuffer()), {0.55, 0.55, 0.55, 1},
               2 * kTolerance);
    // This filter keeps its default brightness, which must leave the colour unchanged.
    expectNear(pixelOf(last->imageFromCurrentFramebuffer()), {0.55, 0.55, 0.55, 1}, 2 * kTolerance);
}

TEST(PipelineGraph, ReadBackWaitsForTheChainQueuedBeforeIt) {
    graphics::Image image(16, 16);
    for (std::size_t i = 0; i < image.pixels().size(); i += 4) {
        image.data()[i] = 10;
        // Opaque alpha keeps premultiplication from changing the red value of 10.
        image.data()[i + 3] = 255;
    }
    auto picture = std::make_shared<GPUImagePicture>(image);
    std::shared_ptr<GPUImageOutput> last = picture;
    for (int i = 0; i < 8; ++i) {
        auto f = std::make_shared<GPUImageBrightnessFilter>();
        f->setBrightness(0.1f);
        last->addTarget(f);
        // The loop lets go of each filter but the last, so the chain stays whole only if the links
        // made by addTarget keep the filters between alive.
        last = f;
    }
    // Keep the queue busy so that processing is still pending when the read is made.
    std::atomic<bool> release{false};
    // This block spins on a local flag by reference. The read-back below waits for work queued
    // behind it, so the block has finished before the flag goes out of scope.
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue([&] {
        while (!release.load())
            std::this_thread::yield();
    });
    // This call has to return while the queue is held: the thread that frees the queue is started
    // only afterwards.
    picture->processImage();
    std::thread releaser([&] { release = true; });
    auto out = last->imageFromCurrentFramebuffer();
    releaser.join();
    ASSERT_FALSE(out.empty());
    // Eight steps of 0.1 on 10/255 give about 0.839; the tolerance allows for one rounding per
    // filter.
    EXPECT_NEAR(pixelOf(out).r, 10 / 255.0 + 0.8, 8 * kTolerance);
}

TEST(PipelineGraph, SynchronousWorkFromTheProcessingQueueRunsInline) {
    bool done = false;
    // The nested calls reach for the queue they are already on. If they queued their work and
    // waited, they would wait for the block they are part of and never return.
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        EXPECT_TRUE(GPUImageContext::isProcessingQueueCurrent());
        // A sub-chain built, rendered and read back while on the queue.
        auto picture = std::make_shared<GPUImagePicture>(
            graphics::Image(2, 2, std::vector<std::uint8_t>(16, 255)));
        auto filter = std::make_shared<GPUImageBrightnessFilter>();
        filter->setBrightness(-0.5f);
        picture->addTarget(filter);
        picture->processImage();
        auto out = filter->imageFromCurrentFramebuffer();
        // A failed ASSERT leaves only this lambda, so done stays false and the check after the
        // call fails too.
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(pixelOf(out).r, 0.5, kTolerance);
        done = true;
    });
    EXPECT_TRUE(done);
}

// Work in the background has a queue of its own: it runs while the processing queue is held,
// as the processing queue's work runs while the background queue is held.
TEST(PipelineGraph, BackgroundWorkRunsBesideTheProcessingQueue) {
    auto renderOn = [](bool background) {
        // The optional makes the scope conditional yet keeps it alive until the lambda returns, so
        // building, rendering and reading back all happen inside it.
        std::optional<GPUImageContext::BackgroundWork> scope;
        if (background)
            scope.emplace();
        auto picture = std::make_shared<GPUImagePicture>(
            graphics::Image(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)));
        auto filter = std::make_shared<GPUImageBrightnessFilter>();
        filter->setBrightness(-0.5f);
        picture->addTarget(filter);
        picture->processImage();
        return filter->imageFromCurrentFramebuffer();
    };
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "in the background" : "on the processing queue");
        // The queue held is the one the render should not need: the processing queue for a
        // background render, and the other way round.
        auto& held =
            background ? GPUImageContext::sharedContextQueue() : GPUImageContext::backgroundQueue();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The block holds its own copy of the shared future, so it does not depend on this loop
        // pass's locals.
        held.async([released] { released.wait(); });
        auto rendered = std::async(std::launch::async, [&] { return renderOn(background); });
        // A hang guard only.
        const bool ran = rendered.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        // Released before the ASSERT: a failure there returns from the test, and the future of
        // std::async waits for its task when destroyed, which would hang while the queue was still
        // held.
        release.set_value();
        ASSERT_TRUE(ran) << "it waited for the other queue";
        const auto out = rendered.get();
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(pixelOf(out).r, 0.5, kTolerance);
    }
    EXPECT_FALSE(GPUImageContext::isInBackground());
    bool onBackground = false;
    {
        GPUImageContext::BackgroundWork background;
        // Inside the scope this call goes to the background queue despite its name, and the three
        // conditions below confirm it from within the block.
        GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
            onBackground = GPUImageContext::isInBackground() &&
                           !GPUImageContext::isProcessingQueueCurrent() &&
                           GPUImageContext::backgroundQueue().isCurrent();
        });
    }
    EXPECT_TRUE(onBackground);
    EXPECT_FALSE(GPUImageContext::isInBackground());
}

TEST(PipelineGraph, UniformSetFromAnotherThreadAppliesToLaterRenders) {
    auto filter = std::make_shared<GPUImageBrightnessFilter>();
    std::thread setter([&] { filter->setBrightness(0.25f); });
    // The setter has finished before the render starts, so this checks that the value carries over
    // between threads, not what happens when the two overlap.
    setter.join();
    EXPECT_FLOAT_EQ(filter->brightness(), 0.25f);
    expectNear(renderOne(filter, {0.5, 0.5, 0.5, 1}), {0.75, 0.75, 0.75, 1}, kTolerance);
}

TEST(PipelineGraph, MirrorRotationOnSecondInput) {
    // Overlay: left column red, right column blue; mirrored it is the other way round.
    std::vector<std::uint8_t> bytes = {255, 0, 0, 255, 0, 0, 255, 255};
    auto overlay = std::make_shared<RawSource>(2, 1, bytes);
    // The base is black and the overlay opaque, so a normal blend shows the overlay alone and its
    // column order can be read off directly.
    auto base = RawSource::solid(2, 1, {0, 0, 0, 1});
    auto blend = std::make_shared<GPUImageNormalBlendFilter>();
    base->addTarget(blend);
    overlay->addTarget(blend, 1);
    // The rotation belongs to location 1 only and is set before either push, since the blend
    // renders as soon as the second frame arrives.
    blend->setInputRotation(kGPUImageFlipHorizonal, 1);
    base->push();
    overlay->push();
    auto out = blend->imageFromCurrentFramebuffer();
    expectNear(pixelOf(out, 0, 0), {0, 0, 1, 1}, kTolerance);
    expectNear(pixelOf(out, 1, 0), {1, 0, 0, 1}, kTolerance);
}

TEST(PipelineGraph, QuarterTurnOnInputZeroSwapsTheOutputSize) {
    auto filter = std::make_shared<GPUImageFilter>();
    auto source = RawSource::solid(4, 2, {0.5, 0.5, 0.5, 1});
    source->addTarget(filter);
    // A quarter turn exchanges the sides, so a 4×2 input must give a 2×4 output. The source is one
    // flat colour, so only the size is checked here.
    filter->setInputRotation(kGPUImageRotateRight, 0);
    source->push();
    auto out = filter->imageFromCurrentFramebuffer();
    EXPECT_EQ(out.width(), 2);
    EXPECT_EQ(out.height(), 4);
}

TEST(PipelineGraph, PicturePremultipliesItsImage) {
    auto picture = std::make_shared<GPUImagePicture>(graphics::Image(1, 1, {255, 255, 255, 128}));
    auto filter = std::make_shared<GPUImageFilter>();
    picture->addTarget(filter);
    picture->processImage();
    auto out = filter->imageFromCurrentFramebuffer();
    // 255·128/255 = 128. The read-back hands out premultiplied bytes as they are; dividing by
    // alpha again would give 255.
    EXPECT_EQ(out.pixel(0, 0)[0], 128);
    EXPECT_EQ(out.pixel(0, 0)[3], 128);
}

TEST(PipelineGraph, RawDataOutputDeliversBGRAOnTheProcessingQueue) {
    auto picture = std::make_shared<GPUImagePicture>(graphics::Image(
        2, 2, {10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255}));
    auto raw = std::make_shared<GPUImageRawDataOutput>(gpu::Size{2, 2}, true);
    std::vector<std::uint8_t> got;
    bool onQueue = false;
    std::size_t bytesPerRow = 0;
    // The block runs on the processing queue and writes to locals by reference, so the test waits
    // for that queue before it reads them.
    raw->setNewFrameAvailableBlock([&] {
        onQueue = GPUImageContext::isProcessingQueueCurrent();
        // Two rows of 2·4 = 8 bytes with no padding between them, so the whole frame is 16 bytes
        // in one run.
        got.assign(raw->rawBytesForImage(), raw->rawBytesForImage() + 16);
        bytesPerRow = raw->bytesPerRowInOutput();
    });
    picture->addTarget(raw);
    picture->processImage();
    GPUImageContext::waitForProcessingQueue();
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(bytesPerRow, 8u);
    ASSERT_EQ(got.size(), 16u);
    // The source pixel is 10, 20, 30 in RGB, so in BGRA order blue comes first.
    EXPECT_EQ(got[0], 30);
    EXPECT_EQ(got[1], 20);
    EXPECT_EQ(got[2], 10);
    EXPECT_EQ(got[3], 255);
}

TEST(PipelineGraph, LuminanceHistogramCountsEveryFifteenthPixelOfASixteenthSample) {
    // 16×16 = 256 pixels, 16 samples at indices 0, 15, …, 225. Pixel i has grey level i.
    graphics::Image image(16, 16);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* p = image.data() + 4 * i;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(i);
        p[3] = 255;
    }
    image.data()[4 * 30] = 255;  // sample 2: (255, 30, 30) → 0.2125·255 + 0.7154·30 + 0.0721·30
    image.data()[4 * 30 + 1] = 30;
    image.data()[4 * 30 + 2] = 30;
    auto picture = std::make_shared<GPUImagePicture>(image);
    auto histogram = std::make_shared<GPUImageHistogramFilter>(kGPUImageHistogramLuminance);
    auto raw = std::make_shared<GPUImageRawDataOutput>(gpu::Size{256, 3}, true);
    std::vector<int> counts(256);
    raw->setNewFrameAvailableBlock([&] {
        // The output is 256 levels wide and 3 rows high. The counts are read from the middle row,
        // found by the output's own row length.
        const std::uint8_t* row1 = raw->rawBytesForImage() + raw->bytesPerRowInOutput();
        for (int j = 0; j < 256; ++j)
            counts[std::size_t(j)] = row1[4 * j];
    });
    picture->addTarget(histogram);
    histogram->addTarget(raw);
    picture->processImage();
    GPUImageContext::waitForProcessingQueue();
    int total = 0;
    for (int c : counts)
        total += c;
    // Sixteen in total means that no pixel beyond the samples was counted and none was lost.
    EXPECT_EQ(total, 16);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[15], 1);
    // Sample 2 would have been level 30 without the changed pixel, so this level must be empty.
    EXPECT_EQ(counts[30], 0);
    // The division gives 778125 / 10000 = 77, cut off rather than rounded to 78. The other samples
    // are multiples of 15, so none of them falls on this level.
    EXPECT_EQ(counts[(2125 * 255 + 7154 * 30 + 721 * 30) / 10000], 1);
    EXPECT_EQ(counts[225], 1);
}

TEST(PipelineGraph, HistogramCountsSaturateAndWhiteIsLevel255) {
    // 64·64 = 4096 pixels give 4096 / 16 = 256 samples, one more than a byte can hold. A count
    // that wrapped round would read 0.
    graphics::Image white(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255));
    auto picture = std::make_shared<GPUImagePicture>(white);
    auto histogram = std::make_shared<GPUImageHistogramFilter>();
    picture->addTarget(histogram);
    picture->processImage();
    auto out = histogram->imageFromCurrentFramebuffer();
    ASSERT_EQ(out.width(), 256);
    ASSERT_EQ(out.height(), 3);
    EXPECT_EQ(out.pixel(255, 1)[0], 255);  // 256 samples, saturated
    // An empty neighbour shows that white is not scaled down into the level below.
    EXPECT_EQ(out.pixel(254, 1)[0], 0);
}

TEST(Sampling, BilinearAtFractionalOffsetsClampsToEdge) {
    gpu::Texture t(2, 1);
    const std::uint8_t bytes[8] = {0, 0, 0, 0, 200, 100, 50, 255};
    std::memcpy(t.data(), bytes, 8);
    struct Case {
        float u;
        // The two texel centres lie at u = 0.25 and 0.75. For u = 0.375 the position is 0.375·2 -
        // 0.5 = 0.25, a quarter of the way to 200, so 50. Positions beyond the centres take the
        // edge texel, even as far out as -3.
        double r;
    } cases[] = {{0.25f, 0}, {0.5f, 100}, {0.375f, 50}, {0.75f, 200}, {1.0f, 200}, {-3.0f, 0}};
    for (const auto& c : cases) {
        auto p = gpu::kernel::sampleBilinear(t, c.u, 0.5f);
        EXPECT_NEAR(p.r * 255.0, c.r, 1e-3) << "u = " << c.u;
    }
}

TEST(Sampling, SmoothPictureAveragesWhenDrawnSmaller) {
    // A bright texel every fourth column; 8 → 2 pixels wide.
    graphics::Image image(8, 1);
    for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = image.pixel(x, 0);
        p[0] = x % 4 == 0 ? 255 : 0;
        p[3] = 255;
    }
    auto draw = [&](bool smooth) {
        auto picture = std::make_shared<GPUImagePicture>(image, smooth);
        auto raw = std::make_shared<GPUImageRawDataOutput>(gpu::Size{2, 1}, false);
        // Stays at -1 if no frame is delivered, so the expected 0 below cannot come from a
        // callback that never ran.
        int red = -1;
        raw->setNewFrameAvailableBlock([&] { red = raw->rawBytesForImage()[0]; });
        picture->addTarget(raw);
        picture->processImage();
        GPUImageContext::waitForProcessingQueue();
        return red;
    };
    EXPECT_EQ(draw(false), 0);       // bilinear reads texels 1 and 2 only
    // Each output pixel covers four columns, one of them 255: 255 / 4 = 63.75, stored as 64.
    EXPECT_NEAR(draw(true), 64, 1);  // the mipmap level holds the mean of four
}

TEST(TexturePoolTest, ReusesTexturesOfTheSameSize) {
    auto& pool = gpu::TexturePool::shared();
    // The pool is shared with earlier tests, so it is emptied first to make the exact counts below
    // hold.
    pool.purge();
    const gpu::Texture* first = nullptr;
    {
        auto t = pool.acquire(33, 17);
        // Only the bare address is kept. A second owner would keep the texture in use and stop it
        // from returning to the pool at the end of this scope.
        first = t.get();
    }
    EXPECT_EQ(pool.cachedCount(), 1u);
    auto again = pool.acquire(33, 17);
    EXPECT_EQ(again.get(), first);
    // The count covers idle textures only, so handing the texture out again takes it back to 0.
    EXPECT_EQ(pool.cachedCount(), 0u);
}

// While the program rests the pool keeps nothing: the next render takes fresh textures.
TEST(TexturePoolTest, TheRestEmptiesThePool) {
    auto& pool = gpu::TexturePool::shared();
    pool.purge();
    {
        // Both are held at once and differ in size, so they return as two separate entries.
        auto a = pool.acquire(33, 17);
        auto b = pool.acquire(8, 8);
    }
    EXPECT_EQ(pool.cachedCount(), 2u);
    foundation::MemoryAtRest::giveBack();
    EXPECT_EQ(pool.cachedCount(), 0u);
    EXPECT_EQ(pool.cachedBytes(), 0u);
}

TEST(TexturePoolTest, ASteadyRenderReusesItsTextures) {
    auto& pool = gpu::TexturePool::shared();
    const auto image = pattern(32, 32);
    auto renderOnce = [&] {
        auto picture = std::make_shared<GPUImagePicture>(image);
        std::shared_ptr<GPUImageOutput> last = picture;
        for (int i = 0; i < 4; ++i) {
            auto f = std::make_shared<GPUImageBrightnessFilter>();
            last->addTarget(f);
            last = f;
        }
        auto blend = std::make_shared<GPUImageScreenBlendFilter>();
        // The overlay differs in size from the base and is drawn smooth, so the pool has to serve
        // more than one kind of request within a render.
        auto overlay = std::make_shared<GPUImagePicture>(pattern(16, 16), true);
        overlay->processImage();
        overlay->addTarget(blend, 1);
        last->addTarget(blend);
        picture->processImage();
        return blend->imageFromCurrentFramebuffer();
    };
    renderOnce();
    // The graph is gone when renderOnce returns, so its textures are back in the pool. There is no
    // purge here, and leftovers of earlier tests may be counted too; what matters is that the
    // number then stays the same. A texture made anew in each pass would raise it, and one not
    // given back would lower it.
    const auto cached = pool.cachedCount();
    EXPECT_GT(cached, 0u);
    for (int i = 0; i < 3; ++i)
        renderOnce();
    EXPECT_EQ(pool.cachedCount(), cached);
}
