#include "platform/foundation/FirstFrame.h"

#include <deque>
#include <mutex>
#include <utility>

namespace foundation {
namespace {

std::mutex gMutex;
bool gHeld = false;
// While drawn() runs the work kept, what that work hands over queues behind the rest rather
// than running ahead of it.
bool gRunning = false;
std::deque<FirstFrame::Task> gKept;

}  // namespace

void FirstFrame::holdUntilDrawn() {
    std::lock_guard lock(gMutex);
    gHeld = true;
}

void FirstFrame::afterDrawn(Task task) {
    {
        std::lock_guard lock(gMutex);
        if (gHeld) {
            gKept.push_back(std::move(task));
            return;
        }
    }
    task();
}

void FirstFrame::drawn() {
    std::unique_lock lock(gMutex);
    if (!gHeld || gRunning)
        return;
    gRunning = true;
    while (!gKept.empty()) {
        Task task = std::move(gKept.front());
        gKept.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
    gRunning = false;
    gHeld = false;
}

bool FirstFrame::isHeld() {
    std::lock_guard lock(gMutex);
    return gHeld;
}

void FirstFrame::reset() {
    std::lock_guard lock(gMutex);
    gKept.clear();
    gHeld = false;
    gRunning = false;
}

}  // namespace foundation
