/*
 * Turns a C++ type into its readable name and hands out nibs from a process-wide map keyed by
 * name. A mutex guards the map.
 */
#include "app/uikit/UINib+LRVUtilities.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/Shared.h"
#include "platform/ui/Nib.h"

namespace LRVUtilities {

namespace {

struct NibCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ui::Nib>> nibs;
};

}  // namespace

std::string className(const std::type_info& type) {
    int status = 0;
    // The demangled buffer is allocated with malloc, so it is released with free, which accepts
    // the null of a failed call; the raw type name then stands in.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::shared_ptr<ui::Nib> cachedNibWithName(const std::string& name) {
    auto& cache = foundation::Shared<NibCache>::instance();
    // Held through the load as well, so two threads asking for the same name cannot both load it.
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.nibs.find(name); found != cache.nibs.end())
        return found->second;
    auto nib = ui::Nib::nibWithName(name);
    if (nib)
        cache.nibs.emplace(name, nib);
    return nib;
}

bool nibWithNameExists(const std::string& name) {
    return ui::Nib::exists(name);
}

}  // namespace LRVUtilities
