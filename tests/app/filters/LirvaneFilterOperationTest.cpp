// The render operation: the order of its stages, what it hands over, cancellation, the JPEG
// file, and caller groups reused by the next render.

#include <algorithm>
#include <cmath>

#include "LookTestSupport.h"
#include "app/filters/CustomGPUImageFilterGroup.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using looktest::RGBA8;
using Image = LirvaneFilterOperation::Image;

// Runs main() on the calling thread, cancelled beforehand when asked: the state of an
// operation cancelled while it runs.
class DirectOperation : public LirvaneFilterOperation {
  public:
    using LirvaneFilterOperation::LirvaneFilterOperation;
    // run() reads its result right after this returns, so the render and its handler have to
    // finish inside the call. No queue takes part, which is how a cancelled operation still gets
    // as far as main().
    void runMain() { main(); }
};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Rounds to the nearest byte after clamping, so 0.5 gives 127.5 and then 128, and 1.2 gives 255
// instead of overflowing.
int byte(double v) {
    return int(std::lround(clamp01(v) * 255));
}

class LirvaneFilterOperationTest : public looktest::LookFixture {
  protected:
    void SetUp() override {
        looktest::LookFixture::SetUp();
        // The first number of the index paths used below picks from this list: 0 has no recipe, 1
        // levels, 2 runs three steps in a row, 3 removes the colour and adds a static blur.
        // Reordering the entries changes what the tests render.
        useFilters(
            {looktest::lookFilter({{"identifier", 1}}),
             looktest::recipeFilter(Json::array({Json{{"type", "AutoLevel"}}})),
             look(Json::array({Json{{"type", "Brightness"}, {"params", {{"brightness", 10}}}},
                               Json{{"type", "Contrast"}, {"params", {{"contrast", 50}}}},
                               Json{{"type", "ScreenBlend"}, {"params", {{"color", "404040"}}}}})),
             look(Json::array({Json{{"type", "Saturation"}, {"params", {{"saturation", -100}}}}}),
                  "BlurBox1")});
    }
    static std::shared_ptr<LirvaneFilter> look(const Json& steps, const std::string& blur = {}) {
        Json variant = {{"recipe", steps}};
        // Without a blur name the key is left out altogether, so the entry reads as one that never
        // mentioned a blur.
        if (!blur.empty())
            variant["staticBlur"] = blur;
        return looktest::lookFilter({{"identifier", 7}, {"recipes", Json::array({variant})}});
    }
    // The same colour at every pixel lets a test work out one expected value by hand and sample it
    // at whichever position it likes.
    static Image photo(RGBA8 colour, int side = 64) {
        return std::make_shared<const graphics::Image>(looktest::solid(side, side, colour));
    }
    // Runs an operation and returns what it handed over (nullptr: nothing).
    static Image run(DirectOperation& operation, bool cancelled = false) {
        // The flag is separate from the image because a handler called with null has to be told
        // apart from one that was never called.
        Image handed;
        bool called = false;
        operation.setCompleteHandler([&](const Image& image) {
            handed = image;
            called = true;
        });
        // runMain() blocks this thread until the render is over, so the cancellation has to come
        // first.
        if (cancelled)
            operation.cancel();
        operation.runMain();
        // nullptr means the handler did not run. A handler that ran with a null image yields a new
        // default image instead, so a test expecting no call would still fail.
        return called ? (handed ? handed : std::make_shared<const graphics::Image>()) : nullptr;
    }
    FiltersManager::Group brightness(float slider) {
        return manager().sliderColorFilterGroupWithBrightness(slider, 0, 0, 0);
    }
};

TEST_F(LirvaneFilterOperationTest, WithNothingToDoTheVerySourceObjectIsHandedOver) {
    // The comparisons below are between shared pointers, so a copy with identical pixels would not
    // pass.
    const Image source = photo({10, 20, 30});
    DirectOperation plain(source, {0, 0});
    EXPECT_EQ(run(plain), source);
    // Cancelling makes no difference here: with no stage to run, the source is handed over all the
    // same.
    DirectOperation cancelled(source, {0, 0});
    EXPECT_EQ(run(cancelled, true), source);
    // Also when the index path names nothing.
    DirectOperation outside(source, {40, 0});
    EXPECT_EQ(run(outside), source);
}

