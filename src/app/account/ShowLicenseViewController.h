#pragma once

#include <memory>
#include <string>

#include "app/uikit/BaseViewController.h"

namespace ui {
class Label;
class ScrollView;
}  // namespace ui

// The licences of the open-source software the program uses, followed by the account's
// emergency token as the support team reads it.
class ShowLicenseViewController : public BaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "LicenseView";
    static constexpr const char* kNavigationIdentifier = "ShowLicense";

    void viewDidLoad() override;

    // The licence texts as the page's layout holds them.
    static std::string licenceTexts();

    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<ui::Label> copyrightLabel() const { return copyrightLabel_; }

  private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Label> copyrightLabel_;
};
