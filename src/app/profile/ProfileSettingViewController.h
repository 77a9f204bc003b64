/*
 * Declares a form screen that is its own delegate for the text field, the text view and the image
 * picker, so input from all three arrives at one object. The views are held weakly and reached
 * through accessors that lock them, while the edited user, the picked picture and the tap
 * recogniser are held by the screen itself. A null result from a view accessor means that the view
 * is not there at that moment.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileSettingHandOver.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class TapGestureRecognizer;
}  // namespace ui
class User;

// The member's own profile form: nickname, self-introduction and icon. Both texts are
// checked against their limits before anything is sent; a new icon stays in the screen
// until it is saved.
class ProfileSettingViewController : public SNSBaseViewController,
                                     public ui::TextFieldDelegate,
                                     public ui::TextViewDelegate,
                                     public ui::ImagePickerControllerDelegate {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "ProfileSettingController";
    // Both limits are public and static, so other code that has to agree with the form can read
    // them from the class without an instance.
    static constexpr std::int32_t kMaximumNameLength = 15;
    static constexpr std::int32_t kMaximumDescriptionLength = 150;

    explicit ProfileSettingViewController(const ProfilePorts& ports);
    ~ProfileSettingViewController() override;

    void receive(const ProfileSettingHandOver& handOver);

    // Returns a reference to the member pointer itself, so a later setUser changes what it refers
    // to; copy the shared_ptr to keep hold of the earlier user.
    const std::shared_ptr<User>& user() const { return user_; }
    // Swaps the pointer and does nothing else: fields already on screen are not refilled from the
    // new user here.
    void setUser(const std::shared_ptr<User>& user) { user_ = user; }
    const std::optional<graphics::Image>& changeImage() const { return changeImage_; }
    // A flag apart from changeImage_, so a change can be recorded even while no picture is held;
    // read both to know the state.
    bool photoChanged() const { return photoChanged_; }

    // Each of these view accessors locks a weak pointer, so it can return null. The returned
    // shared_ptr keeps the view alive while the caller holds it: take it into a local once, test
    // it, then use it.
    std::shared_ptr<ui::Button> iconButton() const { return iconButton_.lock(); }
    std::shared_ptr<ui::TextField> nameField() const { return nameField_.lock(); }
    std::shared_ptr<ui::TextView> commentView() const { return commentView_.lock(); }
    std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::ImageView> nameBgView() const { return nameBgView_.lock(); }
    std::shared_ptr<ui::ImageView> commentBgView() const { return commentBgView_.lock(); }
    std::shared_ptr<ui::Label> nameTitleLabel() const { return nameTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> commentTitleLabel() const { return commentTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> photoButtonLabel() const { return photoButtonLabel_.lock(); }
    std::shared_ptr<ui::Button> saveButton() const { return saveButton_.lock(); }
    bool hasTapGesture() const { return tapGesture_ != nullptr; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void pressSaveButton();
    void tapAccountImageView();
    void tapHandler();
    // Replaces the base screen's handler, so the base's own closing steps run only when this
    // override calls them.
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void setGesture();
    void deleteGesture();

    // Text field.
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    // Text view.
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    // Image picker.
    void imagePickerController(ui::ImagePickerController& picker,
                               const ui::ImagePickerInfo& didFinishPickingMediaWithInfo) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

  private:
    void setInputDelegates(bool attach);
    void scrollToInput(const ui::View& input);
    void showIcon(const graphics::Image& image);

    ProfilePorts ports_;
    void colourHashtags();

    std::shared_ptr<User> user_;
    std::optional<graphics::Image> changeImage_;
    bool photoChanged_ = false;
    // Held strongly, unlike the views below; null stands for no recogniser, which is what
    // hasTapGesture reports.
    std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;

    // These views need another owner to stay alive. Once the last one lets go, the pointer locks
    // to null instead of dangling.
    std::weak_ptr<ui::Button> iconButton_;
    std::weak_ptr<ui::TextField> nameField_;
    std::weak_ptr<ui::TextView> commentView_;
    std::weak_ptr<ui::Button> deleteButton_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::ImageView> nameBgView_;
    std::weak_ptr<ui::ImageView> commentBgView_;
    std::weak_ptr<ui::Label> nameTitleLabel_;
    std::weak_ptr<ui::Label> commentTitleLabel_;
    std::weak_ptr<ui::Label> photoButtonLabel_;
    std::weak_ptr<ui::Button> saveButton_;
};
