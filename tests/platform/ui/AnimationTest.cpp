/*
 * Checks how view and layer animations are recorded, timed and ended against a clock that the
 * tests advance by hand. Changes made in an animation block take effect on the view at once, while
 * the layer keeps a record under a key such as "opacity" until the animation ends or is removed.
 * Block completions wait for a later turn of the main loop, so a test must call advance(), if only
 * with zero, before it can see them. The flag a completion receives tells whether the animation
 * ran its full time or was cut short.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

class AnimationTest : public uitest::UiFixture {};

TEST_F(AnimationTest, ValuesChangeAtOnceAndTheCompletionRunsAfterTheDuration) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    std::vector<bool> finished;
    View::animateWithDuration(
        0.3,
        [&] {
            v->setAlpha(0.0);
            v->setFrame(Rect(0, 100, 10, 10));
        },
        [&](bool f) { finished.push_back(f); });
    // The view already holds its final values while the animation is still running; only the
    // layer's record knows where they came from.
    EXPECT_EQ(v->alpha(), 0.0);
    EXPECT_EQ(v->frame().origin.y, 100);
    // The layer records what moved, from and to.
    const auto* fade = v->layer().animationForKey("opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(std::get<double>(fade->fromValue), 1.0);
    EXPECT_EQ(std::get<double>(fade->toValue), 0.0);
    EXPECT_DOUBLE_EQ(fade->duration, 0.3);
    ASSERT_NE(v->layer().animationForKey("position"), nullptr);
    // Stops just short of the 0.3 seconds, so the next 0.01 must be what triggers the completion.
    advance(0.29);
    EXPECT_TRUE(finished.empty());
    advance(0.01);
    EXPECT_EQ(finished, std::vector<bool>{true});
    // A finished animation is dropped from the layer, so a lookup by key gives null from then on.
    EXPECT_TRUE(v->layer().animations().empty());
}

TEST_F(AnimationTest, AnimatingViewsRefuseTouchesUnlessAllowed) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->addSubview(v);
    View::animateWithDuration(0.3, [&] { v->setAlpha(0.5); });
    // While the view animates, the touch falls through to the superview at the same point.
    EXPECT_EQ(root->hitTest({50, 50}), root);
    advance(0.3);
    EXPECT_EQ(root->hitTest({50, 50}), v);
    // The second argument is the delay, here zero. With this option the view takes the touch even
    // though its animation has only begun.
    View::animateWithDuration(0.3, 0, ViewAnimationOptionAllowUserInteraction,
                              [&] { v->setAlpha(1); });
    EXPECT_EQ(root->hitTest({50, 50}), v);
}

TEST_F(AnimationTest, DelayAndCurveAreRecorded) {
    auto v = std::make_shared<View>();
    bool done = false;
    double start = clock().now();
    View::animateWithDuration(
        0.2, 0.5, ViewAnimationOptionCurveEaseOut | ViewAnimationOptionAllowUserInteraction,
        [&] { v->setAlpha(0.5); }, [&](bool) { done = true; });
    const auto* a = v->layer().animationForKey("opacity");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->timingFunction, MediaTimingFunction::EaseOut);
    // The delay is kept as a later begin time, not added to the duration. The end is at 0.5 + 0.2
    // = 0.7 seconds, so 0.69 is still too early.
    EXPECT_DOUBLE_EQ(a->beginTime, start + 0.5);
    advance(0.69);
    EXPECT_FALSE(done);
    advance(0.01);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, RemovingTheAnimationsRunsTheCompletionUnfinished) {
    auto v = std::make_shared<View>();
    std::vector<bool> finished;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.2); }, [&](bool f) { finished.push_back(f); });
    advance(0.5);
    v->layer().removeAllAnimations();
    EXPECT_TRUE(finished.empty());  // told on the next turn of the main loop
    // Advancing by zero runs what is due on the main loop without moving the clock.
    advance(0);
    EXPECT_EQ(finished, std::vector<bool>{false});
    // Passes the moment at which the animation would have ended by itself, where a second
    // completion could slip in.
    advance(1.0);
    EXPECT_EQ(finished.size(), 1u);  // never twice
}

TEST_F(AnimationTest, ANewAnimationOfTheSamePropertyInterruptsTheOld) {
    auto v = std::make_shared<View>();
    std::vector<std::string> events;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.0); },
        [&](bool f) { events.push_back(std::string("first ") + (f ? "yes" : "no")); });
    advance(0.2);
    // Starts at 0.2 seconds on the same "opacity" key, so it replaces the first record. The first
    // completion reports false on the next turn, long before its own end at 1.0, and the second
    // ends at 0.5.
    View::animateWithDuration(
        0.3, [&] { v->setAlpha(1.0); },
        [&](bool f) { events.push_back(std::string("second ") + (f ? "yes" : "no")); });
    advance(0);
    EXPECT_EQ(events, std::vector<std::string>{"first no"});
    advance(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"first no", "second yes"}));
}

TEST_F(AnimationTest, CompletionRunsOnMainEvenWithoutChangesOrDuration) {
    bool done = false;
    View::animateWithDuration(
        0.0, [] {}, [&](bool f) { done = f; });
    // Even with no duration the completion does not run inside the call, so callers can rely on
    // the code after it running first.
    EXPECT_FALSE(done);
    advance(0);
    EXPECT_TRUE(done);
    // Nothing animatable changed: still after the duration.
    done = false;
    // There is no animation on any layer to wait for, so the delay has to come from the block's
    // duration itself.
    View::animateWithDuration(
        0.25, [] {}, [&](bool f) { done = f; });
    advance(0.2);
    EXPECT_FALSE(done);
    advance(0.05);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, DisabledAnimationsChangeValuesWithoutRecording) {
    auto v = std::make_shared<View>();
    bool done = false;
    View::performWithoutAnimation([&] {
        View::animateWithDuration(
            1.0, [&] { v->setAlpha(0.3); }, [&](bool f) { done = f; });
    });
    EXPECT_EQ(v->alpha(), 0.3);
    EXPECT_TRUE(v->layer().animations().empty());
    // With animations disabled the one-second duration is not waited for: the completion is due on
    // the next turn.
    advance(0);
    EXPECT_TRUE(done);
    // The earlier setting is back once performWithoutAnimation returns.
    EXPECT_TRUE(View::areAnimationsEnabled());
}

TEST_F(AnimationTest, BeginCommitFormReportsDidStop) {
    auto v = std::make_shared<View>();
    std::string stopped;
    View::beginAnimations("ResizeForKeyboard");
    View::setAnimationDuration(0.25);
    View::setAnimationCurve(ViewAnimationCurve::EaseIn);
    // The handler is set between begin and commit and receives the identifier given to
    // beginAnimations, which lets one handler serve several animations.
    View::setAnimationDidStop(
        [&](const std::string& id, bool finished) { stopped = id + (finished ? "!" : "?"); });
    v->setFrame(Rect(0, -40, 10, 10));
    View::commitAnimations();
    EXPECT_EQ(v->layer().animationForKey("position")->timingFunction, MediaTimingFunction::EaseIn);
    advance(0.25);
    EXPECT_EQ(stopped, "ResizeForKeyboard!");
}

TEST_F(AnimationTest, RepeatingKeyPathAnimationStaysUntilRemoved) {
    auto v = std::make_shared<View>();
    BasicAnimation bounce;
    bounce.keyPath = "transform.translation.y";
    bounce.toValue = -5.0;
    bounce.duration = 1.0;
    bounce.autoreverses = true;
    bounce.repeatCount = kRepeatForever;
    bounce.timingFunction = MediaTimingFunction::EaseInEaseOut;
    bounce.fillMode = FillMode::Both;
    bounce.removedOnCompletion = false;
    // Both start at the opposite of what is expected after the removal, so the checks pass only if
    // didStop really ran.
    bool stopped = false, finished = true;
    bounce.didStop = [&](bool f) {
        stopped = true;
        finished = f;
    };
    v->layer().addAnimation(bounce, "bounce");
    // Far beyond the one-second duration, so an animation that ignored repeatCount would have
    // ended by now.
    advance(100);
    ASSERT_NE(v->layer().animationForKey("bounce"), nullptr);
    EXPECT_TRUE(v->layer().animationForKey("bounce")->autoreverses);
    EXPECT_FALSE(stopped);
    v->layer().removeAnimationForKey("bounce");
    // No advance() comes between the removal and this check: didStop runs within
    // removeAnimationForKey, unlike a block completion, which waits for the next turn.
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
    EXPECT_EQ(v->layer().animationForKey("bounce"), nullptr);
}

TEST_F(AnimationTest, TransitionsAreRecordedAndTransactionCompletionWaitsForThem) {
    auto v = std::make_shared<View>();
    bool done = false;
    Transaction::begin();
    Transaction::setCompletionBlock([&] { done = true; });
    Transition t;
    t.type = TransitionType::MoveIn;
    t.subtype = TransitionSubtype::FromTop;
    t.duration = 0.3;
    t.timingFunction = MediaTimingFunction::EaseOut;
    // The key is empty, yet the transition is looked up under "transition" below, and also removed
    // from there when it ends.
    v->layer().addAnimation(t, "");
    // The transition was added inside the transaction, so the completion block waits its 0.3
    // seconds and does not run at the commit.
    Transaction::commit();
    const auto* recorded = v->layer().transitionForKey("transition");
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->type, TransitionType::MoveIn);
    EXPECT_EQ(recorded->subtype, TransitionSubtype::FromTop);
    advance(0.29);
    EXPECT_FALSE(done);
    advance(0.01);
    EXPECT_TRUE(done);
    EXPECT_EQ(v->layer().transitionForKey("transition"), nullptr);
}

TEST_F(AnimationTest, TransitionWithViewSwapsContentAtOnceUnderACrossFade) {
    auto container = std::make_shared<View>();
    auto before = std::make_shared<View>(), after = std::make_shared<View>();
    container->addSubview(before);
    bool done = false;
    View::transitionWithView(
        container, 0.2, ViewAnimationOptionTransitionCrossDissolve,
        [&] {
            before->removeFromSuperview();
            container->addSubview(after);
            after->setAlpha(0.5);  // not animated itself: the whole content fades
        },
        [&](bool f) { done = f; });
    EXPECT_EQ(container->subviews().front(), after);
    EXPECT_NE(container->layer().transitionForKey("transition"), nullptr);
    // The alpha set inside the block leaves no animation of its own on the new view; the
    // container's layer carries the only transition.
    EXPECT_EQ(after->layer().animationForKey("opacity"), nullptr);
    advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, NestedBlocksKeepTheirOwnDurations) {
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    std::vector<std::string> order;
    View::animateWithDuration(
        0.5,
        [&] {
            a->setAlpha(0);
            View::animateWithDuration(
                0.1, [&] { b->setAlpha(0); }, [&](bool) { order.push_back("inner"); });
        },
        [&](bool) { order.push_back("outer"); });
    // Each view's record carries the duration of the block in which its alpha was set, so the
    // inner block does not take over the outer one's 0.5.
    EXPECT_DOUBLE_EQ(a->layer().animationForKey("opacity")->duration, 0.5);
    EXPECT_DOUBLE_EQ(b->layer().animationForKey("opacity")->duration, 0.1);
    // One step passes both ends. The completions must still run in order of their end times, 0.1
    // before 0.5, although the outer block was begun first.
    advance(1);
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(AnimationTest, ADeadViewCancelsItsAnimationsCleanly) {
    bool done = false, finished = true;
    {
        // The view lives only in this scope. The animation block has already run by its end, and
        // the completion refers only to variables declared outside, so nothing touches the view
        // after it is gone.
        auto v = std::make_shared<View>();
        View::animateWithDuration(
            0.5, [&] { v->setAlpha(0); },
            [&](bool f) {
                done = true;
                finished = f;
            });
    }
    advance(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(finished);  // the block still ran its full time
}

}  // namespace
