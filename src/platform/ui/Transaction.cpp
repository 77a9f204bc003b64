/*
 * Keeps the open transactions on one shared stack: begin pushes a frame, commit pops it, and the
 * setters and getters work on the innermost one. Layers report animation end times while frames
 * are open, and commit uses the latest to time the completion.
 */
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

struct TransactionFrame {
    double duration = 0.25;
    bool disableActions = false;
    std::function<void()> completion;
    double lastEnd = 0;
};

std::vector<TransactionFrame>& stack() {
    static std::vector<TransactionFrame> frames;
    return frames;
}

}  // namespace

void Transaction::begin() {
    TransactionFrame frame;
    // A nested transaction starts with the outer one's duration and action setting, but not its
    // completion.
    if (!stack().empty()) {
        frame.duration = stack().back().duration;
        frame.disableActions = stack().back().disableActions;
    }
    stack().push_back(std::move(frame));
}

void Transaction::commit() {
    if (stack().empty())
        return;
    TransactionFrame frame = std::move(stack().back());
    stack().pop_back();
    if (!stack().empty())
        stack().back().lastEnd = std::max(stack().back().lastEnd, frame.lastEnd);
    if (!frame.completion)
        return;
    double now = foundation::Clock::current().now();
    // With no animation still running, the completion is posted to the main loop rather than
    // called from inside commit.
    if (frame.lastEnd > now) {
        foundation::RunLoop::main().schedule(frame.lastEnd, std::move(frame.completion));
    } else {
        foundation::RunLoop::main().post(std::move(frame.completion));
    }
}

void Transaction::setAnimationDuration(double seconds) {
    if (!stack().empty())
        stack().back().duration = seconds;
}

double Transaction::animationDuration() {
    return stack().empty() ? 0.25 : stack().back().duration;
}

void Transaction::setDisableActions(bool disable) {
    if (!stack().empty())
        stack().back().disableActions = disable;
}

bool Transaction::disableActions() {
    return !stack().empty() && stack().back().disableActions;
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
    if (!stack().empty())
        stack().back().completion = std::move(completion);
}

void Transaction::noteAnimationEnd(double endTime) {
    // An animation added in a nested transaction also lies inside the outer ones, so their
    // completions must wait for it too.
    for (auto& frame : stack())
        frame.lastEnd = std::max(frame.lastEnd, endTime);
}

}  // namespace ui
