/*
 * Declares the table row that shows one point offer and passes its taps to a weakly held delegate.
 * The static helpers take the offer as an argument, so they need no row, while setPointItem gives
 * a row its offer, index path and open state. A button type is a plain long throughout, from
 * applyButtonType to the delegate's buttonType. The JSON type is only forward declared here, so
 * code that calls usageAttributes has to include the full nlohmann header.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/points/PointsPorts.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui
class LRVMoreReadButton;
class LRVPointItem;
class LRVRewardPointItemCell;

// What an offer row reports; both calls are optional.
class LRVRewardPointItemCellDelegate {
  public:
    // Virtual, so a delegate destroyed through a pointer to this base runs its own destructor.
    virtual ~LRVRewardPointItemCellDelegate() = default;
    virtual void rewardPointItemCellDidChangeCellOpen(LRVRewardPointItemCell& cell, bool open) {}
    virtual void rewardPointItemCellDidSelectApplyWithPointItem(
        LRVRewardPointItemCell& cell, const std::shared_ptr<LRVPointItem>& item, long buttonType) {}
};

// One point offer: icon, name, category, points, a description that opens and closes, and
// the apply button whose meaning follows the offer's category and status.
class LRVRewardPointItemCell : public ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "Cell";
    static constexpr double kClosedHeight = 124;
    // With the closed height of 124, this leaves 124 - 85 = 39 points from the description's top
    // to the row's bottom.
    static constexpr double kDescriptionTop = 85;
    static constexpr double kDescriptionWidth = 290;

    // Apply button types.
    enum ApplyType : long {
        // The enum is unscoped and based on long, so its values convert to the long results and
        // parameters without a cast.
        kApplyOther = 0,
        kApplyGot = 1,
        kApplySignUp = 2,
        kApplyAction = 3,
        kApplyInstall = 4,
        kApplyCollect = 5,
    };

    LRVRewardPointItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                           const PointsPorts& ports);
    // The row's layout, under "Cell" and under the class name; its rows reach the member, the
    // log and the pictures through `ports`.
    static void registerNib(const PointsPorts& ports);

    void awakeFromNib() override;
    void layoutSubviews() override;

    static long applyButtonType(const LRVPointItem& item);
    // The four attributes of the offer's usage stamps.
    static nlohmann::json usageAttributes(const LRVPointItem& item, std::int64_t member);
    void setPointItem(const std::shared_ptr<LRVPointItem>& item, const ui::IndexPath& indexPath,
                      bool open);
    double heightForCellWithPointItem(const std::shared_ptr<LRVPointItem>& item, bool open);

    void tapApplyButton();
    void tapMoreReadButton();

    // Null when no delegate was set or the one set is gone. The returned pointer keeps the
    // delegate alive while the caller uses it.
    std::shared_ptr<LRVRewardPointItemCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVRewardPointItemCellDelegate>& delegate) {
        // Held weakly, so the row does not keep its delegate alive; whoever sets it must own it.
        delegate_ = delegate;
    }
    // Refers to the row's own member, so copy the pointer if the offer must outlast the row.
    const std::shared_ptr<LRVPointItem>& pointItem() const { return pointItem_; }
    const ui::IndexPath& indexPath() const { return indexPath_; }

    // This and the view accessors below lock a weak pointer, so each gives null if its view was
    // never set or has been destroyed.
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> categoryLabel() const { return categoryLabel_.lock(); }
    std::shared_ptr<ui::Label> pointLabel() const { return pointLabel_.lock(); }
    std::shared_ptr<ui::ImageView> pointIconImageView() const { return pointIconImageView_.lock(); }
    std::shared_ptr<ui::Label> informationLabel() const { return informationLabel_.lock(); }
    std::shared_ptr<ui::Button> applyButton() const { return applyButton_.lock(); }
    std::shared_ptr<LRVMoreReadButton> moreReadButton() const { return moreReadButton_.lock(); }
    std::shared_ptr<ui::View> lineView() const { return lineView_.lock(); }

  private:
    void loadIcon();

    PointsPorts ports_;

    std::weak_ptr<LRVRewardPointItemCellDelegate> delegate_;
    std::shared_ptr<LRVPointItem> pointItem_;
    ui::IndexPath indexPath_;
    bool open_ = false;
    // These members do not own their views; something else has to hold them, or the accessors
    // return null.
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> categoryLabel_;
    std::weak_ptr<ui::Label> pointLabel_;
    std::weak_ptr<ui::ImageView> pointIconImageView_;
    std::weak_ptr<ui::Label> informationLabel_;
    std::weak_ptr<ui::Button> applyButton_;
    std::weak_ptr<LRVMoreReadButton> moreReadButton_;
    std::weak_ptr<ui::View> lineView_;
};
