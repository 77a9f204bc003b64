/*
 * Builds the filter guide: a background and eight captions in a grid of two columns, invisible at
 * first and faded in by the opening commands. buildScene() and viewDidLoad() list the captions in
 * the same order, so a caption's number decides both its place and its picture.
 */
#include "app/uikit/FilterGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void FilterGuidanceViewController::buildScene(ui::View& root) {
    _bgView = backgroundView(root.bounds());
    root.addSubview(_bgView);
    // Pointers to the members, so that the loop can assign the outlets themselves.
    std::shared_ptr<ui::ImageView>* views[] = {&_commentView0, &_commentView1, &_commentView2,
                                               &_commentView3, &_commentView4, &_commentView5,
                                               &_commentView6, &_commentView7};
    // Even numbers go left and odd ones right, and the integer division gives the row: caption 5
    // lands at x 144 and y 60 + 2 * 64 = 188.
    for (int i = 0; i < 8; ++i)
        *views[i] = commentView(root, {i % 2 ? 144.0 : 8.0, 60.0 + (i / 2) * 64.0});
}

void FilterGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    // Paired with the views below by position; both arrays and the loop count have to change
    // together.
    const char* pictures[] = {"img_guidance_camera.png", "img_guidance_rotation.png",
                              "img_guidance_blur.png",   "img_guidance_frame.png",
                              "img_guidance_save.png",   "img_guidance_color.png",
                              "img_guidance_Beauty.png", "img_guidance_pattern.png"};
    std::shared_ptr<ui::ImageView> views[] = {_commentView0, _commentView1, _commentView2,
                                              _commentView3, _commentView4, _commentView5,
                                              _commentView6, _commentView7};
    _bgView->setAlpha(0);
    for (int i = 0; i < 8; ++i) {
        views[i]->setAlpha(0);
        showPicture(views[i], pictures[i]);
    }
    UserLogManager::sharedManager().stamp(UsageEvent::EditorFilterGuidanceShown);
}

// Has to name each view that viewDidLoad() made invisible, or that view would not be faded in.
std::vector<std::shared_ptr<AAMCommand>> FilterGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(_bgView),       fadeIn(_commentView0), fadeIn(_commentView1),
            fadeIn(_commentView2), fadeIn(_commentView3), fadeIn(_commentView4),
            fadeIn(_commentView5), fadeIn(_commentView6), fadeIn(_commentView7)};
}

std::vector<std::shared_ptr<AAMCommand>> FilterGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.5, 0.3, ui::ViewAnimationOptionCurveEaseOut)};
}
