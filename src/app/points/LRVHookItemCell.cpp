/*
 * Builds and fills one product row, measures its height and passes taps on to a delegate. The
 * constructor sets starting frames, and awakeFromNib adds the styling and the points button; it
 * has to run before setHookProduct or a layout pass, since both rely on that button.
 * setHookProduct fills the texts, shows or requests the picture, picks one of two apply controls
 * and lays the row out. Layout and measurement both work from differences between current frames
 * and new sizes, so the frames double as stored spacing. A request ID kept on the image button
 * ties a late picture to its product.
 */
#include "app/points/LRVHookItemCell.h"

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVRewardPointButton.h"
#include "app/service/User.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+LRVUtilities.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UINib+LRVUtilities.h"
#include "app/uikit/UIView+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Nib.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// The second prefix is the fullwidth number sign U+FF03 in its three UTF-8 bytes. Searching
// backwards from position 0 can only match at the start, so this tests a prefix without scanning
// the rest of the text.
bool hookCellIsHashtag(const std::string& text) {
    return text.rfind("#", 0) == 0 || text.rfind("\xEF\xBC\x83", 0) == 0;
}

// Zero lines means no limit, so a long text wraps and the label can grow to the height that
// layoutSubviews measures for it.
std::shared_ptr<ui::Label> columnLabel(const Rect& frame, const Font& font, const Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    label->setNumberOfLines(0);
    return label;
}

std::string limitDateText(const LRVHookProduct& product) {
    // Without an end date the line says nothing.
    if (!product.endDate())
        return {};
    // Made once: heights are measured for every row.
    static const foundation::DateFormatter formatter = [] {
        foundation::DateFormatter made;
        made.setDateStyle(foundation::DateFormatter::Style::Medium);
        made.setTimeStyle(foundation::DateFormatter::Style::None);
        return made;
    }();
    return foundation::localizedFormat("REWARD_LIMITED_TAB_DATE",
                                       formatter.stringFromDate(*product.endDate()));
}

}  // namespace

// The frames set here also define the spacing, because layoutSubviews reads the gaps from them.
// The limit date ends at 112 + 14 = 126 and the title starts at 130, so that gap is 4; the
// description follows the title by 6, the annotation by another 6 and the apply button by 8.
// Changing one frame moves what stands below it.
LRVHookItemCell::LRVHookItemCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame(Rect(0, 0, 320, kHeight));
    setBackgroundColor(Color::white());
    auto content = contentView();
    auto image = std::make_shared<ui::Button>(Rect(10, 10, 300, kImageHeightWithoutImage));
    image->setBackgroundColor(Color::rgb255(228, 228, 230));
    image->setAccessibilityLabel("Product image");
    image->addTarget(this, &LRVHookItemCell::tapApplyButton, ui::ControlEventTouchUpInside);
    // The content view holds the strong reference; the member set next is weak, so a subview left
    // out of the hierarchy would be gone when the constructor ends.
    content->addSubview(image);
    mainImageButton_ = image;
    auto indicator =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicator->setCenter({160, 10 + kImageHeightWithoutImage / 2});
    indicator->setHidesWhenStopped(true);
    indicator->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                   ui::ViewAutoresizingFlexibleRightMargin);
    content->addSubview(indicator);
    indicatorView_ = indicator;
    auto limit =
        columnLabel(Rect(10, 112, 300, 14), Font::systemFont(11), Color::rgb255(143, 143, 148));
    content->addSubview(limit);
    limitDateLabel_ = limit;
    auto title =
        columnLabel(Rect(10, 130, 300, 20), Font::boldSystemFont(16), Color::rgb255(58, 58, 64));
    content->addSubview(title);
    titleLabel_ = title;
    auto description = std::make_shared<ui::LinkLabel>(Rect(10, 156, 300, 16));
    description->setFont(Font::systemFont(13));
    description->setTextColor(Color::rgb255(58, 58, 64));
    description->setBackgroundColor(Color::clear());
    description->setNumberOfLines(0);
    content->addSubview(description);
    descriptionLabel_ = description;
    auto annotation =
        columnLabel(Rect(10, 178, 300, 14), Font::systemFont(11), Color::rgb255(143, 143, 148));
    content->addSubview(annotation);
    annotationLabel_ = annotation;
    auto apply = std::make_shared<ui::Button>(Rect(25, 200, 270, 44));
    apply->titleLabel()->setFont(Font::boldSystemFont(15));
    apply->setAccessibilityLabel("Apply for the product");
    apply->addTarget(this, &LRVHookItemCell::tapApplyButton, ui::ControlEventTouchUpInside);
    content->addSubview(apply);
    applyButton_ = apply;
    auto guideline = std::make_shared<ui::Button>(Rect(10, 250, 300, 22));
    guideline->titleLabel()->setFont(Font::systemFont(12));
    guideline->setTitleColor(Color::rgb255(143, 143, 148), ui::ControlStateNormal);
    guideline->setAccessibilityLabel("Applicant guidelines");
    guideline->addTarget(this, &LRVHookItemCell::tapGuidlineButton, ui::ControlEventTouchUpInside);
    content->addSubview(guideline);
    guidelinesButton_ = guideline;
}

