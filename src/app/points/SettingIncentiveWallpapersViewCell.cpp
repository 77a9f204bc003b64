/*
 * Builds a table row of three equal slots in code and hands out its parts by slot. The constructor
 * stacks thumbnail, lock overlay and button in a white container per slot and stores them in
 * parallel arrays, so index k names the same slot in each list. Only geometry and fixed styling
 * are set here; captions, thumbnails, lock visibility and tap targets are left to the code that
 * fills the row.
 */
#include "app/points/SettingIncentiveWallpapersViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// A slot is 95 × 135 points, 10 points apart, in a row of 145.
constexpr double kSlotWidth = 95;
constexpr double kSlotHeight = 135;

// Copies the pointers into a new vector: the caller shares the cell's views, but changing the
// vector leaves the cell's own array as it was.
template <class T, std::size_t N>
std::vector<std::shared_ptr<T>> listOf(const std::array<std::shared_ptr<T>, N>& items) {
    return {items.begin(), items.end()};
}

}  // namespace

SettingIncentiveWallpapersViewCell::SettingIncentiveWallpapersViewCell(
    ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, 145});
    contentView()->setFrame({0, 0, 320, 145});
    const graphics::Color grey(240 / 255.0, 240 / 255.0, 240 / 255.0);
    setBackgroundColor(grey);
    contentView()->setBackgroundColor(grey);
    // Slots start at x = 10 + 105k, so at 10, 115 and 220. The last ends at 315 of the row's 320
    // points, and 5 + 135 leaves 5 points free below in the height of 145.
    for (int k = 0; k < kSlots; ++k) {
        auto container = std::make_shared<ui::View>(
            ui::Rect{10 + k * (kSlotWidth + 10), 5, kSlotWidth, kSlotHeight});
        container->setBackgroundColor(graphics::Color::white());
        container->setClipsToBounds(true);
        auto thumbnail = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kSlotWidth, kSlotHeight});
        thumbnail->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        auto lock = std::make_shared<ui::View>(ui::Rect{0, 0, kSlotWidth, kSlotHeight});
        lock->setBackgroundColor(graphics::Color(0, 0, 0, 0.55));
        lock->setUserInteractionEnabled(false);
        auto lockImage =
            std::make_shared<ui::ImageView>(ui::Rect{(kSlotWidth - 30) / 2, 14, 30, 30});
        lockImage->setImage(graphics::Image::named("icon_wallpaper_lock.png"));
        auto caption = std::make_shared<ui::Label>(ui::Rect{6, 52, kSlotWidth - 12, 76});
        caption->setTextColor(graphics::Color::white());
        caption->setTextAlignment(ui::TextAlignment::Center);
        caption->setFont(graphics::Font::boldSystemFont(12));
        caption->setAdjustsFontSizeToFitWidth(true);
        caption->setMinimumScaleFactor(6.0 / graphics::Font::labelFontSize());
        caption->setNumberOfLines(0);
        lock->addSubview(lockImage);
        lock->addSubview(caption);
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, kSlotWidth, kSlotHeight});
        // Later subviews lie on top, so the button is added last to take touches over the whole
        // slot, lock overlay included.
        container->addSubview(thumbnail);
        container->addSubview(lock);
        container->addSubview(button);
        contentView()->addSubview(container);
        views_[k] = container;
        buttons_[k] = button;
        backImageViews_[k] = thumbnail;
        rockViews_[k] = lock;
        rockImageViews_[k] = lockImage;
        titleLabels_[k] = caption;
    }
    // Runs only after the loop, since setup calls through buttons_ and those pointers are null
    // until then.
    setup();
}

void SettingIncentiveWallpapersViewCell::awakeFromNib() {
    setup();
}

void SettingIncentiveWallpapersViewCell::setup() {
    // With exclusive touch, a finger held on one slot keeps the others from being pressed, so two
    // fingers cannot start two taps at once.
    for (const auto& button : buttons_)
        button->setExclusiveTouch(true);
}

std::vector<std::shared_ptr<ui::View>> SettingIncentiveWallpapersViewCell::views() const {
    return listOf(views_);
}
std::vector<std::shared_ptr<ui::Button>> SettingIncentiveWallpapersViewCell::buttons() const {
    return listOf(buttons_);
}
std::vector<std::shared_ptr<ui::ImageView>> SettingIncentiveWallpapersViewCell::backImageViews()
    const {
    return listOf(backImageViews_);
}
std::vector<std::shared_ptr<ui::View>> SettingIncentiveWallpapersViewCell::rockViews() const {
    return listOf(rockViews_);
}
std::vector<std::shared_ptr<ui::ImageView>> SettingIncentiveWallpapersViewCell::rockImageViews()
    const {
    return listOf(rockImageViews_);
}
std::vector<std::shared_ptr<ui::Label>> SettingIncentiveWallpapersViewCell::titleLabels() const {
    return listOf(titleLabels_);
}
