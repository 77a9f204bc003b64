// Reading a frame back: a texture whose tables are still pending is read through them straight
// into the picture, which leaves the texture as it was for the stages after it.

#include <memory>

#include <gtest/gtest.h>

#include "platform/gpu/GPUImageContrastFilter.h"
#include "platform/gpu/GPUImageFilterGroup.h"
#include "platform/gpu/GPUImageGaussianBlurFilter.h"
#include "platform/gpu/GPUImageLevelsFilter.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpu/Texture.h"

using namespace gputest;

namespace {

// Alpha falls by 5 a pixel and wraps modulo 256: pixel 51 gets 0 and pixel 52 gets 251. As 5 is
// odd, 256 pixels in a row run through every alpha, and both pictures used here have more than
// that (315 and 297).
std::shared_ptr<RawSource> translucent(int w, int h) {
    auto image = pattern(w, h);
    for (int i = 0; i < w * h; ++i)
        image.data()[4 * i + 3] = std::uint8_t(255 - 5 * i);
    return std::make_shared<RawSource>(w, h, image.pixels());
}

std::shared_ptr<GPUImageContrastFilter> contrast() {
    auto f = std::make_shared<GPUImageContrastFilter>();
    f->setContrast(1.4f);
    return f;
}

}  // namespace

// The same output is taken two ways, by a read through its pending tables and by
// framebufferForOutput, and the bytes have to agree.
TEST(ReadBack, PendingTablesReadBackAsTheirResolvedBytesAndStayPending) {
    auto in = translucent(45, 7);
    auto levels = std::make_shared<GPUImageLevelsFilter>();
    levels->setMin(0.1f, 1.3f, 0.9f);
    auto c = contrast();
    in->addTarget(levels);
    levels->addTarget(c);
    in->push();
    const auto read = c->imageFromCurrentFramebuffer();
    std::shared_ptr<gpu::Texture> texture;
    // The deferred check has to come before framebufferForOutput, because the texture which that
    // call hands over is expected to be resolved already.
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue([&] {
        EXPECT_TRUE(c->lastOutputTexture()->isDeferred());
        texture = c->framebufferForOutput();
    });
    ASSERT_TRUE(texture && !texture->isDeferred());
    const graphics::Image resolved(
        texture->width(), texture->height(),
        graphics::PixelBuffer(texture->data(), texture->data() + texture->byteCount()));
    EXPECT_TRUE(read == resolved);
    // This second read comes after the resolved texture was asked for and must still give the
    // first picture.
    EXPECT_TRUE(c->imageFromCurrentFramebuffer() == read);
}

TEST(ReadBack, AGroupReadsItsTerminalFiltersPendingTables) {
    auto render = [](bool grouped) {
        auto in = translucent(33, 9);
        auto blur = std::make_shared<GPUImageGaussianBlurFilter>();
        auto c = contrast();
        blur->addTarget(c);
        std::shared_ptr<GPUImageOutput> out = c;
        if (grouped) {
            auto group = std::make_shared<GPUImageFilterGroup>();
            group->addFilter(blur);
            group->addFilter(c);
            group->setInitialFilters({blur});
            group->setTerminalFilter(c);
            in->addTarget(group);
            out = group;
        } else {
            in->addTarget(blur);
        }
        in->push();
        return out->imageFromCurrentFramebuffer();
    };
    const auto alone = render(false);
    // Two empty pictures would compare equal, so the ungrouped render is first shown to hold
    // something.
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(render(true) == alone);
    // allSame only compares the paths with one another; the line above is what ties the grouped
    // render to the ungrouped one.
    EXPECT_TRUE(allSame(onEveryPath([&] { return render(true); })));
}
