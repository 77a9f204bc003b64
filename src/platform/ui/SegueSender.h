#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

namespace ui {

class View;
class ViewController;

// What a segue is performed with, for shouldPerformSegueWithIdentifier and prepareForSegue to
// read: nothing, the view a person touched (a button whose tag tells which item, a cell), the
// screen that performs it, or a number (an identifier, a row, a kind, a flag). A value of the
// application's own (a post, a member) is no sender: the screen keeps what it is about to hand
// over until its prepareForSegue gives it to the destination.
class SegueSender {
  public:
    SegueSender() = default;
    template <class T>
    requires std::derived_from<T, View> SegueSender(std::shared_ptr<T> view)
        : view_(std::move(view)) {}
    template <class T>
    requires std::derived_from<T, ViewController> SegueSender(std::shared_ptr<T> screen)
        : screen_(std::move(screen)) {}
    template <std::integral Number>
    SegueSender(Number number) : number_(static_cast<std::int64_t>(number)) {}

    const std::shared_ptr<View>& view() const { return view_; }
    const std::shared_ptr<ViewController>& viewController() const { return screen_; }
    std::optional<std::int64_t> number() const { return number_; }
    // The touched view's tag; none for any other sender.
    std::optional<long> tag() const;

  private:
    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> screen_;
    std::optional<std::int64_t> number_;
};

}  // namespace ui
