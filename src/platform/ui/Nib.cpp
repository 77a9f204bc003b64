/*
 * Maps names to factories in one shared registry and builds object trees from them. A Nib keeps
 * just its name and looks the factory up at each instantiate(), so registering the name again
 * affects existing Nibs, and a cleared registry makes them return an empty list.
 */
#include "platform/ui/Nib.h"

#include <map>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

std::map<std::string, Nib::Factory>& nibRegistry() {
    // Built on first use, so registration from another file's static initialiser works.
    static std::map<std::string, Nib::Factory> nibs;
    return nibs;
}

void awake(const std::shared_ptr<Object>& object) {
    if (auto view = std::dynamic_pointer_cast<View>(object)) {
        // Subviews wake before their parent, and the list is copied because awakeFromNib() may add
        // or remove views during the loop.
        for (auto& sub : std::vector<std::shared_ptr<View>>(view->subviews()))
            awake(sub);
        view->awakeFromNib();
    } else if (auto vc = std::dynamic_pointer_cast<ViewController>(object)) {
        vc->awakeFromNib();
    }
}

}  // namespace

void Nib::registerNib(const std::string& name, Factory factory) {
    nibRegistry()[name] = std::move(factory);
}

bool Nib::exists(const std::string& name) {
    return nibRegistry().count(name) > 0;
}

void Nib::resetRegistry() {
    nibRegistry().clear();
}

std::shared_ptr<Nib> Nib::nibWithName(const std::string& name) {
    if (!exists(name))
        return nullptr;
    return std::make_shared<Nib>(name);
}

std::vector<std::shared_ptr<Object>> Nib::instantiate() const {
    auto it = nibRegistry().find(name_);
    if (it == nibRegistry().end())
        return {};
    auto objects = it->second();
    for (auto& o : objects)
        awake(o);
    return objects;
}

}  // namespace ui
