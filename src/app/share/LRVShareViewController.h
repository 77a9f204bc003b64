#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/share/SharePorts.h"
#include "app/social/LRVShareMentionUsersDataSourceDelegate.h"
#include "app/social/ReplyTextViewDelegate.h"
#include "app/uikit/BaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BannerAdView.h"

namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class Label;
class ScrollView;
class TableView;
class TapGestureRecognizer;
class View;
}  // namespace ui
class LRVShareMentionUsersDataSource;
class LRVToggleButton;
class ReplyTextView;
struct SharePhotoHandOver;

// The share screen: the caption with mention and hashtag suggestions, the four share
// targets (own service, Facebook, Twitter, mixi) and the share button, which posts the
// photo to the own service and hands it on to the chosen networks in that order before
// returning to the timeline. Scene "ShareStoryboard" / "LRVShareViewController"; the
// segue "segueEtcView" opens the other-services screen. What the toggles show and do is
// ShareTargets', the share itself ShareSequence's; the screen carries them out.
class LRVShareViewController : public BaseViewController,
                               public ReplyTextViewDelegate,
                               public LRVShareMentionUsersDataSourceDelegate,
                               public ui::BannerAdViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "ShareStoryboard";
    static constexpr const char* kIdentifier = "LRVShareViewController";
    static constexpr const char* kSegueEtcView = "segueEtcView";
    static constexpr const char* kAdUnitId = "f0e1d2c3b4a59687f0e1d2c3b4a59687";

    explicit LRVShareViewController(SharePorts ports);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void setTitle(const std::optional<std::string>& title) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    const graphics::Image& editImage() const { return editImage_; }
    void setEditImage(const graphics::Image& image);
    // The editor hands over the finished photo.
    void receive(const SharePhotoHandOver& handOver);

    // Toggles: each shows the stored choice and, for the networks, the login state.
    void reloadButtonsAnimated(bool animated);
    void tapLirvaneToggleButton(const std::shared_ptr<ui::Button>& sender);
    void tapFacebookToggleButton(const std::shared_ptr<ui::Button>& sender);
    void tapTwitterToggleButton(const std::shared_ptr<ui::Button>& sender);
    void tapMixiToggleButton(const std::shared_ptr<ui::Button>& sender);
    void tapBackButton(const std::shared_ptr<ui::Button>& sender);
    void tapCameraButton(const std::shared_ptr<ui::Button>& sender);
    void tapPhotoButton(const std::shared_ptr<ui::Button>& sender);
    void tapShareOtherAppButton(const std::shared_ptr<ui::Button>& sender);

    // The share button: the target check, registration for a device-only user, the
    // caption's hashtags, then the share sequence (ShareSequence) wired to this screen.
    void tapShareButton(const std::shared_ptr<ui::Button>& sender);
    void saveHashtag();
    void startSharingPhoto();
    void goTimeline();
    void showErrorMessage(const std::string& message);
    void dismissKeyboard();

    bool searchResultVisible() const;
    void setSearchResultVisible(bool visible);

    // Caption input and suggestions.
    bool replyTextViewShouldBeginEditing(ReplyTextView& view) override;
    void replyTextViewDidBeginEditing(ReplyTextView& view) override;
    void replyTextViewDidEndEditing(ReplyTextView& view) override;
    bool replyTextView(ReplyTextView& view, foundation::Range shouldChangeTextInRange,
                       const std::string& replacementText) override;
    void replyTextViewDidChange(ReplyTextView& view) override;
    void replyTextViewDidChangeSelection(ReplyTextView& view) override;
    void mentionUserDataSource(LRVShareMentionUsersDataSource& dataSource,
                               const std::shared_ptr<User>& didSelectUserInfo) override;
    void didSelectHastag(const std::string& hashtag) override;

    std::shared_ptr<ui::ViewController> viewControllerForPresentingModalView() override;

    const std::optional<std::string>& sharePageURL() const { return sharePageURL_; }
    void setSharePageURL(const std::optional<std::string>& url) { sharePageURL_ = url; }
    // Where this photo has gone by the presses of the share button so far.
    const ShareSequence::Delivered& delivered() const { return delivered_; }
    void setDelivered(const ShareSequence::Delivered& delivered) { delivered_ = delivered; }
    const std::shared_ptr<ReplyTextView>& commentView() const { return commentView_; }
    const std::shared_ptr<LRVToggleButton>& lirvaneToggleButton() const {
        return lirvaneToggleButton_;
    }
    const std::shared_ptr<LRVToggleButton>& facebookToggleButton() const {
        return facebookToggleButton_;
    }
    const std::shared_ptr<LRVToggleButton>& twitterToggleButton() const {
        return twitterToggleButton_;
    }
    const std::shared_ptr<LRVToggleButton>& mixiToggleButton() const { return mixiToggleButton_; }
    const std::shared_ptr<ui::TableView>& mentionSearchTableView() const {
        return mentionSearchTableView_;
    }
    const std::shared_ptr<LRVShareMentionUsersDataSource>& mentionUsersDataSource() const {
        return mentionUsersDataSource_;
    }

  private:
    void buildViews();
    std::shared_ptr<LRVToggleButton> makeToggle(
        const std::string& name, const std::string& label, double x, double y,
        void (LRVShareViewController::*action)(const std::shared_ptr<ui::Button>&));
    // Offers the users or hashtags for the mention or hashtag that ends at the caret (to
    // members), or hides the list when none does.
    void suggestAtCaret(ReplyTextView& input);
    void keyboardWillShow(const foundation::Notification& notification);
    void keybaordWillHide(const foundation::Notification& notification);
    // The toggles' state as they show now.
    ShareSequence::Targets showing() const;

    SharePorts ports_;
    std::shared_ptr<ShareTargets> targets_;
    graphics::Image editImage_;
    std::optional<std::string> sharePageURL_;
    ShareSequence::Delivered delivered_;
    std::string replyString_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<LRVToggleButton> lirvaneToggleButton_;
    std::shared_ptr<LRVToggleButton> facebookToggleButton_;
    std::shared_ptr<LRVToggleButton> twitterToggleButton_;
    std::shared_ptr<LRVToggleButton> mixiToggleButton_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> shareOtherAppButtonLabel_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Button> shareButton_;
    std::shared_ptr<ui::Button> shareOtherAppButton_;
    std::shared_ptr<ui::Button> returnCameraButton_;
    std::shared_ptr<ui::Button> photoButton_;
    std::shared_ptr<ReplyTextView> commentView_;
    std::shared_ptr<ui::TableView> mentionSearchTableView_;
    std::shared_ptr<LRVShareMentionUsersDataSource> mentionUsersDataSource_;
    std::shared_ptr<ui::TapGestureRecognizer> tapGestureRecognizer_;
    std::shared_ptr<ui::BannerAdView> adView_;
    bool observingKeyboard_ = false;
};
