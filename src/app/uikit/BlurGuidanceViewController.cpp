/*
 * Builds the blur guide as a background with two captions, makes them invisible on loading and
 * fades them back in through the opening commands. buildScene() has to run before viewDidLoad()
 * goes on to the views, because it creates them.
 */
#include "app/uikit/BlurGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void BlurGuidanceViewController::buildScene(ui::View& root) {
    _bgView = backgroundView(root.bounds());
    root.addSubview(_bgView);
    _commentView0 = commentView(root, {76, 200});
    _commentView1 = commentView(root, {76, 262});
}

void BlurGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    // Zero alpha is the starting point for the fades in openingAnimationCommands(), so a view
    // listed here needs its fade there too.
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{_bgView, _commentView0, _commentView1})
        v->setAlpha(0);
    showPicture(_commentView0, "img_guidance_Blur1.png");
    showPicture(_commentView1, "img_guidance_Blur2.png");
    UserLogManager::sharedManager().stamp(UsageEvent::EditorBlurGuidanceShown);
}

std::vector<std::shared_ptr<AAMCommand>> BlurGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(_bgView), fadeIn(_commentView0), fadeIn(_commentView1)};
}

std::vector<std::shared_ptr<AAMCommand>> BlurGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.5, 0.3, ui::ViewAnimationOptionCurveEaseOut)};
}
