/*
 * Moves, resizes and scales views through their frames, and builds buttons and image views
 * straight into a parent view. The button calls without a target try the view itself as the
 * receiver and go on to the overload that takes one. Those overloads and the image calls end in
 * one shared step, which positions the new view and then adds it. The caller gets back the same
 * object the parent was given.
 */
#include "app/uikit/UIView+Helper.h"

#include "app/uikit/PressActionTarget.h"
#include "app/uikit/UIButton+Helper.h"
#include "app/uikit/UIImageView+Helper.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace Helper {

namespace {

// A template so that callers get the concrete type back, a button or an image view, rather than a
// plain view.
template <class V>
std::shared_ptr<V> placed(ui::View& parent, std::shared_ptr<V> view, graphics::Point position) {
    setPosition(*view, position);
    parent.addSubview(view);
    return view;
}

}  // namespace

void setPosition(ui::View& view, graphics::Point position) {
    graphics::Rect frame = view.frame();
    frame.origin = position;
    view.setFrame(frame);
}

void setSize(ui::View& view, graphics::Size size) {
    graphics::Rect frame = view.frame();
    frame.size = size;
    view.setFrame(frame);
}

void setScale(ui::View& view, double scale) {
    // Read before the transform is set, because the scaled frame can start elsewhere. Scaled by
    // 0.5 about its centre, a frame 100 points wide at x 10 would start at x 35.
    graphics::Point origin = view.frame().origin;
    view.setTransform(graphics::AffineTransform::makeScale(scale, scale));
    setPosition(view, origin);
}

// Tags 5 and 2 give -1, so the view tagged 5 sorts first. The result is three-way: for std::sort
// compare it with zero, since -1 and 1 would both count as true.
int compareTag(const ui::View& view, const ui::View& other) {
    if (view.tag() > other.tag())
        return -1;
    if (view.tag() < other.tag())
        return 1;
    return 0;
}

// Null when the view's class is not a PressActionTarget; the button calls pass that null on to the
// factory. Otherwise the result shares ownership of the view.
std::shared_ptr<PressActionTarget> pressTargetOf(ui::View& view) {
    return std::dynamic_pointer_cast<PressActionTarget>(view.self<ui::View>());
}

std::shared_ptr<ui::Button> installAlphaButtonName(ui::View& view, const std::string& name,
                                                   graphics::Size size, graphics::Point position) {
    return installAlphaButtonName(view, name, pressTargetOf(view), size, position);
}

std::shared_ptr<ui::Button> installAlphaButtonName(ui::View& view, const std::string& name,
                                                   const std::shared_ptr<PressActionTarget>& target,
                                                   graphics::Size size, graphics::Point position) {
    // The size goes to the factory, and only the origin is set afterwards.
    return placed(view, buttonAlphaWithName(name, size, target), position);
}

std::shared_ptr<ui::Button> installButtonNamed(ui::View& view, const std::string& name,
                                               graphics::Point position) {
    return installButtonNamed(view, name, pressTargetOf(view), position);
}

std::shared_ptr<ui::Button> installButtonNamed(ui::View& view, const std::string& name,
                                               const std::shared_ptr<PressActionTarget>& target,
                                               graphics::Point position) {
    return placed(view, buttonWithImageFileName(name, target), position);
}

std::shared_ptr<ui::ImageView> installImageViewWithFileName(ui::View& view,
                                                            const std::string& fileName,
                                                            graphics::Point position) {
    return placed(view, imageViewWithFileName(fileName), position);
}

std::shared_ptr<ui::ImageView> installImageViewWithImage(ui::View& view,
                                                         const graphics::Image& image,
                                                         graphics::Point position) {
    return placed(view, imageViewWithImage(image), position);
}

}  // namespace Helper
