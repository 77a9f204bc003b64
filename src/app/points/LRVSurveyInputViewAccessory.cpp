/*
 * Builds a 320 by 44 bar with a button at its right end and runs the stored completion when that
 * button is tapped.
 */
#include "app/points/LRVSurveyInputViewAccessory.h"

#include "app/uikit/UIColor+LirvaneColor.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

LRVSurveyInputViewAccessory::LRVSurveyInputViewAccessory() : ui::View(ui::Rect{0, 0, 320, 44}) {
    setBackgroundColor(graphics::Color::rgb255(247, 247, 247));
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    layer().setShadowColor(graphics::Color::black());
    // The negative height casts the shadow upwards, onto the content above the bar.
    layer().setShadowOffset({0, -1});
    layer().setShadowOpacity(0.1);
    layer().setShadowRadius(1);
    layer().setShouldRasterize(true);
    // A rasterized layer is drawn at scale 1 by default, which would look blurred on denser
    // screens.
    layer().setRasterizationScale(ui::Screen::mainScreen().scale());

    auto done = ui::Button::buttonWithType(ui::ButtonType::Custom);
    done->setFrame({240, 0, 80, 44});
    // The button ends at 240 + 80 = 320, the bar's right edge, and the flexible left margin keeps
    // it there when the bar widens.
    done->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    const std::string title = foundation::localizedString("RIDD_SURVEY_KEYBOARDDONE");
    done->setTitle(title, ui::ControlStateNormal);
    done->setAccessibilityLabel(title);
    done->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    done->setTitleColor(LirvaneColor::lirvaneColorForBrandPinkColor(), ui::ControlStateNormal);
    done->addTarget(this, &LRVSurveyInputViewAccessory::doneButtonTapped,
                    ui::ControlEventTouchUpInside);
    addSubview(done);
    // The member is a weak reference; the view hierarchy keeps the button alive.
    doneButton_ = done;
}

LRVSurveyInputViewAccessory::~LRVSurveyInputViewAccessory() = default;

void LRVSurveyInputViewAccessory::doneButtonTapped() {
    // A tap before any completion is set does nothing.
    if (completion_)
        completion_();
}
