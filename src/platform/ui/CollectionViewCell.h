/*
 * Declares the cell that shows one item, with a content view, two optional backgrounds and
 * independent selected and highlighted flags. Either flag alone is enough to show the selected
 * background, so it goes away only when both are off.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

// One item of a collection: a content view over an optional background.
class CollectionViewCell : public View {
  public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& identifier) { reuseIdentifier_ = identifier; }

    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return selected_; }
    bool selected() const { return selected_; }
    // An override must call this version, which stores the flag that isSelected reads and
    // refreshes the background. The same holds for setHighlighted.
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    bool highlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    // Called before the collection hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;

  private:
    void updateSelectedBackground();

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    // Null until set; both backgrounds are optional, while the content view is made in the
    // constructor.
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