TEST_F(LirvaneFilterOperationTest, ColourAdjustmentsComeBeforeTheFilter) {
    const Image source = photo({60, 60, 60});
    DirectOperation operation(source, {1, 0}, nullptr, brightness(100), nullptr);
    const Image out = run(operation);
    ASSERT_TRUE(out);
    // Auto-level (nothing analysed: 22/255 to 209/255, gamma 2.37) of the brightened grey.
    const double brightened = 60 / 255.0 + 0.5;
    // Traced: 60/255 + 0.5 is 0.735, less 22/255 is 0.649, divided by 187/255 is 0.885, and the
    // gamma lifts that to 0.950, so e is 242.
    const double expected = std::pow(clamp01((brightened - 22 / 255.0) / (187 / 255.0)), 1 / 2.37);
    const int e = byte(expected);
    looktest::expectColour(*out, 10, 10, {e, e, e}, 2);
    // The other way round gives another grey.
    const double levelled = std::pow(clamp01((60 / 255.0 - 22 / 255.0) / (187 / 255.0)), 1 / 2.37);
    // Levelling first gives 0.510, and adding 0.5 passes 1 and clamps to 255. That is 13 away from
    // 242, well outside the tolerance of 2, so the check above really does tell the two orders
    // apart.
    EXPECT_GT(std::abs(byte(clamp01(levelled + 0.5)) - e), 10);
}

TEST_F(LirvaneFilterOperationTest, AWholeLookAgainstItsFormulas) {
    const Image source = photo({100, 150, 50});
    auto rgb = manager().sliderColorFilterGroupWithBrightnessWithRed(0.5f, 1.0f, 1.0f);
    DirectOperation operation(source, {2, 0}, nullptr, nullptr, rgb);
    const Image out = run(operation);
    ASSERT_TRUE(out);
    // The gain of the caller's RGB group comes before the steps of the recipe. Red: 100/255 halved
    // is 0.196, brightness makes it 0.296, contrast 0.194 and the screen 0.396, which is byte 101.
    // Green, with gain 1, ends at 213.
    auto channel = [](double v, double gain) {
        v = clamp01(v * gain);
        v = clamp01(v + 0.1);                // brightness 10
        v = clamp01((v - 0.5) * 1.5 + 0.5);  // contrast 50
        const double o = 64 / 255.0;         // screen with #404040
        return byte(1 - (1 - o) * (1 - v));
    };
    // Blue starts at 50, the same as red after its gain of 0.5, so both are expected to be 101.
    looktest::expectColour(
        *out, 32, 32, {channel(100 / 255.0, 0.5), channel(150 / 255.0, 1), channel(50 / 255.0, 1)},
        4);
}

TEST_F(LirvaneFilterOperationTest, StaticBlurFollowsTheLookAndTheFrameComesLast) {
    graphics::Image frame = looktest::solid(64, 64, {255, 0, 0});
    // Cuts a window from 8 to 55 in both directions by clearing alpha alone. The colour bytes
    // there stay red, so a mix that ignored alpha would show red in the middle too.
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            frame.pixel(x, y)[3] = 0;
    addAppImage("frame02.png", frame);
    const Image source = photo({200, 100, 50});
    DirectOperation operation(source, {3, 0}, nullptr, nullptr, nullptr,
                              manager().frameMixFilterWithName("frame02.png"), 0);
    const Image out = run(operation);
    ASSERT_TRUE(out);
    // Pure red in the border proves the order: had the frame gone in before the saturation step,
    // this pixel would be a grey of about 54, which is 0.2125 × 255.
    looktest::expectColour(*out, 1, 1, {255, 0, 0}, 1);
    // Grey of the flat photo: the box blur and the half mix change nothing on flat colour.
    const int grey = byte(0.2125 * 200 / 255 + 0.7154 * 100 / 255 + 0.0721 * 50 / 255);
    looktest::expectColour(*out, 32, 32, {grey, grey, grey}, 2);
}

