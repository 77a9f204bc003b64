#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"

namespace ui {

StoryboardSegue::StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination, SegueKind kind)
    : identifier_(std::move(identifier)),
      source_(std::move(source)),
      destination_(std::move(destination)),
      kind_(kind) {}

void StoryboardSegue::perform() {
    if (!source_ || !destination_)
        return;
    if (kind_ == SegueKind::Push) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(source_)) {
            nav->pushViewController(destination_, true);
            return;
        }
        if (auto nav = source_->navigationController()) {
            nav->pushViewController(destination_, true);
            return;
        }
    }
    source_->presentViewController(destination_, true);
}

}  // namespace ui