void LRVHookItemCell::registerNib() {
    const std::string name = LRVUtilities::className<LRVHookItemCell>();
    if (ui::Nib::exists(name))
        return;
    ui::Nib::registerNib(name, [name]() -> std::vector<std::shared_ptr<ui::Object>> {
        return {std::make_shared<LRVHookItemCell>(ui::TableViewCellStyle::Default, name)};
    });
}

void LRVHookItemCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    auto image = mainImageButton();
    auto apply = applyButton();
    auto guideline = guidelinesButton();
    for (const auto& button : {image, apply, guideline})
        button->setExclusiveTouch(true);
    Rect frame = this->frame();
    frame.size.height = kHeight;
    setFrame(frame);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setClipsToBounds(true);

    const std::string text = foundation::localizedString("RIDD_PROFILE_GUIDELINE_BUTTON_TITLE");
    // Attribute ranges count UTF-16 units, not bytes, so the length is measured that way; a byte
    // count would overshoot for a title in Japanese.
    const graphics::TextRange whole{0, graphics::AttributedString::utf16Length(text)};
    const Color titleColor =
        guideline->titleColorForState(ui::ControlStateNormal).value_or(Color::black());
    graphics::AttributedString underlined(text, guideline->titleLabel()->font(), titleColor);
    underlined.setUnderline(graphics::UnderlineStyle::Single, whole);
    guideline->setAttributedTitle(underlined, ui::ControlStateNormal);
    graphics::AttributedString touched = underlined;
    touched.setBackgroundColor(Color::lightGray(), whole);
    guideline->setAttributedTitle(touched, ui::ControlStateHighlighted);

    const graphics::Image background = graphics::Image::named("00_btn_conversion_540");
    apply->setBackgroundImage(background, ui::ControlStateNormal);
    apply->setBackgroundImage(LRVUtilities::touchedImage(background), ui::ControlStateHighlighted);
    apply->setBackgroundImage(graphics::Image::named("s_btn_disable"), ui::ControlStateDisabled);
    apply->setTitleColor(Color::white(), ui::ControlStateNormal);
    apply->setTitleColor(LirvaneColor::touchedColor(Color::white()), ui::ControlStateHighlighted);
    apply->setTitleColor(Color::darkGray(), ui::ControlStateDisabled);
    apply->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    apply->titleLabel()->setMinimumScaleFactor(0.5);

    rewardPointButton_ = LRVRewardPointButton::rewardPointButtonFromNib();
    Rect pointFrame = rewardPointButton_->frame();
    // Centred in the cell on the apply button's line: in a cell 320 wide, a button of 270 would
    // start at (320 - 270) / 2 = 25, just like the apply button. setHookProduct shows one of the
    // two and hides the other.
    pointFrame.origin = {(frame.width() - pointFrame.width()) / 2, apply->frame().y()};
    rewardPointButton_->setFrame(pointFrame);
    contentView()->addSubview(rewardPointButton_);
    rewardPointButton_->addTarget(this, &LRVHookItemCell::tapApplyButton,
                                  ui::ControlEventTouchUpInside);

    // Done here and not in the constructor, because a shared pointer to the cell cannot be had
    // until construction has finished.
    if (auto description = descriptionLabel())
        description->setDelegate(self<LRVHookItemCell>());
}

// Serves both display and measurement, so the height is computed from the very texts that get
// shown. A null product is allowed and blanks the date, title and annotation.
void LRVHookItemCell::fillLabels(const LRVHookProduct* product) {
    if (auto limit = limitDateLabel())
        limit->setText(product ? limitDateText(*product) : std::string());
    if (auto title = titleLabel())
        title->setText(product ? product->productName() : std::nullopt);
    if (auto description = descriptionLabel()) {
        const std::string cleaned = URLLinkManager::getStringForAttributedString(
            product ? product->productDescription() : std::nullopt);
        graphics::AttributedString text(cleaned, description->font(), description->textColor());
        NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(text, cleaned);
        description->setLinkColor(LirvaneColor::lirvaneColorForBrandPinkColor());
        description->setLinkUnderlineStyle(graphics::UnderlineStyle::Single);
        description->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
        description->setAttributedText(text);
    }
    if (auto annotation = annotationLabel())
        annotation->setText(product ? product->annotation() : std::nullopt);
}

