#pragma once

#include <memory>
#include <string>

#include "platform/ui/Object.h"

namespace ui {

class ViewController;

enum class SegueKind { Push, Modal };

// One run of a segue: prepared by the source (prepareForSegue) before perform() shows
// the destination.
class StoryboardSegue : public Object {
  public:
    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination, SegueKind kind = SegueKind::Push);

    const std::string& identifier() const { return identifier_; }
    std::shared_ptr<ViewController> sourceViewController() const { return source_; }
    std::shared_ptr<ViewController> destinationViewController() const { return destination_; }
    SegueKind kind() const { return kind_; }

    // Push: onto the source's navigation controller (presented when it has none).
    // Modal: presented by the source. Both animated.
    virtual void perform();

  private:
    std::string identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueKind kind_;
};

}  // namespace ui
