/*
 * Holds SpriteStamps::layer to the bytes that drawing the same stamps one by one through
 * graphics::Context gives, for several thread counts and kernel widths. The reference picture is
 * drawn once and premultiplied, and each layer is then compared with it byte by byte. Other tests
 * cover inputs that leave the layer clear or give none, and the step from a fractional opacity to
 * a mask byte. The width limit and the shared pool's settings are global state, so the fixture
 * sets them again after each test.
 */
#include "platform/gpu/SpriteStamps.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpu/KernelPool.h"
#include "platform/gpu/KernelWidth.h"
#include "platform/gpu/Texture.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelConversion.h"

namespace {

using gpu::SpriteStamps;
using gpu::kernel::KernelWidth;

// A soft-edged sprite: every alpha from clear to opaque, colours of every level, and clear
// rows and runs of clear pixels as a star's corners have.
graphics::Image softSprite(int side) {
    // The products wrap modulo 256: pixel (5, 0) has k = 5 and gets the bytes 185, 200, 45 and
    // alpha 70. Colour is written under the clear pixels too, so a stamp that let it through would
    // show.
    graphics::Image sprite(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = sprite.pixel(x, y);
            const int k = y * side + x;
            p[0] = std::uint8_t(k * 37);
            p[1] = std::uint8_t(255 - k * 11);
            p[2] = std::uint8_t(x * 9 + y);
            p[3] = (y == 3 || x < 5) ? 0 : std::uint8_t(k * 13 + x);
        }
    }
    return sprite;
}

// The stamps drawn one after another by the drawing context, premultiplied as a texture
// holds them.
std::vector<std::uint8_t> drawnByCairo(int width, int height, const graphics::Image& sprite,
                                       const std::vector<SpriteStamps::Stamp>& stamps) {
    graphics::Context context({double(width), double(height)}, false, 1.0);
    for (const auto& stamp : stamps) {
        context.drawImageInRect(
            sprite,
            {double(stamp.x), double(stamp.y), double(sprite.width()), double(sprite.height())},
            graphics::BlendMode::Normal, stamp.opacity);
    }
    const graphics::Image drawn = context.makeImage();
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
    // The context's image goes through premultiply because the layer it is compared with holds
    // colour already scaled by alpha.
    graphics::PixelConversion::premultiply(drawn.data(), bytes.data(), std::size_t(width) * height);
    return bytes;
}

class SpriteStampsTest : public ::testing::Test {
  protected:
    // Runs even when an ASSERT leaves a test body early, so a lowered width limit or thread count
    // does not reach the next test.
    void TearDown() override {
        gpu::kernel::setKernelWidthLimit(KernelWidth::Avx512);
        gpu::KernelPool::shared().setThreadCount(0);
        gpu::KernelPool::shared().setMinParallelCost(-1);
    }
};

TEST_F(SpriteStampsTest, TheLayerHasTheBytesTheContextDrawsWithEveryThreadCountAndWidth) {
    const graphics::Image sprite = softSprite(23);
    // Overlapping stamps of every opacity cairo treats apart (none, the smallest, a fraction,
    // full), stamps cut by every edge and one wholly outside.
    const std::vector<SpriteStamps::Stamp> stamps = {
        {10, 10, 1.0},  {20, 14, 0.68}, {15, 20, 0.84}, {-7, -5, 0.2},  {90, 50, 1.0},
        {95, 62, 0.36}, {-30, 0, 1.0},  {40, 30, 0.0},  {41, 31, 1e-4}, {44, 33, 0.5},
        {200, 9, 1.0},  {2, 61, 0.99},  {60, 20, 0.75}, {61, 21, 0.75}, {62, 22, 0.75},
    };
    const int width = 101, height = 67;
    const auto expected = drawnByCairo(width, height, sprite, stamps);
    gpu::KernelPool::shared().setMinParallelCost(1);
    for (int threads : {1, 2, 3}) {
        gpu::KernelPool::shared().setThreadCount(threads);
        for (auto limit : {KernelWidth::Avx512, KernelWidth::Avx2, KernelWidth::Baseline}) {
            gpu::kernel::setKernelWidthLimit(limit);
            const auto layer = SpriteStamps::layer(width, height, sprite, stamps);
            ASSERT_TRUE(layer);
            ASSERT_EQ(layer->width(), width);
            ASSERT_EQ(layer->height(), height);
            // The failure text turns a byte index back into a pixel: byte 410 is in pixel 102,
            // which at width 101 is (1, 1).
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(layer->data()[i], expected[i])
                    << "byte " << i << " (pixel " << i / 4 % width << ", " << i / 4 / width << "), "
                    << threads << " threads, width " << int(limit);
            }
        }
    }
}

TEST_F(SpriteStampsTest, NoStampsOrNoSpriteLeaveAClearLayer) {
    for (const auto& sprite : {softSprite(9), graphics::Image()}) {
        // The two passes lack one thing each: first a sprite with no stamps, then a stamp with an
        // empty sprite.
        const std::vector<SpriteStamps::Stamp> stamps =
            sprite.empty() ? std::vector<SpriteStamps::Stamp>{{0, 0, 1.0}}
                           : std::vector<SpriteStamps::Stamp>{};
        // Pool textures come back uncleared: one is dirtied first.
        {
            // Same size as the layer under test, and released at the end of the block, so the pool
            // can hand the same memory out again.
            auto dirty = SpriteStamps::layer(16, 16, softSprite(16), {{0, 0, 1.0}});
            ASSERT_TRUE(dirty);
        }
        const auto layer = SpriteStamps::layer(16, 16, sprite, stamps);
        ASSERT_TRUE(layer);
        for (std::size_t i = 0; i < layer->byteCount(); ++i)
            ASSERT_EQ(layer->data()[i], 0) << i;
    }
    EXPECT_FALSE(SpriteStamps::layer(0, 16, softSprite(4), {}));
    EXPECT_FALSE(SpriteStamps::layer(16, 0, softSprite(4), {}));
}

TEST_F(SpriteStampsTest, MaskBytesAreCairosTopByteOfItsShortAlpha) {
    struct Row {
        double opacity;
        int mask;
    } rows[] = {{-1.0, 0},   {0.0, 0},    {1e-4, 0},    {0.2, 51},  {0.5, 128},
                {0.68, 174}, {0.99, 253}, {0.996, 254}, {1.0, 255}, {7.0, 255}};
    for (const auto& row : rows)
        EXPECT_EQ(SpriteStamps::maskFor(row.opacity), row.mask) << row.opacity;
}

}  // namespace
