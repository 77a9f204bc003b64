#include "platform/ui/Event.h"

#include "platform/ui/View.h"

namespace ui {

TouchSet Event::touchesForView(const View* view) const {
    TouchSet result;
    for (const auto& t : allTouches) {
        auto v = t->view();
        for (auto* p = v.get(); p; p = p->superviewPointer()) {
            if (p == view) {
                result.push_back(t);
                break;
            }
        }
    }
    return result;
}

}  // namespace ui
