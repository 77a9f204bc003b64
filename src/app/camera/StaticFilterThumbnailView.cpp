/*
 * Builds a filter tile from fixed-size pieces centred across the frame's width. The constructor
 * makes the whole view tree but leaves the pictures and the name empty for the owner to fill
 * through the accessors. After that the tile itself changes only its button's background, in
 * setOn.
 */
#include "app/camera/StaticFilterThumbnailView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

StaticFilterThumbnailView::StaticFilterThumbnailView(const ui::Rect& frame) : ui::View(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;

    buttonView_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    buttonView_->setFrame({0, 0, w, h});
    buttonView_->setBackgroundColor(graphics::Color::black());

    // Centres the 58-point picture: a 70-point tile gives (70 - 58) / 2 = 6 points on either side.
    thumbnailView_ = std::make_shared<ui::ImageView>(ui::Rect((w - 58) / 2, 11, 58, 58));
    thumbnailView_->setUserInteractionEnabled(false);

    // The box clips a 52-point picture to its top 2 points. It covers y 8 to 10, which leaves a
    // 1-point gap above the main thumbnail at 11.
    thumbnail2BoxView_ = std::make_shared<ui::View>(ui::Rect((w - 52) / 2, 8, 52, 2));
    thumbnail2BoxView_->setClipsToBounds(true);
    thumbnail2BoxView_->setBackgroundColor(graphics::Color::clear());
    thumbnail2BoxView_->setUserInteractionEnabled(false);
    thumbnail2View_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 52, 52));
    thumbnail2View_->setContentMode(ui::ContentMode::ScaleAspectFit);
    thumbnail2BoxView_->addSubview(thumbnail2View_);

    // The same trick one step further back: 6 points narrower and 3 points higher, covering y 5 to
    // 7.
    thumbnail3BoxView_ = std::make_shared<ui::View>(ui::Rect((w - 46) / 2, 5, 46, 2));
    thumbnail3BoxView_->setClipsToBounds(true);
    thumbnail3BoxView_->setBackgroundColor(graphics::Color::clear());
    thumbnail3BoxView_->setUserInteractionEnabled(false);
    thumbnail3View_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 46, 46));
    thumbnail3View_->setContentMode(ui::ContentMode::ScaleAspectFit);
    thumbnail3BoxView_->addSubview(thumbnail3View_);

    nameLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 74, w, 14));
    nameLabel_->setTextColor(graphics::Color::white());
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setFont(graphics::Font::fontWithName("HelveticaNeue-Bold", 12));
    nameLabel_->setBackgroundColor(graphics::Color::clear());
    nameLabel_->setAdjustsFontSizeToFitWidth(true);
    nameLabel_->setMinimumScaleFactor(0);
    nameLabel_->setUserInteractionEnabled(false);

    indicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    // Must follow the thumbnail's creation, as it reads its centre. Both views have the same
    // parent, so the point needs no conversion.
    indicatorView_->setCenter(thumbnailView_->center());
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->setHidden(true);

    // Later subviews lie on top. The pictures and the name refuse touches, so a tap on them
    // reaches the button beneath. The button must stay a direct child of the tile, because the
    // strip's tap handler finds the tile through the button's superview.
    addSubview(buttonView_);
    addSubview(thumbnail3BoxView_);
    addSubview(thumbnail2BoxView_);
    addSubview(thumbnailView_);
    addSubview(nameLabel_);
    addSubview(indicatorView_);
}

void StaticFilterThumbnailView::setOn(bool on) {
    on_ = on;
    buttonView_->setBackgroundColor(on ? graphics::Color::white(0.1, 1) : graphics::Color::black());
}
