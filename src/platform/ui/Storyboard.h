#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Object.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/StoryboardSegue.h"

namespace ui {

class ViewController;

// Storyboards as a registry: each scene is a factory under (storyboard name,
// identifier); each segue is registered for its source scene with the destination scene
// and its kind. Controllers made here know their storyboard and identifier, so they
// keep their segues however they come on screen.
class Storyboard : public Object {
  public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;
    using FactoryWithStoryboard =
        std::function<std::shared_ptr<ViewController>(Storyboard& storyboard)>;

    // Null (and a log line) when nothing is registered under the name.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);

    const std::string& name() const { return name_; }
    // A new controller of the scene (awakeFromNib called); null when there is none.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(
        const std::string& identifier);
    std::shared_ptr<ViewController> instantiateInitialViewController();

    // The registry.
    static void registerScene(const std::string& storyboard, const std::string& identifier,
                              Factory factory);
    static void registerScene(const std::string& storyboard, const std::string& identifier,
                              FactoryWithStoryboard factory);
    static void registerInitialScene(const std::string& storyboard, const std::string& identifier);
    static void registerSegue(const std::string& storyboard, const std::string& sourceIdentifier,
                              const std::string& segueIdentifier,
                              const std::string& destinationIdentifier, SegueKind kind);
    static bool hasScene(const std::string& storyboard, const std::string& identifier);
    // What the registry holds, for the checks that every scene asked for exists.
    struct SegueRecord {
        std::string storyboard;
        std::string source;
        std::string identifier;
        std::string destination;
        SegueKind kind;
    };
    static std::vector<std::pair<std::string, std::string>> registeredScenes();
    static std::vector<SegueRecord> registeredSegues();
    static void resetRegistry();

    // Runs segue `identifier` from `source`: makes the destination, lets the source
    // prepare it, then performs it. Does nothing (and logs) when there is no such segue.
    static bool performSegue(ViewController& source, const std::string& identifier,
                             SegueSender sender);

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
};

}  // namespace ui
