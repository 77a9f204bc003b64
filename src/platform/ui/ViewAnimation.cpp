/*
 * Keeps a stack of open animation blocks and turns each property change reported to the innermost
 * one into a layer animation. A block is opened and closed either around a callback or by a
 * begin/commit pair, and both forms end in finishFrame, which arranges the completion on the main
 * run loop. The block's animations, its timer and its stack entry share one Group, which makes the
 * completion run at most once. The stack and the enabled flag are process-wide.
 */
#include "platform/ui/ViewAnimation.h"

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

// Held by shared_ptr from the frame, from each recorded animation's didStop and from the pending
// run loop task, so it outlives the block that made it.
struct ViewAnimation::Group : std::enable_shared_from_this<ViewAnimation::Group> {
    View::Completion completion;
    bool finished = true;
    bool done = false;
    // Until this is set, running == 0 may only mean that the block is still recording, so
    // partStopped must not complete it.
    bool committed = false;
    int running = 0;
    std::uint64_t timer = 0;

    // The timer and a posted early stop can both lead here; setting done first lets only the first
    // of them reach the completion.
    void fire(bool wasFinished) {
        if (done)
            return;
        done = true;
        if (timer)
            foundation::RunLoop::main().cancel(timer);
        timer = 0;
        // Moved out before the call, so whatever the closure captured is released when this
        // function returns, not when the last Group reference goes.
        auto c = std::move(completion);
        completion = nullptr;
        if (c)
            c(wasFinished && finished);
    }

    void partStopped(bool partFinished) {
        --running;
        if (!partFinished)
            finished = false;
        // Normal finishes leave the completion to the timer. With two animations, removing one
        // gives running = 1 and finished = false, and the timer keeps waiting; removing the second
        // gives running = 0 and completes early.
        if (!partFinished && running == 0 && committed && !done) {
            // Every animation of the block went away early: tell the completion now (on
            // the next turn of the main loop, as the platform does).
            if (timer)
                foundation::RunLoop::main().cancel(timer);
            timer = 0;
            auto self = shared_from_this();
            foundation::RunLoop::main().post([self] { self->fire(false); });
        }
    }
};

namespace {

// The settings of one open block. They are read each time a change is recorded, so a setter
// affects only the changes reported after it.
struct Frame {
    double duration = 0.2;
    double delay = 0;
    AnimationOptions options = 0;
    MediaTimingFunction curve = MediaTimingFunction::EaseInEaseOut;
    bool disabled = false;
    std::shared_ptr<ViewAnimation::Group> group;
    std::string animationID;
    std::function<void(const std::string&, bool)> didStop;
};

std::vector<Frame>& frames() {
    static std::vector<Frame> stack;
    return stack;
}

bool& globallyEnabled() {
    static bool enabled = true;
    return enabled;
}

MediaTimingFunction curveOf(AnimationOptions options) {
    // The curve sits in bits 16 to 19: options 0x20000 shifted right by 16 gives 2, which is
    // EaseOut. Zero and unlisted values fall back to EaseInEaseOut.
    switch ((options >> 16) & 0xF) {
        case 1:
            return MediaTimingFunction::EaseIn;
        case 2:
            return MediaTimingFunction::EaseOut;
        case 3:
            return MediaTimingFunction::Linear;
        default:
            return MediaTimingFunction::EaseInEaseOut;
    }
}

void finishFrame(Frame frame) {
    auto group = frame.group;
    group->committed = true;
    if (group->done)
        return;
    // No timer is set, since a repeating animation has no end time; partStopped completes the
    // group when its last animation is removed.
    if (frame.options & ViewAnimationOptionRepeat)
        return;  // runs until removed
    double now = foundation::Clock::current().now();
    bool immediate = frame.disabled || (frame.duration <= 0 && frame.delay <= 0);
    // Every recorded animation was already stopped while the block was open. partStopped held back
    // because committed was false, so the result is reported from here.
    if (!immediate && group->running == 0 && !group->finished) {
        foundation::RunLoop::main().post([group] { group->fire(false); });
        return;
    }
    double end = now + (immediate ? 0 : frame.delay + frame.duration);
    if (immediate) {
        foundation::RunLoop::main().post([group] { group->fire(true); });
    } else {
        // Completion follows the clock, not the animations: a delay of 0.5 and a duration of 0.2
        // fire at now + 0.7, even if nothing was recorded.
        group->timer = foundation::RunLoop::main().schedule(end, [group] {
            group->timer = 0;
            group->fire(true);
        });
    }
}

}  // namespace

