#pragma once

#include <memory>

#include "app/uikit/UINib+LRVUtilities.h"

namespace ui {
class Object;
class View;
}  // namespace ui

namespace LRVUtilities {

// An object a cell attaches to a view (strongly) so that a picture loaded later can
// check that the view still shows the same item.
std::shared_ptr<void> asyncTagID(const ui::View& view);
void setAsyncTagID(ui::View& view, std::shared_ptr<void> tag);

// The first top-level object of the cached nib named like the class, when it is a T.
std::shared_ptr<ui::Object> viewFromNibNamed(const std::string& name);
template <class T>
std::shared_ptr<T> viewFromNib() {
    return std::dynamic_pointer_cast<T>(viewFromNibNamed(className<T>()));
}

}  // namespace LRVUtilities