void LRVHookItemCell::setHookProduct(const std::shared_ptr<LRVHookProduct>& product,
                                     const std::shared_ptr<User>& withUser) {
    hookProduct_ = product;
    user_ = withUser;
    auto image = mainImageButton();
    auto indicator = indicatorView();
    auto cached = product ? product->cachedDisplayImage() : nullptr;
    image->setBackgroundImage(cached ? *cached : graphics::Image(), ui::ControlStateNormal);
    if (cached || !product) {
        // Clearing the tag disowns a request still running for an earlier product: its completion
        // finds no tag and leaves the picture alone.
        LRVUtilities::setAsyncTagID(*image, nullptr);
        indicator->stopAnimating();
    } else {
        indicator->startAnimating();
        // Weak, so a slow download does not keep a discarded cell alive.
        std::weak_ptr<LRVHookItemCell> weak = self<LRVHookItemCell>();
        auto requestID = std::make_shared<std::string>();
        *requestID = product->loadDisplayImageWithCompletion(
            [weak](LRVHookProduct::ImagePtr loaded, const std::string& id) {
                auto cell = weak.lock();
                if (!cell)
                    return;
                auto button = cell->mainImageButton();
                auto tag = std::static_pointer_cast<std::string>(LRVUtilities::asyncTagID(*button));
                // The cell shows another product now.
                if (!tag || *tag != id)
                    return;
                cell->indicatorView()->stopAnimating();
                // Without a picture nothing changes: telling the tab would only make it
                // fill the cell again, and ask again.
                if (!loaded)
                    return;
                button->setBackgroundImage(*loaded, ui::ControlStateNormal);
                // The delegate hears first, so the owner can adjust the row's height before the
                // frames are laid out again for the new picture.
                if (auto delegate = cell->delegate())
                    delegate->hookCellDidChangeLayout(*cell);
                cell->setNeedsLayout();
                cell->layoutIfNeeded();
                cell->layer().addAnimation(ui::Transition{}, "fade");
            },
            nullptr);
        // The ID is known only when the load call returns. A cached picture or a missing URL is
        // answered later through the main queue, so the tag is in place before the completion
        // compares it.
        LRVUtilities::setAsyncTagID(*image, requestID);
    }
    fillLabels(product.get());
    // Comes before the isEnabled check below, which has to reflect the new product and not the
    // previous one.
    rewardPointButton_->changeProduct(product);
    auto apply = applyButton();
    const bool rewardProduct = product && (product->isProductTypeRewardSubscribe() ||
                                           product->isProductTypeRewardPurchase());
    if (rewardProduct) {
        rewardPointButton_->setHidden(false);
        apply->setHidden(true);
        // The picture acts as a second apply button, so it takes taps only while the visible
        // control would.
        image->setUserInteractionEnabled(rewardPointButton_->isEnabled());
    } else {
        rewardPointButton_->setHidden(true);
        apply->setHidden(false);
        apply->setTitle(
            product ? LRVRewardPointButton::titleForApplyButtonForProduct(*product) : std::nullopt,
            ui::ControlStateNormal);
        apply->setEnabled(product && LRVRewardPointButton::buttonEnabledForProduct(*product));
        image->setUserInteractionEnabled(apply->isEnabled());
    }
    if (auto guideline = guidelinesButton())
        guideline->setHidden(
            !(product && (product->isProductTypeRewardSubscribe() || product->isHookProduct())));
    setNeedsLayout();
    layoutIfNeeded();
}

double LRVHookItemCell::imageHeight(const graphics::Image& image) const {
    if (image.empty())
        return kImageHeightWithoutImage;
    return LRVUtilities::sizeForImageViewWithFixedWidth(image, mainImageButton()->frame().width())
        .height;
}

void LRVHookItemCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto image = mainImageButton();
    auto limit = limitDateLabel();
    auto title = titleLabel();
    auto description = descriptionLabel();
    auto annotation = annotationLabel();
    auto apply = applyButton();
    auto guideline = guidelinesButton();
    if (!image || !limit || !title || !description || !annotation || !apply || !guideline)
        return;
    const double height = imageHeight(image->backgroundImageForState(ui::ControlStateNormal));
    Rect imageFrame = image->frame();
    // Each label keeps its gap to the one above and takes its text's height.
    Rect previous = limit->frame();
    Rect limitFrame = previous;
    // What stands below the picture shifts by its change in height. If the picture grows from 94
    // to 200, the limit date moves from 112 to 112 + 106 = 218.
    limitFrame.origin.y = previous.y() + (height - imageFrame.height());
    limitFrame.size.height = LRVUtilities::sizeForText(*limit).height;
    Rect placed = limitFrame;
    // Here previous is the upper label's old frame and placed its new one. With the limit date now
    // ending at 232, the title lands at 232 + (130 - 126) = 236. Since the gap comes from old
    // frames and is added to new ones, a second pass with the same content changes nothing.
    auto stack = [&](ui::Label& label) {
        Rect current = label.frame();
        Rect frame = current;
        frame.origin.y = placed.maxY() + (current.y() - previous.maxY());
        frame.size.height = LRVUtilities::sizeForText(label).height;
        previous = current;
        placed = frame;
        return frame;
    };
    const Rect titleFrame = stack(*title);
    const Rect descriptionFrame = stack(*description);
    const Rect annotationFrame = stack(*annotation);
    Rect applyFrame = apply->frame();
    // After the last stack call previous is the annotation's old frame, so the gap is 200 - 192 =
    // 8 on the first layout. The button keeps its own height.
    applyFrame.origin.y = annotationFrame.maxY() + (apply->frame().y() - previous.maxY());
    Rect guidelineFrame = guideline->frame();
    guidelineFrame.origin.y = applyFrame.y() + (guideline->frame().y() - apply->frame().y());
    // New frames are written only from here on: the sums above read the old ones, and setting a
    // frame earlier would falsify the gaps.
    imageFrame.size.height = height;
    image->setFrame(imageFrame);
    limit->setFrame(limitFrame);
    title->setFrame(titleFrame);
    description->setFrame(descriptionFrame);
    annotation->setFrame(annotationFrame);
    apply->setFrame(applyFrame);
    Rect pointFrame = rewardPointButton_->frame();
    pointFrame.origin.y = applyFrame.y();
    rewardPointButton_->setFrame(pointFrame);
    guideline->setFrame(guidelineFrame);
    if (auto indicator = indicatorView())
        indicator->setCenter(
            {imageFrame.x() + imageFrame.width() / 2, imageFrame.y() + imageFrame.height() / 2});
}

// Adds up differences, so it holds for whatever frames the last layout left. On a fresh cell with
// unchanged text heights and a picture 200 high it gives 200 + 250 + 22 + 42 + 0 - 94 + 1 = 421.
// It overwrites the label texts but not the product or the picture, so a cell on screen would show
// mixed content until filled again.
double LRVHookItemCell::preferredHeightForHookProduct(
    const std::shared_ptr<LRVHookProduct>& product) {
    fillLabels(product.get());
    auto cached = product ? product->cachedDisplayImage() : nullptr;
    const double scaled = imageHeight(cached ? *cached : graphics::Image());
    double texts = 0;
    for (const auto& label :
         {limitDateLabel(), titleLabel(), std::static_pointer_cast<ui::Label>(descriptionLabel()),
          annotationLabel()})
        texts += LRVUtilities::sizeForText(*label).height - label->frame().height();
    const Rect guideline = guidelinesButton()->frame();
    return scaled + guideline.y() + guideline.height() + 42 + texts -
           mainImageButton()->frame().height() + 1;
}

// Target of the picture, the apply button and the points button alike. Status 1 leads to use, any
// other value to apply.
void LRVHookItemCell::tapApplyButton() {
    auto delegate = this->delegate();
    if (!delegate || !hookProduct_)
        return;
    if (hookProduct_->purchaseStatus() == 1)
        delegate->hookCellDidSelectUse(hookProduct_);
    else
        delegate->hookCellDidSelectApply(hookProduct_);
}

// Only the two exact tags are shortened: "zh-Hant" gives "zh", while "ja" or an empty language
// goes into the query as it is.
std::string LRVHookItemCell::guidelineURL(const std::string& premiumsURL,
                                          const std::string& language) {
    const std::string locale =
        language == "zh-Hans" || language == "zh-Hant" ? std::string("zh") : language;
    return foundation::format("%@?locale=%@", premiumsURL, locale);
}

// Does nothing for a missing user, a missing address or a result that does not parse, so the
// delegate receives only text that parsed as a URL.
void LRVHookItemCell::tapGuidlineButton() {
    if (!user_ || !user_->shopPremiumsUrl())
        return;
    const auto languages = foundation::Locale::preferredLanguages();
    const std::string url = guidelineURL(*user_->shopPremiumsUrl(),
                                         languages.empty() ? std::string() : languages.front());
    if (!foundation::URL::parse(url))
        return;
    if (auto delegate = this->delegate())
        delegate->hookCellDidSelectGuidelineURL(url);
}

// Returning false keeps the label from following the link itself, and that holds for a hashtag
// even without a delegate. Links may arrive percent-encoded: "%23cats" is decoded to "#cats"
// before the test, and text that cannot be decoded is tested as it came.
bool LRVHookItemCell::linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) {
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (!hookCellIsHashtag(decoded))
        return true;
    if (auto delegate = this->delegate())
        delegate->hookCellDidSelectHashTag(decoded);
    return false;
}
