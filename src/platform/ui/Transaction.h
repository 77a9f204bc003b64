#pragma once

#include <functional>

namespace ui {

// Groups layer changes: a default duration for the animations added inside, and a
// completion that runs once every animation added inside has ended.
class Transaction {
  public:
    static void begin();
    static void commit();
    static void setAnimationDuration(double seconds);
    static double animationDuration();  // 0.25 outside a transaction
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setCompletionBlock(std::function<void()> completion);

    // Told by layers of each animation added, with the clock time it ends.
    static void noteAnimationEnd(double endTime);
};

}  // namespace ui
