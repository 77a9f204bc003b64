#pragma once

#include <memory>

#include "app/friends/IDSearchFlow.h"
#include "app/uikit/SNSBaseViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
struct FriendsPorts;

// The member's own QR Code (the user identifier as decimal text, "0" without one), with the
// button that opens the reader. Scene "SettingSearchQR" of "UserSettingStoryboard".
class SettingFriendSearchQRViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingSearchQR";
    static constexpr const char* kReadSegue = "SettingFriendReadQR";
    // The code is drawn without a quiet zone: it sits on white with this margin.
    static constexpr double kCodeMargin = 32;

    explicit SettingFriendSearchQRViewController(const FriendsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;
    void localized();
    void tapReadQRButton(const std::shared_ptr<ui::Button>& sender);
    void goReadQRViewController();
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    std::shared_ptr<ui::Label> commentTopLabel() const { return commentTopLabel_.lock(); }
    std::shared_ptr<ui::Label> commentBottomLabel() const { return commentBottomLabel_.lock(); }
    std::shared_ptr<ui::Button> readQRButton() const { return readQRButton_.lock(); }
    std::shared_ptr<ui::ImageView> qrCodeImageView() const { return qrCodeImageView_.lock(); }

  private:
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<UsageLogPort> log_;
    std::weak_ptr<ui::Label> commentTopLabel_;
    std::weak_ptr<ui::Label> commentBottomLabel_;
    std::weak_ptr<ui::Button> readQRButton_;
    std::weak_ptr<ui::ImageView> qrCodeImageView_;
};
