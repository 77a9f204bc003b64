/*
 * Reads the tag here because the header only forward-declares View.
 */
#include "platform/ui/SegueSender.h"

#include "platform/ui/View.h"

namespace ui {

std::optional<long> SegueSender::tag() const {
    if (!view_)
        return std::nullopt;
    return view_->tag();
}

}  // namespace ui
