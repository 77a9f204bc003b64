#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

class AAMCommand;
namespace ui {
class Button;
class ImageView;
class Label;
class Object;
class View;
}  // namespace ui

// A full-screen tutorial overlay: its parts fade in one after another, and its OK button
// closes it with a zoom and fade. Subclasses build their scene (the storyboard "guidance")
// and give their opening and closing animations as animation commands.
class GuidanceViewController : public ui::ViewController {
  public:
    GuidanceViewController();

    // The scene: a root view over the whole screen, what buildScene() adds, then the OK
    // button on top.
    void loadView() override;
    // Runs the opening; `completion` runs once the overlay has closed.
    virtual void executeWithCompletion(std::function<void()> completion);
    virtual std::vector<std::shared_ptr<AAMCommand>> openingAnimationCommands();
    virtual std::vector<std::shared_ptr<AAMCommand>> closingAnimationCommands();
    // Takes no further taps and runs the closing, then the completion.
    virtual void pressOkButton(const std::shared_ptr<ui::Object>& sender);

    std::shared_ptr<ui::Button> okButton() const { return _okButton.lock(); }

    // A picture of the overlays by the name the localized texts give for the file name,
    // so that each language may have its own.
    static graphics::Image localizedPicture(const std::string& fileName);

  protected:
    // Adds the scene's views to the root view and connects the outlets.
    virtual void buildScene(ui::View& root) {}

    // Building blocks of the scenes and their animations.
    static std::shared_ptr<ui::View> backgroundView(const graphics::Rect& frame);
    static std::shared_ptr<ui::ImageView> commentView(ui::View& parent, graphics::Point origin);
    static std::shared_ptr<ui::Label> guideLabel(ui::View& parent, const graphics::Rect& frame,
                                                 double fontSize);
    // Pictures by localized name; texts by localized key.
    static void showPicture(const std::shared_ptr<ui::ImageView>& view, const std::string& name);
    static void showText(const std::shared_ptr<ui::Label>& label, const std::string& key);
    // Alpha 0 → 1 in 0.2 s, easing out, waiting for the end.
    static std::shared_ptr<AAMCommand> fadeIn(const std::shared_ptr<ui::View>& view);
    // The root view zoomed to `scale` and faded out together.
    std::shared_ptr<AAMCommand> zoomAndFadeOut(double scale, double duration, unsigned curve);

  private:
    std::function<void()> _completionHandler;
    std::weak_ptr<ui::Button> _okButton;
};
