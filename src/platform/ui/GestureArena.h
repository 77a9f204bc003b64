#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/ui/Event.h"

namespace ui {

class GestureRecognizer;
class View;

// A window's gesture bookkeeping: which recognisers take part in the gesture under way,
// which touches feed which recogniser, who may begin (exclusivity, "require to fail",
// simultaneous recognition), and which touches were taken away from the views.
class GestureArena {
  public:
    enum class Decision { Proceed, Fail, Wait };

    GestureArena() = default;
    ~GestureArena();
    GestureArena(const GestureArena&) = delete;
    GestureArena& operator=(const GestureArena&) = delete;

    // A touch went down in `touch->view()`: the recognisers of that view and its
    // ancestors join. Returns whether the view still gets the touch.
    void began(const std::shared_ptr<Touch>& touch, const Event& event);
    void moved(const std::shared_ptr<Touch>& touch, const Event& event);
    void ended(const std::shared_ptr<Touch>& touch, const Event& event);
    void cancelled(const std::shared_ptr<Touch>& touch, const Event& event);
    // Whether a recogniser took the touch away from its view.
    bool isCancelledForViews(const Touch* touch) const {
        return cancelledForViews_.count(touch) > 0;
    }
    // A touch that only the recognisers are to see (one the desktop makes up); it is over,
    // for its view, before it begins.
    void withholdFromViews(const Touch* touch) { cancelledForViews_.insert(touch); }
    // The touch is over (after the view has been told).
    void finished(const Touch* touch) { cancelledForViews_.erase(touch); }

    Decision requestBegin(GestureRecognizer& recognizer);
    void stateChanged(GestureRecognizer& recognizer);
    void forget(GestureRecognizer* recognizer);

    const std::vector<std::shared_ptr<GestureRecognizer>>& members() const { return members_; }

  private:
    struct Feed {
        std::shared_ptr<Touch> touch;
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    };
    Feed* feedOf(const Touch* touch);
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) const;
    bool isMember(const GestureRecognizer* r) const;
    void cancelViewTouches(GestureRecognizer& recognizer);
    void cleanup();

    std::vector<std::shared_ptr<GestureRecognizer>> members_;
    std::vector<Feed> feeds_;
    std::set<const Touch*> cancelledForViews_;
    bool inCleanup_ = false;
};

}  // namespace ui
