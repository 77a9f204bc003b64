#include "app/uikit/MenuGuidanceViewController.h"

#include "app/uikit/AAMCommand.h"
#include "app/usage/UserLogManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void MenuGuidanceViewController::buildScene(ui::View& root) {
    _bgView = backgroundView(root.bounds());
    root.addSubview(_bgView);
    _commentView0 = commentView(root, {8, 360});
    _commentView1 = commentView(root, {76, 300});
    _commentView2 = commentView(root, {144, 240});
    std::shared_ptr<ui::Label>* labels[] = {&_label0, &_label1, &_label2};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = guideLabel(root, {i * 320.0 / 3, 528, 320.0 / 3, 20}, 12);
        (*labels[i])->setTextAlignment(graphics::TextAlignment::Center);
    }
}

void MenuGuidanceViewController::viewDidLoad() {
    GuidanceViewController::viewDidLoad();
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{_bgView, _commentView0,
                                                                _commentView1, _commentView2})
        v->setAlpha(0);
    showPicture(_commentView0, "img_guidance_home.png");
    showPicture(_commentView1, "img_guidance_popular.png");
    showPicture(_commentView2, "img_guidance_other.png");
    showText(_label0, "SNS_TAB_MENU_HOME");
    showText(_label1, "SNS_TAB_MENU_POPULAR");
    showText(_label2, "SNS_TAB_MENU_OTHER");
}

std::vector<std::shared_ptr<AAMCommand>> MenuGuidanceViewController::openingAnimationCommands() {
    return {fadeIn(_bgView), fadeIn(_commentView0), fadeIn(_commentView1), fadeIn(_commentView2)};
}

std::vector<std::shared_ptr<AAMCommand>> MenuGuidanceViewController::closingAnimationCommands() {
    return {zoomAndFadeOut(1.5, 0.3, ui::ViewAnimationOptionCurveEaseOut)};
}

void MenuGuidanceViewController::pressOkButton(const std::shared_ptr<ui::Object>& sender) {
    GuidanceViewController::pressOkButton(sender);
}
