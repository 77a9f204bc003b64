#pragma once

#include <memory>
#include <string>

#include "platform/ui/LinkLabel.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class LRVProfileInfoDelegate;
class User;

// The top of a profile: icon, name, public ID and the self-introduction with hashtag
// links. Taps go to the info delegate (the profile's current tab data source).
class LRVProfileBaseView : public ui::View, public ui::LinkLabelDelegate {
  public:
    explicit LRVProfileBaseView(const ui::Rect& frame);

    void awakeFromNib() override;
    virtual void setUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    virtual void sizeFit();
    virtual void localize() {}
    virtual void pressProfileButton();
    virtual void setNameLabelTextWithUser(const User& user);
    virtual void setLirvaneIdLabelTextWithUser(const User& user);
    virtual void setSelfIntroductionLabelWithUser(const User& user);
    virtual double heightForFrame();
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;
    // The full-screen preview of the icon `icon` shows, loading `user`'s full-size one;
    // nothing while either is missing. Every profile header's icon opens it.
    static void previewIcon(const std::shared_ptr<ui::Button>& icon,
                            const std::shared_ptr<User>& user);

    std::shared_ptr<LRVProfileInfoDelegate> infoDelegate() const { return infoDelegate_.lock(); }
    void setInfoDelegate(const std::shared_ptr<LRVProfileInfoDelegate>& delegate) {
        infoDelegate_ = delegate;
    }
    std::shared_ptr<ui::Button> profileImageButton() const { return profileImageButton_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> lirvaneIdLabel() const { return lirvaneIdLabel_.lock(); }
    std::shared_ptr<ui::LinkLabel> selfIntroductionLabel() const {
        return selfIntroductionLabel_.lock();
    }

  protected:
    std::weak_ptr<ui::Button> profileImageButton_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> lirvaneIdLabel_;
    std::weak_ptr<ui::LinkLabel> selfIntroductionLabel_;

  private:
    std::shared_ptr<User> user_;
    std::weak_ptr<LRVProfileInfoDelegate> infoDelegate_;
};
