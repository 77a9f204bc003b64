#pragma once

#include <memory>
#include <optional>

#include "app/points/LRVRewardTransactionManagerObserver.h"
#include "app/points/PointsPorts.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// Told of the strip's two buttons. Both calls are optional.
class LRVRewardPointViewDelegate {
  public:
    virtual ~LRVRewardPointViewDelegate() = default;
    virtual void rewardPointViewDidTapPointGetButton() {}
    virtual void rewardPointViewDidTapPointUseButton() {}
};

// The balance strip: the member's points, the date they expire, and a get-points (type 0)
// or use-points (type 1) button. Made by rewardPointViewFromNib, it follows the balance
// on its own; it shows "--" until the next balance change, not the balance already known.
class LRVRewardPointView : public ui::View, public LRVRewardTransactionManagerObserver {
  public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 48;

    LRVRewardPointView();
    // 320 × 48 at the origin, registered with the balance manager.
    // The get-points tap is stamped on `log`.
    static std::shared_ptr<LRVRewardPointView> rewardPointViewFromNib(
        std::shared_ptr<UsageLogPort> log);

    void awakeFromNib() override;
    void layoutSubviews() override;

    long pointViewType() const { return pointViewType_; }
    void setPointViewType(long type);
    const std::optional<double>& pointCount() const { return pointCount_; }
    void setPoint(std::optional<double> point);
    const std::optional<double>& pointLimitDate() const { return pointLimitDate_; }
    void setPointLimitDate(std::optional<double> date);

    std::shared_ptr<LRVRewardPointViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVRewardPointViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void tapGetPointButton();
    void tapUsePointButton();

    void rewardTransactionDidChangePoint(std::optional<double> point,
                                         std::optional<double> previousPoint) override;
    void rewardTransactionDidChangePointLimitDate(std::optional<double> limitDate) override;

    std::shared_ptr<ui::Label> pointLabel() const { return pointLabel_.lock(); }
    std::shared_ptr<ui::Label> pointLimitDateLabel() const { return pointLimitDateLabel_.lock(); }
    std::shared_ptr<ui::Button> getPointButton() const { return getPointButton_.lock(); }
    std::shared_ptr<ui::Button> usePointButton() const { return usePointButton_.lock(); }

  private:
    std::shared_ptr<UsageLogPort> log_;
    std::weak_ptr<LRVRewardPointViewDelegate> delegate_;
    std::optional<double> pointCount_;
    std::optional<double> pointLimitDate_;
    long pointViewType_ = 0;
    std::weak_ptr<ui::Label> pointLabel_;
    std::weak_ptr<ui::Label> pointLimitDateLabel_;
    std::weak_ptr<ui::Button> getPointButton_;
    std::weak_ptr<ui::Button> usePointButton_;
};
