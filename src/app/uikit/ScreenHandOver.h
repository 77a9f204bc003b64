#pragma once

#include <functional>
#include <typeindex>
#include <typeinfo>

namespace ui {
class ViewController;
}

// How a screen prepares a screen of another feature without knowing its class: it hands
// the destination (made from the storyboard by name and identifier, as usual) a small typed
// value, and the destination's feature has declared, when it registered its scene, which
// values its screen accepts and how. A value type lives in the lowest layer both sides see.
class ScreenHandOver {
  public:
    // Hands `value` to `destination`; false when the destination accepts no value of that
    // type (a wrong destination is then visible to the caller instead of silently ignored).
    template <class Value>
    static bool give(ui::ViewController& destination, const Value& value) {
        return give(destination, typeid(Value), &value);
    }

    // Screens of class `Screen` accept `Value` through `receive`. Declaring it again (after
    // the storyboard registry was reset) replaces the earlier declaration.
    template <class Screen, class Value>
    static void accept(void (Screen::*receive)(const Value&)) {
        accept(typeid(Screen), typeid(Value),
               [receive](ui::ViewController& destination, const void* value) {
                   auto* screen = dynamic_cast<Screen*>(&destination);
                   if (!screen)
                       return false;
                   (screen->*receive)(*static_cast<const Value*>(value));
                   return true;
               });
    }

    // Whether some screen class accepts `Value` (for the checks that every hand-over has a
    // receiver).
    template <class Value>
    static bool isAccepted() {
        return isAccepted(typeid(Value));
    }

  private:
    using Receiver = std::function<bool(ui::ViewController&, const void*)>;
    static bool give(ui::ViewController& destination, const std::type_info& value,
                     const void* pointer);
    static void accept(const std::type_info& screen, const std::type_info& value,
                       Receiver receiver);
    static bool isAccepted(const std::type_info& value);
};
