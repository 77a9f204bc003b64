#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/ui/Object.h"

namespace ui {

class View;

// Class-wide values of view properties. A value is applied to each view of the class
// (or a subclass) when the view enters a window, unless the property was set on the
// instance itself (the view's setter calls markAppearanceValueSet). Values set for views
// inside a container class (a view or controller up the tree) win over plain ones.
class Appearance {
  public:
    using Applier = std::function<void(View&)>;
    using Matcher = std::function<bool(const Object&)>;

    static void add(Matcher viewClass, Matcher container, const std::string& property,
                    Applier applier, const void* classKey, const void* containerKey);
    // Applies the values that concern `view`.
    static void applyTo(View& view);
    // True while values are being applied (setters then do not count as instance values).
    static bool applying();
    static void reset();
};

template <class V>
class AppearanceProxy {
  public:
    AppearanceProxy(Appearance::Matcher container, const void* containerKey)
        : container_(std::move(container)), containerKey_(containerKey) {}

    // Records `setter(value)` for the property named `property`.
    template <class Setter, class Value>
    AppearanceProxy& set(const std::string& property, Setter setter, Value value) {
        Appearance::add([](const Object& o) { return dynamic_cast<const V*>(&o) != nullptr; },
                        container_, property,
                        [setter, value](View& view) {
                            if (auto* v = dynamic_cast<V*>(&view))
                                (v->*setter)(value);
                        },
                        key(), containerKey_);
        return *this;
    }

    // Records a setter that takes more than the value (e.g. one per bar metrics).
    AppearanceProxy& set(const std::string& property, std::function<void(V&)> applier) {
        Appearance::add([](const Object& o) { return dynamic_cast<const V*>(&o) != nullptr; },
                        container_, property,
                        [applier = std::move(applier)](View& view) {
                            if (auto* v = dynamic_cast<V*>(&view))
                                applier(*v);
                        },
                        key(), containerKey_);
        return *this;
    }

  private:
    static const void* key() {
        static const char tag = 0;
        return &tag;
    }
    Appearance::Matcher container_;
    const void* containerKey_;
};

template <class V>
AppearanceProxy<V> appearance() {
    return AppearanceProxy<V>(nullptr, nullptr);
}

template <class V, class Container>
AppearanceProxy<V> appearanceWhenContainedIn() {
    static const char tag = 0;
    return AppearanceProxy<V>(
        [](const Object& o) { return dynamic_cast<const Container*>(&o) != nullptr; }, &tag);
}

}  // namespace ui
