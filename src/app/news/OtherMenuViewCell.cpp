/*
 * Builds the subviews of one menu row when the cell is constructed, in fixed frames for a row 320
 * points wide. The reuse identifier picks the layout, and the layOut helpers create the pictures,
 * labels, badge and buttons that kind of row has. Members that a layout doesn't create stay null,
 * so a caller has to know the row's kind or test for null. Pictures are set here, while texts and
 * button actions are left to whoever fills the cell.
 */
#include "app/news/OtherMenuViewCell.h"

#include "app/news/OtherMenuBudgeView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// A long translation is shrunk to the frame's width. The clear background lets the banner picture
// show behind its captions.
std::shared_ptr<ui::Label> menuLabel(const ui::Rect& frame, const graphics::Font& font,
                                     const graphics::Color& colour) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(graphics::Color::clear());
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

graphics::Color menuInk() {
    return graphics::Color::rgb255(70, 70, 76);
}

}  // namespace

OtherMenuViewCell::OtherMenuViewCell(ui::TableViewCellStyle style,
                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(graphics::Color::white());
    const std::string& kind = reuseIdentifier;
    if (kind == "HeaderCell") {
        layOutPicture("c_menu_header", 200);
    } else if (kind == "FooterCell") {
        layOutPicture("c_menu_footer", 200);
    } else if (kind == "BannerCell") {
        layOutBanner();
    } else if (kind == "OfficialTitleCell") {
        layOutTitleRow(true, true);
    } else if (kind == "OfficialNewsCell") {
        layOutTitleRow(false, false);
    } else if (kind == "OfficialCell") {
        // Icons of 45 points from 8 end at 53, which leaves 8 below them in the controller's row
        // height of 61.
        layOutPair(8, "info_menu10_fb", "info_menu09_tw", 45, 45);
    } else if (kind == "PresentCell") {
        titleLabel_ = menuLabel({12, 6, 296, 20}, graphics::Font::boldSystemFont(14), menuInk());
        subLabel1_ = menuLabel({12, 26, 296, 16}, graphics::Font::systemFont(11),
                               graphics::Color::rgb255(140, 140, 148));
        contentView()->addSubview(titleLabel_);
        contentView()->addSubview(subLabel1_);
        // The second label ends at 26 + 16 = 42, so the pictures start just below it at 46 and end
        // at 116 of the row's 124.
        layOutPair(46, "c_menu_wallpaper", "c_menu_artist_wallpaper", 140, 70);
    } else if (kind == "FamilyCell") {
        titleLabel_ = menuLabel({12, 6, 296, 20}, graphics::Font::boldSystemFont(14), menuInk());
        contentView()->addSubview(titleLabel_);
        subLabel1_ = menuLabel({10, 108, 140, 18}, graphics::Font::systemFont(12), menuInk());
        subLabel2_ = menuLabel({170, 108, 140, 18}, graphics::Font::systemFont(12), menuInk());
        for (const auto& label : {subLabel1_, subLabel2_}) {
            label->setTextAlignment(graphics::TextAlignment::Center);
            contentView()->addSubview(label);
        }
        // Above the captions: a person finds an application by its icon.
        layOutPair(32, "info_menu11_collage", "info_menu12_album", 57, 57);
    } else {
        // Serves the settings and support rows, and also an identifier that matches no branch. The
        // row takes the plain item's font, and the new frame then moves its title out to the
        // heading's indent of 16.
        layOutTitleRow(false, false);
        titleLabel_->setFrame({16, 0, 280, 44});
    }
}

void OtherMenuViewCell::layOutPicture(const char* imageName, double height) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, height});
    iconImageView_->setImage(graphics::Image::named(imageName));
    contentView()->addSubview(iconImageView_);
}

void OtherMenuViewCell::layOutBanner() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 300, 90});
    iconImageView_->setImage(graphics::Image::named("c_menu_banner"));
    contentView()->addSubview(iconImageView_);
    subLabel1_ =
        menuLabel({84, 24, 210, 22}, graphics::Font::boldSystemFont(16), graphics::Color::white());
    subLabel2_ =
        menuLabel({84, 50, 210, 18}, graphics::Font::systemFont(12), graphics::Color::white());
    contentView()->addSubview(subLabel1_);
    contentView()->addSubview(subLabel2_);
    // Added last, so it lies over the picture and both captions and takes a tap anywhere on the
    // banner. It has no image of its own and leaves them visible.
    firstButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    firstButton_->setFrame({10, 5, 300, 90});
    contentView()->addSubview(firstButton_);
}

void OtherMenuViewCell::layOutTitleRow(bool heading, bool badge) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    titleLabel_ = menuLabel(
        heading ? ui::Rect{16, 0, 220, 44} : ui::Rect{28, 0, 264, 44},
        heading ? graphics::Font::boldSystemFont(15) : graphics::Font::systemFont(13), menuInk());
    contentView()->addSubview(titleLabel_);
    if (badge) {
        // The badge grows to the left, and a heading's title ends at 16 + 220 = 236, so 26 points
        // are free before the two meet.
        budgeView_ = std::make_shared<OtherMenuBudgeView>(ui::Rect{262, 11, 30, 22});
        contentView()->addSubview(budgeView_);
    }
    // Drawn in the last point of a 44 point row, because the menu's table has its own separators
    // switched off.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 43, 320, 1});
    line->setBackgroundColor(graphics::Color::rgb255(226, 226, 230));
    contentView()->addSubview(line);
}

void OtherMenuViewCell::layOutPair(double top, const char* leftImage, const char* rightImage,
                                   double width, double height) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Centres the buttons on 80 and 240, the middles of the row's two halves. A width of 140 gives
    // 10 and 170, the same left edges as the FamilyCell captions, so icons of 57 placed at 51.5
    // and 211.5 sit centred over their captions.
    const double left = 80 - width / 2;
    const double right = 240 - width / 2;
    firstButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    firstButton_->setFrame({left, top, width, height});
    firstButton_->setImage(graphics::Image::named(leftImage), ui::ControlStateNormal);
    secondButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    secondButton_->setFrame({right, top, width, height});
    secondButton_->setImage(graphics::Image::named(rightImage), ui::ControlStateNormal);
    contentView()->addSubview(firstButton_);
    contentView()->addSubview(secondButton_);
}
