/*
 * Attaches a tag object to a view under a private key, and builds objects from nibs held in the
 * shared cache.
 */
#include "app/uikit/UIView+LRVUtilities.h"

#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

namespace LRVUtilities {

namespace {

// Used for its address alone, which both accessors must share.
const char kAsyncTagKey = 0;

}  // namespace

std::shared_ptr<void> asyncTagID(const ui::View& view) {
    return view.associatedObject(&kAsyncTagKey);
}

void setAsyncTagID(ui::View& view, std::shared_ptr<void> tag) {
    view.setAssociatedObject(&kAsyncTagKey, std::move(tag));
}

std::shared_ptr<ui::Object> viewFromNibNamed(const std::string& name) {
    auto nib = cachedNibWithName(name);
    if (!nib)
        return nullptr;
    // Instantiated on each call: the cache shares the nib, not the objects made from it.
    auto objects = nib->instantiate();
    return objects.empty() ? nullptr : objects.front();
}

}  // namespace LRVUtilities
