/*
 * Maps class names to factories for reading archives, and C++ types to names for writing them.
 * Both maps live in one registry, created on first use and guarded by one mutex.
 */
#include "platform/foundation/Coding.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace foundation {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, Coding::Factory> factories;
    std::unordered_map<std::type_index, std::string> names;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void Coding::registerClass(const std::string& name, Factory factory, const std::type_info* type) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering a name again replaces its factory. A type registered under two names can be read
    // by both, but is written under the later one.
    r.factories[name] = std::move(factory);
    if (type)
        r.names[std::type_index(*type)] = name;
}

bool Coding::isClassRegistered(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.count(name) > 0;
}

std::shared_ptr<Coding> Coding::instantiate(const std::string& name) {
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(name);
        if (it == r.factories.end())
            return nullptr;
        // Copied so that the factory runs after the lock is released and may itself use the
        // registry without deadlock.
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

std::string Coding::classNameForCoder() const {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.names.find(std::type_index(typeid(*this)));
    // An unregistered class is still written, under its type name; reading it back fails
    // until the class is registered.
    return it != r.names.end() ? it->second : typeid(*this).name();
}

}  // namespace foundation
