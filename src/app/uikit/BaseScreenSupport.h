#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class Label;
class ViewController;
}  // namespace ui

// What the two base screen classes share: the white title label of their navigation bar,
// the close button, the storyboard transitions and the screen's transNavi flag.
namespace BaseScreenSupport {

// The bar's title: 220 × 44, bold system font 20, white, centred, shrinking down to a
// font of 10 points to fit.
std::shared_ptr<ui::Label> navigationTitleLabel(const std::string& title);

// "bar_top.png" redrawn at its own width and the bar's height of 44 points (an empty
// picture when there is none).
graphics::Image navigationBarBackgroundImage();

// A custom button with `imageName` at (5, 2, 40, 40) calling `action` on touch-up inside.
std::shared_ptr<ui::Button> closeButton(const std::string& imageName, std::function<void()> action);

// The alert of an input error: the message alone, one OK button, the black mask.
void showAlertWithMessage(const std::string& message);

// Sets transNavi on a screen of either base class (others have no such flag).
void setTransNavi(ui::ViewController& screen, bool transNavi);

// Takes `screen` back to where it came from, the one place every close and back action of
// the screens goes through. `pushed` says how its opener meant it to come (transNavi): a
// screen that came that way leaves that way (pops off its navigation stack, or is dismissed
// with what presented it); when it did not (an opener that pushed without setting transNavi,
// a pushed screen whose container was presented), it leaves the way it actually came, so
// that no screen is ever a dead end. False when it was neither pushed nor presented.
bool leave(ui::ViewController& screen, bool pushed, bool animated = true);

// Instantiates `identifier` of the storyboard; the container's top screen (or, with
// `noTop`, the instantiated controller itself) gets transNavi := `navi`, then `prepare`.
// With `navi` the screen is pushed on `from`'s navigation stack (the completion is not
// used); otherwise the instantiated controller is presented with the completion.
void transScreen(ui::ViewController& from, const std::string& storyboardName,
                 const std::string& identifier, bool navi, std::function<void()> completion,
                 bool noTop, const std::function<void(ui::ViewController&)>& prepare = {});

// Registers a scene made of a new Screen under the storyboard name and identifier; false
// when one is registered already.
bool registerSceneOnce(const std::string& storyboardName, const std::string& identifier,
                       std::function<std::shared_ptr<ui::ViewController>()> make);
template <class Screen>
bool registerSceneOnce(const std::string& storyboardName, const std::string& identifier) {
    return registerSceneOnce(storyboardName, identifier, [] { return std::make_shared<Screen>(); });
}
// Registers `identifier` of the storyboard as a navigation controller whose first screen is
// the storyboard's scene `rootIdentifier`, and, with `initial`, as its first scene.
void registerNavigationScene(const char* storyboardName, const char* identifier,
                             const char* rootIdentifier, bool initial = false);
// Registers push segues of the scene `identifier`: each pair is a segue's identifier and
// its destination scene in the same storyboard.
void registerPushSegues(const std::string& storyboardName, const std::string& identifier,
                        const std::vector<std::pair<const char*, const char*>>& segues);
// A new controller of the scene, when there is one and it is a Screen.
std::shared_ptr<ui::ViewController> instantiate(const std::string& storyboardName,
                                                const std::string& identifier);
template <class Screen>
std::shared_ptr<Screen> instantiate(const std::string& storyboardName,
                                    const std::string& identifier) {
    return std::dynamic_pointer_cast<Screen>(instantiate(storyboardName, identifier));
}

}  // namespace BaseScreenSupport
