#include "platform/ui/Storyboard.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "platform/foundation/MainThread.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

struct SegueEntry {
    std::string destination;
    SegueKind kind;
};

struct Registry {
    std::map<std::pair<std::string, std::string>, Storyboard::FactoryWithStoryboard> scenes;
    std::map<std::string, std::string> initial;
    std::map<std::tuple<std::string, std::string, std::string>, SegueEntry> segues;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool knownStoryboard(const std::string& name) {
    for (auto& [key, f] : registry().scenes) {
        if (key.first == name)
            return true;
    }
    return registry().initial.count(name) > 0;
}

}  // namespace

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    if (!knownStoryboard(name)) {
        std::fprintf(stderr, "ui: no storyboard named \"%s\"\n", name.c_str());
        return nullptr;
    }
    return std::make_shared<Storyboard>(name);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) {
    foundation::dispatch::assertMainThread();
    auto it = registry().scenes.find({name_, identifier});
    if (it == registry().scenes.end()) {
        std::fprintf(stderr, "ui: storyboard \"%s\" has no scene \"%s\"\n", name_.c_str(),
                     identifier.c_str());
        return nullptr;
    }
    auto factory = it->second;
    auto vc = factory(*this);
    if (!vc)
        return nullptr;
    vc->setStoryboard(self<Storyboard>(), identifier);
    vc->awakeFromNib();
    return vc;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    foundation::dispatch::assertMainThread();
    auto it = registry().initial.find(name_);
    if (it == registry().initial.end())
        return nullptr;
    return instantiateViewControllerWithIdentifier(it->second);
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier,
                               Factory factory) {
    registerScene(
        storyboard, identifier,
        FactoryWithStoryboard([factory = std::move(factory)](Storyboard&) { return factory(); }));
}

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier,
                               FactoryWithStoryboard factory) {
    registry().scenes[{storyboard, identifier}] = std::move(factory);
}

void Storyboard::registerInitialScene(const std::string& storyboard,
                                      const std::string& identifier) {
    registry().initial[storyboard] = identifier;
}

void Storyboard::registerSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                               const std::string& segueIdentifier,
                               const std::string& destinationIdentifier, SegueKind kind) {
    registry().segues[{storyboard, sourceIdentifier, segueIdentifier}] = {destinationIdentifier,
                                                                          kind};
}

bool Storyboard::hasScene(const std::string& storyboard, const std::string& identifier) {
    return registry().scenes.count({storyboard, identifier}) > 0;
}

std::vector<std::pair<std::string, std::string>> Storyboard::registeredScenes() {
    std::vector<std::pair<std::string, std::string>> scenes;
    for (const auto& [key, factory] : registry().scenes)
        scenes.push_back(key);
    return scenes;
}

std::vector<Storyboard::SegueRecord> Storyboard::registeredSegues() {
    std::vector<SegueRecord> segues;
    for (const auto& [key, entry] : registry().segues)
        segues.push_back(
            {std::get<0>(key), std::get<1>(key), std::get<2>(key), entry.destination, entry.kind});
    return segues;
}

void Storyboard::resetRegistry() {
    registry() = Registry();
}

bool Storyboard::performSegue(ViewController& source, const std::string& identifier,
                              SegueSender sender) {
    foundation::dispatch::assertMainThread();
    auto storyboard = source.storyboard();
    if (!storyboard) {
        std::fprintf(stderr, "ui: a controller not made from a storyboard has no segue \"%s\"\n",
                     identifier.c_str());
        return false;
    }
    auto it =
        registry().segues.find({storyboard->name(), source.storyboardIdentifier(), identifier});
    if (it == registry().segues.end()) {
        std::fprintf(stderr, "ui: scene \"%s\" of \"%s\" has no segue \"%s\"\n",
                     source.storyboardIdentifier().c_str(), storyboard->name().c_str(),
                     identifier.c_str());
        return false;
    }
    auto entry = it->second;
    auto destination = storyboard->instantiateViewControllerWithIdentifier(entry.destination);
    if (!destination)
        return false;
    auto keep = source.self<ViewController>();
    auto segue = std::make_shared<StoryboardSegue>(identifier, keep, destination, entry.kind);
    source.prepareForSegue(segue, sender);
    segue->perform();
    return true;
}

}  // namespace ui
