/*
 * Checks the trail of sparkles left behind a view that moves sideways: where they stand, when they
 * appear and vanish, and which picture they show. The positions come from a static function that
 * is tested with plain numbers. The other tests move a real view inside its parent, advance the
 * simulated clock and look at the image views the effect has added to that parent.
 */
#include "app/camera/LightEffect.h"

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "support/TestFixture.h"

namespace {

class LightEffectTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        ui::View::setAnimationsEnabled(true);
        // A counter replaces chance, so the first sparkle takes pick 0, the next pick 1, and a
        // test can choose where the sequence starts by setting picks.
        LightEffect::setRandomSource([this] { return picks++; });
        target = std::make_shared<ui::View>(ui::Rect(0, 0, 2000, 92));
        frame = std::make_shared<ui::View>(ui::Rect(0, 11, 58, 58));
        target->addSubview(frame);
    }
    void TearDown() override {
        // The source captures this fixture, so it is replaced before the fixture is destroyed; a
        // later call would count in a dead object.
        LightEffect::setRandomSource({});
        Fixture::TearDown();
    }
    // The sparkles in the target (the moved frame aside).
    std::vector<std::shared_ptr<ui::ImageView>> sparkles() {
        std::vector<std::shared_ptr<ui::ImageView>> found;
        for (const auto& view : target->subviews()) {
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view))
                found.push_back(image);
        }
        return found;
    }
    // Moves the frame's centre from x `from` to `to` with a trail.
    void move(double from, double to) {
        // The order matters: setEffect() comes while the view is still at the start and
        // startEffect() once it is at the end, so the effect can see both ends of the trail.
        frame->setCenter({from, 40});
        auto effect = std::make_shared<LightEffect>();
        effect->setEffect(frame, target);
        frame->setCenter({to, 40});
        effect->startEffect();
    }

    unsigned picks = 0;
    std::shared_ptr<ui::View> target;
    std::shared_ptr<ui::View> frame;
};

TEST_F(LightEffectTest, TrailsCoverAtMostTheLast300PointsIn45PointSteps) {
    struct Case {
        double from, to;
        std::vector<long> xs;
    };
    // The trail starts at the old place, or 300 points short of the new one if that is nearer.
    // From 1500 to 500 it starts at 800 and steps by 45 down to 530, as the next step, 485, would
    // pass the end.
    const Case cases[] = {
        {100, 176, {100, 145}},                            // 76 right: two
        {1500, 500, {800, 755, 710, 665, 620, 575, 530}},  // 1,000 left: seven
        {300, 300, {300}},                                 // no move: one
        {176, 100, {176, 131}},                            // 76 left
        {0, 1000, {700, 745, 790, 835, 880, 925, 970}},    // 1,000 right
    };
    for (const auto& c : cases)
        EXPECT_EQ(LightEffect::sparklePositions(c.from, c.to), c.xs) << c.from << " → " << c.to;
}

TEST_F(LightEffectTest, SparklesAppear50MillisecondsApartGrowFadeAndRemoveThemselves) {
    move(100, 176);
    EXPECT_TRUE(sparkles().empty());  // nothing before the first step
    advance(0.05);
    ASSERT_EQ(sparkles().size(), 1u);
    EXPECT_EQ(sparkles()[0]->center(), ui::Point(100, 40));
    EXPECT_EQ(sparkles()[0]->image(), graphics::Image::named("effect_ptn1"));
    advance(0.05);
    ASSERT_EQ(sparkles().size(), 2u);
    EXPECT_EQ(sparkles()[1]->center(), ui::Point(145, 40));
    EXPECT_EQ(sparkles()[1]->image(), graphics::Image::named("effect_ptn2"));
    advance(0.3);  // the first one has faded in and is fading out, growing all along
    EXPECT_GT(sparkles()[0]->transform().a, 1.0);
    advance(1.5);
    EXPECT_TRUE(sparkles().empty());
}

TEST_F(LightEffectTest, ThePicturesFollowTheRandomPickModuloFour) {
    // Picks 6, 7, 8 and 9 leave 2, 3, 0 and 1 modulo four, hence pictures 3, 4, 1 and 2. The move
    // of 135 points gives exactly four sparkles, at 0, 45, 90 and 135.
    picks = 6;
    move(0, 45 * 3);
    advance(1);
    auto shown = sparkles();
    ASSERT_EQ(shown.size(), 4u);
    const char* expected[] = {"effect_ptn3", "effect_ptn4", "effect_ptn1", "effect_ptn2"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(shown[i]->image(), graphics::Image::named(expected[i])) << i;
    advance(2);
}

}  // namespace
