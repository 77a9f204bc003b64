#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace ui {

class ScrollView;

// Keeps a scroll view's content clear of the keyboard while started: when the keyboard
// rises, the bottom content inset grows by the part of the scroll view it covers and the
// first responder, when it lies in the scroll view, is scrolled into view; when it goes,
// the inset is as it was. Stopping (or destroying it) while the keyboard is up puts the
// inset back.
class KeyboardAvoidance {
  public:
    explicit KeyboardAvoidance(const std::shared_ptr<ScrollView>& scrollView);
    ~KeyboardAvoidance();
    KeyboardAvoidance(const KeyboardAvoidance&) = delete;
    KeyboardAvoidance& operator=(const KeyboardAvoidance&) = delete;

    void start();
    void stop();
    bool isStarted() const { return started_; }
    // Scrolls the first responder into view, when it lies in the scroll view.
    void scrollFirstResponderIntoView();

  private:
    void keyboardWillShow();
    void keyboardWillHide();

    std::weak_ptr<ScrollView> scrollView_;
    bool started_ = false;
    bool adjusted_ = false;
    double addedInset_ = 0;
};

}  // namespace ui
