#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/LinkLabel.h"

// A page of the seller's description in the shop header: white text with links.
class LRVShopProfileDescriptionCell : public ui::CollectionViewCell, public ui::LinkLabelDelegate {
  public:
    explicit LRVShopProfileDescriptionCell(const ui::Rect& frame);
    void awakeFromNib() override;
    void layoutSubviews() override;

    std::shared_ptr<ui::LinkLabel> descriptionLabel() const { return descriptionLabel_.lock(); }

  private:
    std::weak_ptr<ui::LinkLabel> descriptionLabel_;
};