TEST_F(LirvaneFilterOperationTest, ACancelledRenderWritesItsFileButHandsNothingOver) {
    const Image source = photo({30, 60, 90});
    const auto path = sandbox() / "render.jpg";
    DirectOperation operation(source, {2, 0});
    operation.setSaveFilePath(path.string());
    // Compare the next test: it is the file path that keeps a cancelled render going to the end.
    // The handler stays silent either way.
    EXPECT_FALSE(run(operation, true));
    auto written = graphics::decodeImageFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), 64);
    // Not cancelled: the file and the handler.
    const auto second = sandbox() / "second.jpg";
    DirectOperation normal(source, {2, 0});
    normal.setSaveFilePath(second.string());
    const Image out = run(normal);
    ASSERT_TRUE(out);
    auto file = graphics::decodeImageFile(second);
    ASSERT_TRUE(file);
    // JPEG loses a little even on flat colour, hence the tolerance instead of an exact match.
    looktest::expectColour(*file, 32, 32, looktest::at(*out, 32, 32), 3);
    // A folder that does not exist: nothing is written, the image is still handed over.
    DirectOperation nowhere(source, {2, 0});
    nowhere.setSaveFilePath((sandbox() / "missing" / "x.jpg").string());
    EXPECT_TRUE(run(nowhere));
}

TEST_F(LirvaneFilterOperationTest, ACancelledRenderWithoutAFileStopsAndLetsGoOfTheCallersGroups) {
    auto colour = manager().sliderColorFilterGroupWithBrightnessWithRed(1, 1, 0.5f);
    DirectOperation operation(photo({1, 2, 3}), {2, 0}, nullptr, nullptr, colour);
    EXPECT_FALSE(run(operation, true));
    // The group belongs to the caller and outlives the operation, so a target left on it would
    // still be fed when the group is used again. The early stop has to detach it as well.
    EXPECT_TRUE(colour->targets().empty());
}

TEST_F(LirvaneFilterOperationTest, AGroupReusedByTheNextRenderFeedsOnlyThatRender) {
    const Image source = photo({120, 80, 40});
    auto shared = brightness(40);
    DirectOperation first(source, {3, 0}, nullptr, shared, nullptr);
    ASSERT_TRUE(run(first));
    EXPECT_TRUE(shared->targets().empty());
    // A different look from the first render, so output still tied to the earlier chain could not
    // pass for the right result.
    DirectOperation second(source, {2, 0}, nullptr, shared, nullptr);
    const Image reused = run(second);
    DirectOperation fresh(source, {2, 0}, nullptr, brightness(40), nullptr);
    const Image expected = run(fresh);
    ASSERT_TRUE(reused);
    ASSERT_TRUE(expected);
    // Compared byte for byte with no tolerance, since both renders run the same stages on the same
    // input.
    EXPECT_EQ(reused->pixels(), expected->pixels());
}

TEST_F(LirvaneFilterOperationTest, QueuedRendersRunOnWorkersAndSkipWhenCancelledFirst) {
    foundation::OperationQueue queue("renders");
    queue.setMaxConcurrentOperationCount(1);
    const Image source = photo({50, 100, 150});
    auto operation = std::make_shared<LirvaneFilterOperation>(source, ui::IndexPath{2, 0});
    Image handed;
    // The handlers capture locals by reference, so those must stay alive until the queue has been
    // drained below.
    operation->setCompleteHandler([&](const Image& image) { handed = image; });
    // This path has nothing to render, and main() would hand over the source even when cancelled,
    // as the first test shows. A silent handler therefore means that the queue never ran main() at
    // all.
    auto skipped = std::make_shared<LirvaneFilterOperation>(source, ui::IndexPath{0, 0});
    bool skippedRan = false;
    skipped->setCompleteHandler([&](const Image&) { skippedRan = true; });
    skipped->cancel();
    queue.addOperation(operation);
    queue.addOperation(skipped);
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(handed);
    EXPECT_NE(handed, source);
    EXPECT_FALSE(skippedRan);
}

}  // namespace
