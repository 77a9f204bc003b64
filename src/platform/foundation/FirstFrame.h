#pragma once

#include <functional>

namespace foundation {

// Work the program's first frame does not show, kept until that frame is drawn so that the
// frame comes sooner. The program holds it from its start (holdUntilDrawn) and lets it go
// with drawn(); without a hold (tests, tools) the work runs when it is handed over.
class FirstFrame {
  public:
    using Task = std::function<void()>;

    // From now on afterDrawn keeps its work until drawn().
    static void holdUntilDrawn();
    // Runs `task` once the first frame is drawn, on the thread that reports it (the main one):
    // at once, on this thread, when it has been or nothing holds it. Work kept runs in the
    // order it was handed over.
    static void afterDrawn(Task task);
    // The first frame is drawn: runs the work kept, including what that work hands over
    // meanwhile, in order. Later calls do nothing.
    static void drawn();
    // Whether work handed over now would wait.
    static bool isHeld();
    // Drops the work kept and the hold (between tests).
    static void reset();
};

}  // namespace foundation
