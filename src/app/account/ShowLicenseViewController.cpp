/*
 * Shows one scrolling label with the licence texts and, below them, the account's emergency token.
 * Everything happens in a single pass when the view loads: the label is created with the licences,
 * its text is extended, measured and fitted, and the scroll extent is set last. That order
 * matters, since the measured height depends on the finished text and the extent on the label's
 * final frame.
 */
#include "app/account/ShowLicenseViewController.h"

#include "app/account/SettingPageSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

// Each entry but the last ends with a blank line; the gap after the last one comes from the format
// in viewDidLoad.
std::string ShowLicenseViewController::licenceTexts() {
    return "This program uses the following open-source software.\n\n"
           "libcurl — Copyright (c) Daniel Stenberg and contributors. curl licence.\n\n"
           "cairo — Copyright (c) the cairo authors. LGPL 2.1 / MPL 1.1.\n\n"
           "Pango — Copyright (c) the Pango authors. LGPL 2.0 or later.\n\n"
           "SQLite — public domain.\n\n"
           "JSON for Modern C++ — Copyright (c) Niels Lohmann. MIT licence.\n\n"
           "libjpeg-turbo — Copyright (c) the libjpeg-turbo authors. IJG and BSD licences.\n\n"
           "libpng — Copyright (c) the PNG Reference Library authors. PNG licence.\n\n"
           "OpenSSL — Copyright (c) the OpenSSL Project Authors. Apache License 2.0.\n\n"
           "Nettle — Copyright (c) Niels Möller and contributors. LGPL 3 or later / GPL 2 or "
           "later.\n\n"
           "SDL2 — Copyright (c) Sam Lantinga. zlib licence.\n\n"
           "gumbo — Copyright (c) Google Inc. Apache License 2.0.\n\n"
           "ZXing-C++ — Copyright (c) the ZXing authors. Apache License 2.0.\n\n"
           "minizip — Copyright (c) Gilles Vollant and Nathan Moinvaziri. zlib licence.\n\n"
           "ICU — Copyright (c) Unicode, Inc. Unicode licence.";
}

void ShowLicenseViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Its content is laid out below the bars.
    setAutomaticallyAdjustsScrollViewInsets(false);
    ui::ViewController::setTitle(foundation::localizedString("SUPPORT_MENU_LICENSE"));
    setCloseButton();
    scrollView_ = std::make_shared<ui::ScrollView>(LRVUtilities::boundsBelowTopBars(*this));
    scrollView_->setBackgroundColor(graphics::Color::white());
    copyrightLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 400});
    copyrightLabel_->setFont(graphics::Font::boldSystemFont(10));
    // Zero lifts the limit on lines, without which the text would be cut off.
    copyrightLabel_->setNumberOfLines(0);
    // The height is measured wrapping at characters, but the text is read a word at a time:
    // sizing to fit below settles the label's height for word wrapping.
    copyrightLabel_->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    copyrightLabel_->setTextColor(graphics::Color::rgb255(63, 63, 71));
    copyrightLabel_->setText(licenceTexts());
    scrollView_->addSubview(copyrightLabel_);
    view()->addSubview(scrollView_);
    // The tab bar covers the foot of the page, so the bottom inset lets the last lines scroll
    // clear of it.
    if (SettingPageSupport::isMainTabBarVisible(*this)) {
        ui::EdgeInsets insets = scrollView_->contentInset();
        insets.bottom = 49;
        scrollView_->setContentInset(insets);
    }

    // Extends what the label holds, giving the licences, a blank line, "1" and the token on its
    // own line.
    const std::string text = foundation::format(
        "%@\n\n%@\n%@", copyrightLabel_->text().value_or(std::string()), std::string("1"),
        LRVAccountManager::currentAccount().IDSEmergencyTokenDisplayString());
    copyrightLabel_->setText(text);
    // The width of 310 is the label's 320 less the 10 taken off below, and the font must match the
    // label's, or the height would be measured for other line breaks.
    const double height = graphics::TextLayout::measure(text, graphics::Font::boldSystemFont(10),
                                                        {310, graphics::TextLayout::unlimited},
                                                        graphics::LineBreakMode::CharWrap)
                              .size.height;
    const ui::Rect layout = copyrightLabel_->frame();
    copyrightLabel_->setFrame({layout.x() + 5, layout.y() + 5, layout.width() - 10, height + 10});
    copyrightLabel_->sizeToFit();
    // The extra 10 is the 5 above the label and 5 below: a label 600 high ends at 605 in a content
    // height of 610. The width equals the view's own, so the page does not scroll sideways.
    scrollView_->setContentSize(
        {scrollView_->frame().width(), copyrightLabel_->frame().height() + 10});
}
