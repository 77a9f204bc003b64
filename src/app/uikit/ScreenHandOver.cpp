/*
 * Keeps one program-wide table that maps a value type and a screen type to the receiver passing
 * such values to such screens. accept fills it; give and isAccepted search it by value type alone,
 * each under the table's mutex. A hand-over therefore succeeds only after the receiving feature
 * has declared it.
 */
#include "app/uikit/ScreenHandOver.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Receivers {
    std::mutex mutex;
    // (value type, screen type) → how that screen takes that value.
    std::map<std::pair<std::type_index, std::type_index>,
             std::function<bool(ui::ViewController&, const void*)>>
        byValueAndScreen;
};

Receivers& receivers() {
    // Built on first use, so accept can be called even while other files' statics are being
    // initialised.
    static Receivers instance;
    return instance;
}

}  // namespace

bool ScreenHandOver::give(ui::ViewController& destination, const std::type_info& value,
                          const void* pointer) {
    std::vector<Receiver> candidates;
    {
        auto& all = receivers();
        std::lock_guard lock(all.mutex);
        const std::type_index key(value);
        // The screen type is not compared here: each receiver's dynamic_cast decides, so one
        // declared for a base screen also takes its subclasses.
        for (const auto& [types, receiver] : all.byValueAndScreen)
            if (types.first == key)
                candidates.push_back(receiver);
    }
    // Called outside the lock: a receiver may itself hand values on.
    for (const auto& receive : candidates)
        if (receive(destination, pointer))
            return true;
    return false;
}

void ScreenHandOver::accept(const std::type_info& screen, const std::type_info& value,
                            Receiver receiver) {
    auto& all = receivers();
    std::lock_guard lock(all.mutex);
    all.byValueAndScreen[{std::type_index(value), std::type_index(screen)}] = std::move(receiver);
}

bool ScreenHandOver::isAccepted(const std::type_info& value) {
    auto& all = receivers();
    std::lock_guard lock(all.mutex);
    for (const auto& [key, receiver] : all.byValueAndScreen)
        if (key.first == std::type_index(value))
            return true;
    return false;
}
