#pragma once

#include <memory>
#include <string>

#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"

namespace graphics {
class Image;
}
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
}  // namespace ui
class LRVHookProduct;
class LRVHookItemCell;
class LRVRewardPointButton;
class User;

// What a product cell reports; the tab decides what happens.
class LRVHookItemCellDelegate {
  public:
    virtual ~LRVHookItemCellDelegate() = default;
    virtual void hookCellDidSelectGuidelineURL(const std::string& url) = 0;
    // The hashtag with its "#" or "＃".
    virtual void hookCellDidSelectHashTag(const std::string& hashtag) = 0;
    virtual void hookCellDidSelectApply(const std::shared_ptr<LRVHookProduct>& product) = 0;
    virtual void hookCellDidSelectUse(const std::shared_ptr<LRVHookProduct>& product) = 0;
    // The image arrived: the cell's height may have changed.
    virtual void hookCellDidChangeLayout(LRVHookItemCell& cell) = 0;
};

// One limited product of a seller: its image (loaded on demand), limit date, title,
// description with links and hashtags, note, apply control and guideline link, stacked in
// one column that keeps the gaps of its layout.
class LRVHookItemCell : public ui::TableViewCell, public ui::LinkLabelDelegate {
  public:
    static constexpr double kHeight = 280;
    static constexpr double kImageHeightWithoutImage = 94;

    LRVHookItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    // The cell's layout, under the class name, for tables that make cells by class.
    static void registerNib();

    void awakeFromNib() override;
    void layoutSubviews() override;

    void setHookProduct(const std::shared_ptr<LRVHookProduct>& product,
                        const std::shared_ptr<User>& withUser);
    double preferredHeightForHookProduct(const std::shared_ptr<LRVHookProduct>& product);

    void tapApplyButton();
    void tapGuidlineButton();
    bool linkLabelShouldFollowLink(ui::LinkLabel& label, const std::string& url) override;

    // "<premiums page>?locale=<language>" with the Chinese scripts sent as "zh".
    static std::string guidelineURL(const std::string& premiumsURL, const std::string& language);

    const std::shared_ptr<LRVHookProduct>& hookProduct() const { return hookProduct_; }
    const std::shared_ptr<User>& user() const { return user_; }
    std::shared_ptr<LRVHookItemCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVHookItemCellDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView() const {
        return indicatorView_.lock();
    }
    std::shared_ptr<ui::Button> mainImageButton() const { return mainImageButton_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::LinkLabel> descriptionLabel() const { return descriptionLabel_.lock(); }
    std::shared_ptr<ui::Button> applyButton() const { return applyButton_.lock(); }
    std::shared_ptr<ui::Label> annotationLabel() const { return annotationLabel_.lock(); }
    std::shared_ptr<ui::Label> limitDateLabel() const { return limitDateLabel_.lock(); }
    std::shared_ptr<ui::Button> guidelinesButton() const { return guidelinesButton_.lock(); }
    const std::shared_ptr<LRVRewardPointButton>& rewardPointButton() const {
        return rewardPointButton_;
    }

  private:
    void fillLabels(const LRVHookProduct* product);
    double imageHeight(const graphics::Image& image) const;

    std::shared_ptr<LRVHookProduct> hookProduct_;
    std::weak_ptr<LRVHookItemCellDelegate> delegate_;
    std::weak_ptr<ui::ActivityIndicatorView> indicatorView_;
    std::weak_ptr<ui::Button> mainImageButton_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::LinkLabel> descriptionLabel_;
    std::weak_ptr<ui::Button> applyButton_;
    std::weak_ptr<ui::Label> annotationLabel_;
    std::weak_ptr<ui::Label> limitDateLabel_;
    std::weak_ptr<ui::Button> guidelinesButton_;
    std::shared_ptr<LRVRewardPointButton> rewardPointButton_;
    std::shared_ptr<User> user_;
};
