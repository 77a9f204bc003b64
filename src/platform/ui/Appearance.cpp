#include "platform/ui/Appearance.h"

#include <vector>

#include "platform/foundation/Shared.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

struct Entry {
    Appearance::Matcher viewClass;
    Appearance::Matcher container;
    std::string property;
    Appearance::Applier applier;
    const void* classKey;
    const void* containerKey;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

bool& applyingFlag() {
    static bool flag = false;
    return flag;
}

bool insideContainer(const View& view, const Appearance::Matcher& container) {
    for (const View* v = view.superviewPointer(); v; v = v->superviewPointer()) {
        if (container(*v))
            return true;
        if (auto* vc = v->viewController()) {
            for (const ViewController* c = vc; c; c = c->parentViewControllerPointer()) {
                if (container(*c))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

void Appearance::add(Matcher viewClass, Matcher container, const std::string& property,
                     Applier applier, const void* classKey, const void* containerKey) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        foundation::registerSharedReset([] { Appearance::reset(); });
    }
    for (auto& e : entries()) {
        if (e.classKey == classKey && e.containerKey == containerKey && e.property == property) {
            e.applier = std::move(applier);
            return;
        }
    }
    entries().push_back({std::move(viewClass), std::move(container), property, std::move(applier),
                         classKey, containerKey});
}

void Appearance::applyTo(View& view) {
    if (entries().empty())
        return;
    applyingFlag() = true;
    // Every view added to a window comes here: the entries are looked at where they are, by
    // place, and only the applier that runs is copied, since it may add or replace entries.
    const std::size_t count = entries().size();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < count && i < entries().size(); ++i) {
            const Entry& e = entries()[i];
            if ((pass == 0) != !e.container)
                continue;
            if (!e.viewClass(view) || view.appearanceValueSetOnInstance(e.property))
                continue;
            if (e.container && !insideContainer(view, e.container))
                continue;
            const Appearance::Applier apply = e.applier;
            apply(view);
        }
    }
    applyingFlag() = false;
}

bool Appearance::applying() {
    return applyingFlag();
}

void Appearance::reset() {
    entries().clear();
}

}  // namespace ui
