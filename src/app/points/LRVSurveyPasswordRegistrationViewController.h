/*
 * Declares a screen controller together with the state that lets it resume. It holds the values it
 * was opened with, the address and product fetched so far, and weak handles to its views. The
 * request methods test the fetched values first and can therefore be called at each appearance,
 * whereas the result of the member check is not stored but read from which view is visible. The
 * view handles are filled by loadView, so methods that touch views without a test need the view
 * loaded first.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/points/PointsPorts.h"
#include "app/usage/UsageEvent.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {
// Forward declarations are enough here because the header only names these types in pointers and
// references; a source file that uses their members has to include their headers.
class ActivityIndicatorView;
class BarButtonItem;
class Button;
class ImageView;
class KeyboardAvoidance;
class Label;
class ScrollView;
}  // namespace ui
class LRVActionButton;
class LRVHookProduct;
class LRVTermsOfUseAndPrivacyPolicyLinkView;

// The password screen of the shop questionnaire's mail link: it shows the address the
// service knows for the mail token and registers a password for it, then leads on into
// the questionnaire. It first asks where the member stands and skips what is done. It
// ends by calling its completion: with the product when the caller should go on to the
// seller's shop, with nothing otherwise. It never closes itself; its opener does.
class LRVSurveyPasswordRegistrationViewController : public ui::ViewController,
                                                    public ui::TextFieldDelegate {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;

    // At most this many characters (UTF-16 units) in a password field.
    static constexpr std::size_t kMaximumPasswordLength = 20;

    LRVSurveyPasswordRegistrationViewController(std::optional<std::string> productID,
                                                std::int64_t sellerSNSIdentifier,
                                                std::string RIDSurveyEmailToken,
                                                Completion completion, const PointsPorts& ports);
    ~LRVSurveyPasswordRegistrationViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void closeBarButtonItemTapped(ui::BarButtonItem& sender);
    void confirmButtonTouchUpInside(const std::shared_ptr<ui::Button>& sender);

    void updateTextLabelAnimated(bool animated);
    void requestEmailAddressIfNeeded();
    // The completion means that product() is set; it is not a general end-of-request signal, since
    // a failure ends the screen instead.
    void requestProductInfoIfNeededWithCompletion(std::function<void()> completion);
    void requestUserCheckIfNeeded();
    void requestPasswordUpdate();

    // The password form shows (instead of the waiting view).
    bool isUserStatusUpdated() const;
    void setIsUserStatusUpdated(bool updated);

    const std::optional<std::string>& productID() const { return productID_; }
    std::int64_t sellerSNSIdentifier() const { return sellerSNSIdentifier_; }
    const std::string& RIDSurveyEmailToken() const { return RIDSurveyEmailToken_; }
    const Completion& completionOrNil() const { return completionOrNil_; }
    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }
    const std::optional<std::string>& SNSEmailAddress() const { return SNSEmailAddress_; }
    double originalTextLabelPasswordLabelGap() const { return originalTextLabelPasswordLabelGap_; }

    // These accessors lock weak handles, so they return null before loadView and after the view
    // tree is released. Keep the returned pointer in a local while using the view.
    std::shared_ptr<ui::View> loadingContainerView() const { return loadingContainerView_.lock(); }
    std::shared_ptr<ui::ScrollView> inputScrollView() const { return inputScrollView_.lock(); }
    std::shared_ptr<ui::Label> textLabel() const { return textLabel_.lock(); }
    std::shared_ptr<ui::Label> passwordLabel() const { return passwordLabel_.lock(); }
    std::shared_ptr<ui::View> inputContainerView() const { return inputContainerView_.lock(); }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_.lock(); }
    std::shared_ptr<ui::TextField> passwordConfirmTextField() const {
        return passwordConfirmTextField_.lock();
    }
    std::shared_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> termsOfUseAndPrivacyPolicyLinkView()
        const {
        return linkView_.lock();
    }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

  private:
    PointsPorts ports_;
    void complete(const std::shared_ptr<LRVHookProduct>& product);
    void passwordChanged();
    void stampSeller(UsageEvent code) const;
    void showAlert(const std::string& message, std::function<void()> then);

    std::optional<std::string> productID_;
    std::int64_t sellerSNSIdentifier_;
    std::string RIDSurveyEmailToken_;
    Completion completionOrNil_;
    // Null until a lookup succeeds, and never reset afterwards. It may still be null when it is
    // handed to complete() or to a following screen.
    std::shared_ptr<LRVHookProduct> product_;
    // Set only to a non-empty address, so having a value also means that no further request is
    // needed.
    std::optional<std::string> SNSEmailAddress_;
    // The distance between the two labels as first built. It is 0 until viewDidLoad measures it,
    // and layout passes read it but must not change it.
    double originalTextLabelPasswordLabelGap_ = 0;
    // Created in viewDidLoad for the form's scroll view, then started and stopped as the screen
    // appears and disappears.
    std::unique_ptr<ui::KeyboardAvoidance> keyboardAvoidance_;

    // Weak because the view tree owns the views; strong members would keep them alive after the
    // tree let them go.
    std::weak_ptr<ui::View> loadingContainerView_;
    std::weak_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::weak_ptr<ui::Label> loadingLabel_;
    std::weak_ptr<ui::ScrollView> inputScrollView_;
    std::weak_ptr<ui::Label> textLabel_;
    std::weak_ptr<ui::Label> passwordLabel_;
    std::weak_ptr<ui::View> inputContainerView_;
    std::weak_ptr<ui::TextField> passwordTextField_;
    std::weak_ptr<ui::Label> passwordConfirmLabel_;
    std::weak_ptr<ui::TextField> passwordConfirmTextField_;
    std::weak_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> linkView_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
