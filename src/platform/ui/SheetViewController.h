#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class Label;

// The common frame of the system's sheets (composers, pickers): a bar with a cancel
// button on the left, a title and an action button on the right, over a content area
// that each sheet fills.
class SheetViewController : public ViewController {
  public:
    static constexpr double kBarHeight = 44;

    SheetViewController(std::string title, std::string cancelTitle,
                        std::optional<std::string> actionTitle);

    std::shared_ptr<Button> cancelButton() const { return cancelButton_; }
    std::shared_ptr<Button> actionButton() const { return actionButton_; }
    // The bar's title, which a sheet of several screens changes with them.
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<View> contentView() const { return content_; }

    void loadView() override;

  protected:
    // Recipients as a field shows them ("a, b") and as typed there (split at "," or ";").
    static std::string joinRecipients(const std::vector<std::string>& recipients);
    static std::vector<std::string> splitRecipients(const std::string& text);
    virtual void cancelPressed() = 0;
    virtual void actionPressed() {}

  private:
    static std::shared_ptr<Button> barButton(const Rect& frame);

    std::string barTitle_;
    std::string cancelTitle_;
    std::optional<std::string> actionTitle_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<Button> actionButton_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> content_;
};

}  // namespace ui
