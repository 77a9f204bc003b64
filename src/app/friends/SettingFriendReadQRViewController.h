#pragma once

#include <memory>

#include "app/friends/FriendsPorts.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/media/CameraQRReader.h"

namespace ui {
class CaptureVideoPreviewLayer;
class Label;
}  // namespace ui

// Reads another member's code with the back camera and looks the member up. Scene
// "SettingFriendReadQR"; a found member opens "SettingFriendResultQR".
class SettingFriendReadQRViewController : public SNSBaseViewController,
                                          public media::CameraQRReaderDelegate {
  public:
    static constexpr const char* kStoryboardName = "UserSettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingFriendReadQR";
    static constexpr const char* kResultSegue = "SettingFriendResultQR";
    static constexpr const char* kAccountInfoKey = "readQRCodeAccountInfo";
    // Results are taken only this long after the screen appears.
    static constexpr double kArmDelay = 0.1;

    explicit SettingFriendReadQRViewController(const FriendsPorts& ports);
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void localized();
    void captureReady();
    void didReadSymbol(const std::string& format, const std::string& text) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // A member's identifier as a code carries it: 1 to 20 ASCII digits.
    static bool isUserIdentifierText(const std::string& text);

    const std::shared_ptr<media::CameraQRReader>& capture() const { return capture_; }
    bool captureFlg() const { return captureFlg_; }
    std::shared_ptr<ui::View> inReaderView() const { return inReaderView_.lock(); }
    std::shared_ptr<ui::Label> commentLabel() const { return commentLabel_.lock(); }
    const std::shared_ptr<ui::CaptureVideoPreviewLayer>& previewLayer() const { return preview_; }
    // The frame around the preview: the four shades about the square the code is held in.
    std::shared_ptr<ui::View> topView() const { return topView_.lock(); }
    std::shared_ptr<ui::View> leftView() const { return leftView_.lock(); }
    std::shared_ptr<ui::View> rightView() const { return rightView_.lock(); }
    std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }

  private:
    void lookupFailed(const foundation::Error& error);
    void layoutFrame();

    std::shared_ptr<FriendsPorts::Lists> lists_;
    std::shared_ptr<media::CameraQRReader> capture_;
    std::shared_ptr<ui::CaptureVideoPreviewLayer> preview_;
    bool captureFlg_ = false;
    std::weak_ptr<ui::View> inReaderView_;
    std::weak_ptr<ui::Label> commentLabel_;
    std::weak_ptr<ui::View> topView_, leftView_, rightView_, bottomView_;
    std::weak_ptr<ui::View> windowView_;
};
