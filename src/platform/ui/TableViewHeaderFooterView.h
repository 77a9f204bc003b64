#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;

// The view a table makes for a section title; the delegate sees it before it shows and
// may restyle its label.
class TableViewHeaderFooterView : public View {
  public:
    TableViewHeaderFooterView();
    explicit TableViewHeaderFooterView(const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel() const { return textLabel_; }

    void layoutSubviews() override;

  private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
