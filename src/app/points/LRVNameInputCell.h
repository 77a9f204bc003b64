#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace ui {
class ImageView;
class TableView;
}  // namespace ui

// A questionnaire row with two name fields side by side (last name, first name). Each
// field reports its text as it is typed and, trimmed, when editing ends; a text longer
// than the limit is refused. An invalid field turns red.
class LRVNameInputCell : public ui::TableViewCell, public ui::TextFieldDelegate {
  public:
    using Changed = std::function<void(LRVNameInputCell& cell, const std::string& text)>;

    LRVNameInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~LRVNameInputCell() override;

    static double heightForTableView() { return 50; }
    // The questionnaire's field background, red when invalid, stretched around its caps.
    static graphics::Image fieldBackgroundImage(bool valid);

    std::optional<std::string> lastName() const;
    void setLastName(const std::optional<std::string>& name);
    std::optional<std::string> firstName() const;
    void setFirstName(const std::optional<std::string>& name);
    bool isLastNameValid() const { return lastNameValid_; }
    void setIsLastNameValid(bool valid);
    bool isFirstNameValid() const { return firstNameValid_; }
    void setIsFirstNameValid(bool valid);
    // UTF-16 units; 0 is no limit.
    unsigned maximumCharactersAllowed() const { return maximumCharactersAllowed_; }
    void setMaximumCharactersAllowed(unsigned limit) { maximumCharactersAllowed_ = limit; }
    void setLastNameChanged(Changed block) { lastNameChanged_ = std::move(block); }
    void setFirstNameChanged(Changed block) { firstNameChanged_ = std::move(block); }
    void setLastNamePlaceholder(const std::optional<std::string>& lastNamePlaceholder,
                                const std::optional<std::string>& firstNamePlaceholder);

    std::shared_ptr<ui::TextField> lastNameTextField() const { return lastNameTextField_.lock(); }
    std::shared_ptr<ui::TextField> firstNameTextField() const { return firstNameTextField_.lock(); }

    bool canBecomeFirstResponder() const override { return false; }
    void layoutSubviews() override;

    bool textField(ui::TextField& textField, foundation::Range shouldChangeCharactersInRange,
                   const std::string& replacementString) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;

  private:
    void setUp();
    void recolour(ui::TextField& field, ui::ImageView& background, bool valid);
    void report(ui::TextField& field, const std::string& text);

    std::weak_ptr<ui::TextField> lastNameTextField_;
    std::weak_ptr<ui::TextField> firstNameTextField_;
    std::shared_ptr<ui::ImageView> lastNameBackground_;
    std::shared_ptr<ui::ImageView> firstNameBackground_;
    bool lastNameValid_ = true;
    bool firstNameValid_ = true;
    unsigned maximumCharactersAllowed_ = 0;
    // Hands the fields' questions to the cell (which cannot name its own owner while it
    // is being made).
    std::shared_ptr<ui::TextFieldDelegate> fieldDelegate_;
    Changed lastNameChanged_;
    Changed firstNameChanged_;
};
