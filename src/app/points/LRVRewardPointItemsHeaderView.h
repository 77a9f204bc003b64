#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

// The offers list's header: how points are earned, and how they are collected.
class LRVRewardPointItemsHeaderView : public ui::View {
  public:
    static std::shared_ptr<LRVRewardPointItemsHeaderView> headerViewFromNib();

    void awakeFromNib() override;

    std::shared_ptr<ui::Label> pointInfoLabel() const { return pointInfoLabel_.lock(); }
    std::shared_ptr<ui::Label> pointGetInfoLabel() const { return pointGetInfoLabel_.lock(); }

  private:
    std::weak_ptr<ui::Label> pointInfoLabel_;
    std::weak_ptr<ui::Label> pointGetInfoLabel_;
};