void ViewAnimation::run(double duration, double delay, AnimationOptions options,
                        const View::Animations& animations, View::Completion completion) {
    Frame frame;
    frame.duration = duration;
    frame.delay = delay;
    frame.options = options;
    frame.curve = curveOf(options);
    frame.disabled = !globallyEnabled();
    frame.group = std::make_shared<Group>();
    frame.group->completion = std::move(completion);
    frames().push_back(frame);
    if (animations)
        animations();
    // Take the stack's entry, not the local frame: setters called inside the callback changed only
    // the stacked copy.
    Frame done = std::move(frames().back());
    frames().pop_back();
    finishFrame(std::move(done));
}

void ViewAnimation::begin(const std::string& animationID) {
    Frame frame;
    frame.disabled = !globallyEnabled();
    frame.animationID = animationID;
    frame.group = std::make_shared<Group>();
    frames().push_back(std::move(frame));
}

void ViewAnimation::commit() {
    if (frames().empty())
        return;
    Frame frame = std::move(frames().back());
    frames().pop_back();
    // Wired up at commit because setDidStop may come at any point after begin. The handler and the
    // ID are captured by value since the frame is moved away next.
    if (frame.didStop) {
        auto didStop = frame.didStop;
        auto id = frame.animationID;
        frame.group->completion = [didStop, id](bool finished) { didStop(id, finished); };
    }
    finishFrame(std::move(frame));
}

void ViewAnimation::setDuration(double duration) {
    if (!frames().empty())
        frames().back().duration = duration;
}

void ViewAnimation::setDelay(double delay) {
    if (!frames().empty())
        frames().back().delay = delay;
}

void ViewAnimation::setCurve(ViewAnimationCurve curve) {
    if (frames().empty())
        return;
    // Indexed by the enum's numeric value, so the order here must match ViewAnimationCurve.
    static const MediaTimingFunction map[] = {
        MediaTimingFunction::EaseInEaseOut, MediaTimingFunction::EaseIn,
        MediaTimingFunction::EaseOut, MediaTimingFunction::Linear};
    frames().back().curve = map[static_cast<int>(curve)];
}

void ViewAnimation::setBeginsFromCurrentState(bool on) {
    if (frames().empty())
        return;
    if (on)
        frames().back().options |= ViewAnimationOptionBeginFromCurrentState;
    else
        frames().back().options &= ~unsigned(ViewAnimationOptionBeginFromCurrentState);
}

void ViewAnimation::setDidStop(std::function<void(const std::string&, bool)> didStop) {
    if (!frames().empty())
        frames().back().didStop = std::move(didStop);
}

// Affects blocks opened later; one already open keeps the disabled value it took when it was
// pushed.
void ViewAnimation::setEnabled(bool enabled) {
    globallyEnabled() = enabled;
}
bool ViewAnimation::enabled() {
    return globallyEnabled();
}

void ViewAnimation::withoutAnimation(const View::Animations& actions) {
    bool before = globallyEnabled();
    std::vector<bool> states;
    // The global flag is read only when a block opens, so open blocks need their own flags
    // overridden too.
    for (auto& f : frames()) {
        states.push_back(f.disabled);
        f.disabled = true;
    }
    auto depth = frames().size();
    globallyEnabled() = false;
    if (actions)
        actions();
    globallyEnabled() = before;
    // Bounded by both sizes, as the actions may have committed an outer block and left fewer
    // frames than were saved.
    for (std::size_t i = 0; i < depth && i < frames().size(); ++i)
        frames()[i].disabled = states[i];
}

bool ViewAnimation::inAnimationBlock() {
    return !frames().empty() && !frames().back().disabled;
}

void ViewAnimation::record(View& view, const char* keyPath, AnimationValue from,
                           AnimationValue to) {
    if (!inAnimationBlock())
        return;
    Frame& frame = frames().back();
    if (frame.duration <= 0 && frame.delay <= 0)
        return;
    BasicAnimation animation;
    animation.keyPath = keyPath;
    animation.fromValue = std::move(from);
    animation.toValue = std::move(to);
    animation.duration = frame.duration;
    animation.beginTime = foundation::Clock::current().now() + frame.delay;
    animation.timingFunction = frame.curve;
    animation.fillMode = FillMode::Both;
    if (frame.options & ViewAnimationOptionRepeat)
        animation.repeatCount = kRepeatForever;
    animation.autoreverses = (frame.options & ViewAnimationOptionAutoreverse) != 0;
    animation.allowsUserInteraction =
        (frame.options & ViewAnimationOptionAllowUserInteraction) != 0;
    auto group = frame.group;
    // Counted before the layer gets the animation, so a stop reported from within addAnimation
    // would still find it in the count.
    ++group->running;
    animation.didStop = [group](bool finished) { group->partStopped(finished); };
    view.layer().addAnimation(std::move(animation), keyPath);
}

}  // namespace ui
