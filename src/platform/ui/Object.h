#pragma once

#include <memory>

namespace ui {

// The root of the platform's reference-counted objects (views, controllers, gesture
// recognisers, bar items): always owned by a std::shared_ptr, so that targets, senders
// and delegates can be held weakly.
class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;

    // Empty while the object is being built (inside its constructor).
    template <class T = Object>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
    template <class T = Object>
    std::shared_ptr<const T> self() const {
        return std::dynamic_pointer_cast<const T>(weak_from_this().lock());
    }

  protected:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
};

}  // namespace ui
