/*
 * Builds a grid row of equal slots, each a stack of picture, selection mark and button in one
 * shared frame. The accessors return the views by slot, so that a caller can fill the pictures,
 * show the marks and connect the buttons.
 */
#include "app/camera/AlbumPictureListTableViewCell.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

AlbumPictureListTableViewCell::AlbumPictureListTableViewCell(ui::TableViewCellStyle style,
                                                             const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame(ui::Rect(0, 0, 320, kHeight));
    // Taps belong to the buttons, so the row itself shows no highlight.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The roll is dark; so are its rows.
    setBackgroundColor(graphics::Color::rgb255(20, 20, 24));
    auto content = contentView();
    content->setBackgroundColor(std::nullopt);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Slots are 80 points apart and 78 wide, which leaves 2 between them: slot 0 spans x 1 to
        // 79 and slot 3 spans 241 to 319.
        const ui::Rect frame(1 + slot * 80, 1, 78, 78);
        auto picture = std::make_shared<ui::ImageView>(frame);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        content->addSubview(picture);
        auto mark = std::make_shared<ui::ImageView>(frame);
        mark->setImage(graphics::Image::named("c_roll_selected_frame"));
        mark->setHidden(true);
        content->addSubview(mark);
        // Added last so that it lies on top and receives the touch.
        auto button = std::make_shared<ui::Button>(frame);
        button->setAccessibilityLabel("Photo " + std::to_string(slot + 1));
        content->addSubview(button);
        picture_[slot] = picture;
        selectedFrame_[slot] = mark;
        selectBtn_[slot] = button;
    }
}

// A view that has gone leaves a null in its place, so an index still means the same slot.
std::vector<std::shared_ptr<ui::ImageView>> AlbumPictureListTableViewCell::pictures() const {
    std::vector<std::shared_ptr<ui::ImageView>> out;
    for (const auto& weak : picture_)
        out.push_back(weak.lock());
    return out;
}

std::vector<std::shared_ptr<ui::ImageView>> AlbumPictureListTableViewCell::selectedFrames() const {
    std::vector<std::shared_ptr<ui::ImageView>> out;
    for (const auto& weak : selectedFrame_)
        out.push_back(weak.lock());
    return out;
}

std::vector<std::shared_ptr<ui::Button>> AlbumPictureListTableViewCell::selectBtns() const {
    std::vector<std::shared_ptr<ui::Button>> out;
    for (const auto& weak : selectBtn_)
        out.push_back(weak.lock());
    return out;
}
