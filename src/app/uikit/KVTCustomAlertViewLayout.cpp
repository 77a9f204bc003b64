// KVTCustomAlertView: building the parts, laying them out, and the appearance values.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/KVTInsetLabel.h"
#include "app/uikit/KVTNotSelTextView.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"

namespace {

// The vertical gap added after each placed part, and the gap between two buttons side by side. The
// half width in layoutView subtracts 5, half of this value, so the two must change together.
constexpr double kSpacing = 10;
// Used on all four sides while the stored padding is zero on every side.
constexpr double kDefaultPadding = 20;
constexpr double kDefaultCapInset = 5;
// Tall enough that a long message is measured at its full height before that is compared with
// messageMaximumHeight_.
constexpr double kMessageMeasureHeight = 100000;
// Room a button's title needs beside it, so that a fitted alert never squeezes a title.
constexpr double kButtonTitleMargin = 20;
// The widest a fitted alert grows when its default background cannot be read.
constexpr double kFittedMaximumWidth = 280;

// Only 1 and 2 are told apart; zero, negative and larger values all give left alignment.
graphics::TextAlignment alignment(long align) {
    switch (align) {
        case 1:
            return graphics::TextAlignment::Center;
        case 2:
            return graphics::TextAlignment::Right;
        default:
            return graphics::TextAlignment::Left;
    }
}

// The height of one line ("あ") in `font` at `width`.
double oneLineHeight(const graphics::Font& font, double width) {
    return graphics::TextLayout::sizeOfText("あ", font, {width, graphics::TextLayout::unlimited})
        .height;
}

// One side other than zero is enough to make this false, so partly filled insets count as set.
bool allZero(const graphics::EdgeInsets& insets) {
    return insets.top == 0 && insets.left == 0 && insets.bottom == 0 && insets.right == 0;
}

}  // namespace

// Defaults of the appearance values.

graphics::Font KVTCustomAlertView::titleFont() const {
    // The fallback is worked out on each read and not stored, so titleFont_ stays empty until a
    // font is set.
    return titleFont_.value_or(graphics::Font::boldSystemFont(18));
}

graphics::Font KVTCustomAlertView::messageFont() const {
    return messageFont_.value_or(graphics::Font::boldSystemFont(15));
}

graphics::Font KVTCustomAlertView::annotationFont() const {
    return annotationFont_.value_or(graphics::Font::systemFont(12));
}

graphics::Color KVTCustomAlertView::titleColor() const {
    return titleColor_.value_or(graphics::Color::darkGray());
}

graphics::Color KVTCustomAlertView::messageColor() const {
    return messageColor_.value_or(graphics::Color::darkGray());
}

graphics::Color KVTCustomAlertView::annotationColor() const {
    return annotationColor_.value_or(graphics::Color::gray());
}

graphics::EdgeInsets KVTCustomAlertView::padding() {
    // Reading the padding stores the default, which is why this getter is not const. Insets of 0,
    // 12, 0, 12 are kept as they are; four zeros become 20 on each side.
    if (allZero(padding_))
        padding_ = {kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding};
    return padding_;
}

graphics::EdgeInsets KVTCustomAlertView::backgroundImageResizableInsets() const {
    const auto& in = backgroundImageResizableInsets_;
    // The default applies only if no side is positive. Insets of 0, 8, 0, 8 are returned
    // unchanged, zeros included.
    if (in.top <= 0 && in.left <= 0 && in.bottom <= 0 && in.right <= 0)
        return {kDefaultCapInset, kDefaultCapInset, kDefaultCapInset, kDefaultCapInset};
    return in;
}

graphics::Image KVTCustomAlertView::alertBackgroundImage() const {
    return graphics::Image::named(backgroundImageName_ ? *backgroundImageName_
                                                       : kDefaultBackgroundImage);
}

// Building.

void KVTCustomAlertView::setup() {
    // Parts of an earlier showing go: each showing builds its own.
    for (auto& sub : std::vector(subviews()))
        sub->removeFromSuperview();
    // The frame is set below, and a frame is only meaningful under the identity transform, so one
    // left from earlier use has to go first.
    setTransform(graphics::AffineTransform::identity());

    graphics::Image background =
        alertBackgroundImage().resizableImage(backgroundImageResizableInsets());
    // A background that is only a small stretchable tile cannot hold the padding, let alone
    // a line of text: the alert is then as wide as its contents ask instead.
    const graphics::EdgeInsets p = padding();
    // With the default padding the limit is 20 + 20 = 40 points: a background 40 wide or narrower
    // makes the alert fit its contents, one of 41 sets the width itself. fitWidthToContents relies
    // on this decision later.
    fitsContents_ = !background.empty() && background.pointWidth() <= p.left + p.right;
    const double width = fitsContents_ ? fittedWidth() : background.pointWidth();
    backgroundImageView_ =
        std::make_shared<ui::ImageView>(graphics::Rect(0, 0, width, background.pointHeight()));
    backgroundImageView_->setImage(background);
    // This must come before the labels and the text view are built, because they take their width
    // from bounds().
    setFrame(backgroundImageView_->frame());
    // Later code resizes only the alert itself; the flexible width and height make the background
    // follow.
    backgroundImageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                              ui::ViewAutoresizingFlexibleHeight);
    // Added first, so that it lies behind the parts that follow.
    addSubview(backgroundImageView_);

    topImageView_ = nullptr;
    if (!topImage_.empty()) {
        // The empty rectangle is provisional: layoutImage computes the real frame from the picture
        // and the inner width.
        topImageView_ = std::make_shared<ui::ImageView>(graphics::Rect());
        topImageView_->setImage(topImage_);
        addSubview(topImageView_);
    }
    if (customTopView_)
        addSubview(customTopView_);
    // The label comes back with its height already fitted but at y 0; layoutView moves it into
    // place.
    titleLabel_ = title_ ? titleLabelWithTitle(*title_) : nullptr;
    if (titleLabel_)
        addSubview(titleLabel_);
    messageView_ = nullptr;
    messageLabel_ = nullptr;
    if (message_) {
        // The message gets two views, a text view that scrolls and a plain label. layoutView shows
        // one and hides the other, depending on the measured height.
        messageView_ = messageViewWithMessage(*message_);
        addSubview(messageView_);
        messageLabel_ = messageLabelWithMessage(*message_);
        addSubview(messageLabel_);
    }
    annotationLabel_ = annotation_ ? annotationLabelWithAnnotation(*annotation_) : nullptr;
    if (annotationLabel_)
        addSubview(annotationLabel_);
    bottomImageView_ = nullptr;
    if (!bottomImage_.empty()) {
        bottomImageView_ = std::make_shared<ui::ImageView>(graphics::Rect());
        addSubview(bottomImageView_);
    }
    // The buttons are not rebuilt here. Those that were subviews were taken out by the loop at the
    // top, so they have to be added again.
    for (auto& button : buttons_)
        addSubview(button);
}

std::shared_ptr<KVTInsetLabel> KVTCustomAlertView::labelWith(const std::string& text,
                                                             const graphics::Font& font,
                                                             const graphics::Color& color,
                                                             long align) {
    graphics::EdgeInsets p = padding();
    // An alert 280 wide with 20 on either side leaves 240 for the text.
    double inner = bounds().width() - p.left - p.right;
    auto label = std::make_shared<KVTInsetLabel>(graphics::Rect(p.left, 0, inner, 0));
    label->setBackgroundColor(graphics::Color::clear());
    // Zero lines means no limit, so the text wraps as far as it needs.
    label->setNumberOfLines(0);
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    label->setTextAlignment(alignment(align));
    // Fitting comes last: it needs the font and the text, and in label align mode 1 it replaces
    // the alignment set just above.
    fitLabel(*label);
    return label;
}

// Sized to its text at its width, the width kept; with label align mode 1 a one-line
// text is centred and a longer one left-aligned.
void KVTCustomAlertView::fitLabel(KVTInsetLabel& label) {
    graphics::Rect frame = label.frame();
    double width = frame.width();
    frame.size.height = label.sizeThatFits({width, 0}).height;
    label.setFrame(frame);
    // If one line is 18 high, a label of 18 is centred and one of 36 goes left. In other modes the
    // alignment is left alone, so callers set it before they call this.
    if (labelAlignMode_ == 1) {
        bool oneLine = frame.height() <= oneLineHeight(label.font(), width);
        label.setTextAlignment(oneLine ? graphics::TextAlignment::Center
                                       : graphics::TextAlignment::Left);
    }
}

std::shared_ptr<KVTInsetLabel> KVTCustomAlertView::titleLabelWithTitle(const std::string& title) {
    return labelWith(title, titleFont(), titleColor(), titleAlign_);
}

std::shared_ptr<KVTInsetLabel> KVTCustomAlertView::messageLabelWithMessage(
    const std::string& message) {
    return labelWith(message, messageFont(), messageColor(), messageAlign_);
}

std::shared_ptr<KVTInsetLabel> KVTCustomAlertView::annotationLabelWithAnnotation(
    const std::string& annotation) {
    return labelWith(annotation, annotationFont(), annotationColor(), annotationAlign_);
}

std::shared_ptr<KVTNotSelTextView> KVTCustomAlertView::messageViewWithMessage(
    const std::string& message) {
    graphics::EdgeInsets p = padding();
    double inner = bounds().width() - p.left - p.right;
    auto view = std::make_shared<KVTNotSelTextView>(
        graphics::Rect(p.left, 0, inner, messageMaximumHeight_));
    view->setEditable(false);
    view->setContentInset({-8, -8, -8, -8});
    view->setBackgroundColor(graphics::Color::clear());
    view->setFont(messageFont());
    view->setTextColor(messageColor());
    // This view is shown only for a message higher than the maximum, so mode 1 treats it as a long
    // text and aligns it left.
    view->setTextAlignment(labelAlignMode_ == 1 ? graphics::TextAlignment::Left
                                                : alignment(messageAlign_));
    view->setText(message);
    return view;
}

// Takes the widest natural width among images, custom top view, texts and buttons, adds the
// horizontal padding and caps the sum. With padding 20, contents of 150 give 190; contents of 400
// would give 440 and are held at the width of the default background, or at 280 if that has none.
// Texts wider than the cap wrap later.
double KVTCustomAlertView::fittedWidth() {
    const graphics::EdgeInsets p = padding();
    // Without a limit on the width a text is measured unwrapped, so the result is the width it
    // would like to have.
    const graphics::Size unlimited{graphics::TextLayout::unlimited,
                                   graphics::TextLayout::unlimited};
    double contents = std::max(topImage_.pointWidth(), bottomImage_.pointWidth());
    if (customTopView_)
        contents = std::max(contents, customTopView_->frame().width());
    const std::pair<const std::optional<std::string>*, graphics::Font> texts[] = {
        {&title_, titleFont()}, {&message_, messageFont()}, {&annotation_, annotationFont()}};
    // Widths are rounded up, 120.3 to 121, because a label even a fraction too narrow would wrap
    // its last word.
    for (const auto& [text, font] : texts) {
        if (*text)
            contents = std::max(
                contents,
                std::ceil(graphics::TextLayout::sizeOfText(**text, font, unlimited).width));
    }
    // A title 81.4 wide asks for 82 + 20 = 102 points.
    for (const auto& button : buttons_)
        contents = std::max(contents, std::ceil(widthOfButton(*button)) + kButtonTitleMargin);
    const double widest = graphics::Image::named(kDefaultBackgroundImage).pointWidth();
    return std::min(contents + p.left + p.right, widest > 0 ? widest : kFittedMaximumWidth);
}

// Does nothing for a background that sets its own width. Otherwise it measures again, changes the
// alert's width and refits the labels, whose line breaks depend on it. It must run before
// layoutView reads bounds().
void KVTCustomAlertView::fitWidthToContents() {
    if (!fitsContents_)
        return;
    const double width = fittedWidth();
    // Unchanged contents give the same width again, so the labels need no refitting.
    if (width == bounds().width())
        return;
    // Under a transform the frame is the transformed box, and writing to it would mix the
    // transform into the size. The bounds are changed then, which resizes the alert about its
    // centre; in the plain case the left edge stays where it is.
    if (transform().isIdentity()) {
        graphics::Rect frame = this->frame();
        setFrame({frame.x(), frame.y(), width, frame.height()});
    } else {
        graphics::Rect b = bounds();
        setBounds({b.x(), b.y(), width, b.height()});
    }
    const graphics::EdgeInsets p = padding();
    // The text view is left out, since layoutView gives it a width whenever it shows it.
    for (const auto& label : {titleLabel_, messageLabel_, annotationLabel_}) {
        if (!label)
            continue;
        graphics::Rect frame = label->frame();
        // The new width has to be set first: fitLabel keeps the width it finds and works out only
        // the height.
        label->setFrame({p.left, frame.y(), width - p.left - p.right, frame.height()});
        fitLabel(*label);
    }
}

double KVTCustomAlertView::widthOfButton(const KVTAlertButton& button) const {
    auto title = button.titleForState(ui::ControlStateNormal);
    // A button without a title counts as 0 wide, so it never forces the buttons to be stacked
    // while half a row is at least 0 wide.
    if (!title || title->empty())
        return 0;
    return graphics::TextLayout::sizeOfLine(*title, button.titleLabel()->font()).width;
}

// Laying out.

void KVTCustomAlertView::layoutImage(const std::shared_ptr<ui::ImageView>& view,
                                     const graphics::Image& image, double& y) {
    // No view means setup found no image; y stays as it is, so no gap is left for it.
    if (!view)
        return;
    graphics::EdgeInsets p = padding();
    double inner = bounds().width() - p.left - p.right;
    double w = image.pointWidth(), h = image.pointHeight();
    // A picture smaller than the inner width both ways keeps its size: with 240 available, one of
    // 100 by 50 is centred in a frame of 240 by 50.
    if (w < inner && h < inner) {
        view->setFrame({p.left, y, inner, h});
        view->setContentMode(ui::ContentMode::Center);
    } else {
        // A wide or square picture is scaled to the inner width: 480 by 120 becomes 240 by 60. A
        // tall one gets a square box, so 300 by 600 is fitted into 240 by 240 and drawn 120 wide.
        // The test on w avoids dividing by zero.
        double height = w >= h ? (w > 0 ? h * inner / w : 0) : inner;
        view->setFrame({p.left, y, inner, height});
        view->setContentMode(ui::ContentMode::ScaleAspectFit);
    }
    // setup creates the bottom view without a picture; this is where it receives it.
    view->setImage(image);
    bringSubviewToFront(view);
    y += view->frame().height() + kSpacing;
}

// Stacks the parts downwards with a running y, which each part moves on by its height and a gap,
// and finally derives the alert's own height from it. Label heights must be fitted beforehand,
// since place changes only position and width. Missing parts take no room.
void KVTCustomAlertView::layoutView() {
    // Fonts and padding may have changed since the parts were built.
    fitWidthToContents();
    graphics::EdgeInsets p = padding();
    double width = bounds().width();
    double inner = width - p.left - p.right;
    double y = p.top;
    auto place = [&](const std::shared_ptr<ui::View>& view) {
        graphics::Rect frame = view->frame();
        view->setFrame({frame.x(), y, inner, frame.height()});
        y += frame.height() + kSpacing;
    };

    layoutImage(topImageView_, topImage_, y);
    // The custom view is placed only while it is still a child of this alert; otherwise it is
    // skipped and takes no space. It keeps its size and is centred: 100 wide in an alert of 280
    // starts at x 90.
    if (customTopView_ && customTopView_->superviewPointer() == this) {
        graphics::Rect frame = customTopView_->frame();
        customTopView_->setFrame({(width - frame.width()) * 0.5, y, frame.width(), frame.height()});
        y += frame.height() + kSpacing;
    }
    if (titleLabel_)
        place(titleLabel_);
    if (messageLabel_ && messageView_ && message_) {
        // Measured afresh with the current font and width, so the choice between label and text
        // view follows later changes.
        double measured = graphics::TextLayout::sizeOfText(*message_, messageFont(),
                                                           {inner, kMessageMeasureHeight})
                              .height;
        // With a maximum of 200, a message of 250 goes into the text view at 200 high and scrolls;
        // one of exactly 200 still uses the label.
        if (measured > messageMaximumHeight_) {
            // The text view takes the maximum height in force now, not the one it was
            // built with: class-wide values arrive after the build.
            graphics::Rect frame = messageView_->frame();
            messageView_->setFrame({frame.x(), y, inner, messageMaximumHeight_});
            messageView_->setHidden(false);
            messageLabel_->setHidden(true);
            y += messageMaximumHeight_ + kSpacing;
        } else {
            place(messageLabel_);
            messageLabel_->setHidden(false);
            messageView_->setHidden(true);
        }
    }
    if (annotationLabel_)
        place(annotationLabel_);
    layoutImage(bottomImageView_, bottomImage_, y);

    if (!buttons_.empty()) {
        // Together with the gap after the last part this sets the buttons off by 20 points.
        y += kSpacing;
        // An inner width of 240 gives 115 for each button, and 115 + 10 + 115 fills the row.
        double half = inner * 0.5 - 5;
        // Side by side takes exactly two buttons whose titles both fit in half a row. A single
        // button, three or more, or one long title leads to full-width buttons below each other.
        if (buttons_.size() == 2 && widthOfButton(*buttons_[0]) <= half &&
            widthOfButton(*buttons_[1]) <= half) {
            double h0 = buttons_[0]->frame().height(), h1 = buttons_[1]->frame().height();
            buttons_[0]->setFrame({p.left, y, half, h0});
            buttons_[1]->setFrame({p.left + half + kSpacing, y, half, h1});
            // The taller button sets the height of the row.
            y += std::max(h0, h1) + kSpacing;
        } else {
            for (auto& button : buttons_) {
                double h = button->frame().height();
                button->setFrame({p.left, y, inner, h});
                y += h + kSpacing;
            }
        }
    }
    // y already includes the gap after the last part. With buttons it is taken off: buttons ending
    // at 200 with bottom padding 20 give a height of 220. Without buttons it stays, and a last
    // part ending at 200 gives 230.
    double height = (buttons_.empty() ? y : y - kSpacing) + p.bottom;
    // As in fitWidthToContents, the frame is written only without a transform, otherwise the
    // bounds.
    if (transform().isIdentity()) {
        graphics::Rect frame = this->frame();
        setFrame({frame.x(), frame.y(), frame.width(), height});
    } else {
        graphics::Rect b = bounds();
        setBounds({b.x(), b.y(), b.width(), height});
    }
}

void KVTCustomAlertView::relayout() {
    // A setter may run before setup has built anything. Its value is then only stored, and setup
    // reads it when it builds the parts.
    if (!backgroundImageView_)
        return;
    // The size has to be final before the alert is positioned.
    layoutView();
    positionAlertView(nullptr);
}

// Neither argument is needed, because layoutView reads the current frames of all buttons. The
// alert is resized but not positioned again.
void KVTCustomAlertView::alertButton(KVTAlertButton&, const graphics::Rect&) {
    layoutView();
}

// Applies fonts and colours as well as alignments to the parts that exist. Each label is fitted
// last, so that mode 1 can override the alignment just written. Positions are left to layoutView.
void KVTCustomAlertView::setTextAlignments() {
    if (titleLabel_) {
        titleLabel_->setBackgroundColor(graphics::Color::clear());
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setFont(titleFont());
        titleLabel_->setTextColor(titleColor());
        titleLabel_->setTextAlignment(alignment(titleAlign_));
        fitLabel(*titleLabel_);
    }
    if (messageLabel_) {
        messageLabel_->setTextAlignment(alignment(messageAlign_));
        messageLabel_->setFont(messageFont());
        messageLabel_->setTextColor(messageColor());
        fitLabel(*messageLabel_);
    }
    if (messageView_) {
        messageView_->setFont(messageFont());
        messageView_->setTextColor(messageColor());
        messageView_->setTextAlignment(labelAlignMode_ == 1 ? graphics::TextAlignment::Left
                                                            : alignment(messageAlign_));
    }
    if (annotationLabel_) {
        annotationLabel_->setTextAlignment(alignment(annotationAlign_));
        annotationLabel_->setFont(annotationFont());
        annotationLabel_->setTextColor(annotationColor());
        fitLabel(*annotationLabel_);
    }
}

// Appearance setters: each applies its value to the parts already built.

void KVTCustomAlertView::setTitleFont(const graphics::Font& font) {
    markAppearanceValueSet("titleFont");
    titleFont_ = font;
    if (titleLabel_) {
        titleLabel_->setFont(font);
        // The label must be refitted before relayout, which takes its height as given.
        fitLabel(*titleLabel_);
    }
    relayout();
}

void KVTCustomAlertView::setMessageFont(const graphics::Font& font) {
    markAppearanceValueSet("messageFont");
    messageFont_ = font;
    if (messageLabel_) {
        messageLabel_->setFont(font);
        fitLabel(*messageLabel_);
    }
    // The text view needs no fitting, since its height is the fixed maximum.
    if (messageView_)
        messageView_->setFont(font);
    relayout();
}

void KVTCustomAlertView::setAnnotationFont(const graphics::Font& font) {
    markAppearanceValueSet("annotationFont");
    annotationFont_ = font;
    if (annotationLabel_) {
        annotationLabel_->setFont(font);
        fitLabel(*annotationLabel_);
    }
    relayout();
}

void KVTCustomAlertView::setTitleColor(const graphics::Color& color) {
    markAppearanceValueSet("titleColor");
    titleColor_ = color;
    // A colour does not change any size, so no new layout is needed.
    if (titleLabel_)
        titleLabel_->setTextColor(color);
}

void KVTCustomAlertView::setMessageColor(const graphics::Color& color) {
    markAppearanceValueSet("messageColor");
    messageColor_ = color;
    if (messageLabel_)
        messageLabel_->setTextColor(color);
    if (messageView_)
        messageView_->setTextColor(color);
}

void KVTCustomAlertView::setAnnotationColor(const graphics::Color& color) {
    markAppearanceValueSet("annotationColor");
    annotationColor_ = color;
    if (annotationLabel_)
        annotationLabel_->setTextColor(color);
}

void KVTCustomAlertView::setTitleAlign(long align) {
    markAppearanceValueSet("titleAlign");
    titleAlign_ = align;
    setTextAlignments();
}

void KVTCustomAlertView::setMessageAlign(long align) {
    markAppearanceValueSet("messageAlign");
    messageAlign_ = align;
    setTextAlignments();
}

void KVTCustomAlertView::setAnnotationAlign(long align) {
    markAppearanceValueSet("annotationAlign");
    annotationAlign_ = align;
    setTextAlignments();
}

void KVTCustomAlertView::setLabelAlignMode(unsigned char mode) {
    markAppearanceValueSet("labelAlignMode");
    labelAlignMode_ = mode;
    // On leaving mode 1 this brings the stored alignments back, as they are written to the labels
    // before fitting.
    setTextAlignments();
}

void KVTCustomAlertView::setMessageMaximumHeight(float height) {
    markAppearanceValueSet("messageMaximumHeight");
    messageMaximumHeight_ = height;
    // The new maximum can switch the message between label and text view, so the layout has to
    // decide again.
    relayout();
}

void KVTCustomAlertView::setPadding(const graphics::EdgeInsets& padding) {
    markAppearanceValueSet("padding");
    // Four zeros do not remove the padding: the next read turns them into the default of 20.
    padding_ = padding;
    relayout();
}

void KVTCustomAlertView::setBackgroundImageName(const std::optional<std::string>& name) {
    markAppearanceValueSet("backgroundImageName");
    backgroundImageName_ = name;
    if (backgroundImageView_) {
        backgroundImageView_->setImage(
            alertBackgroundImage().resizableImage(backgroundImageResizableInsets()));
    }
    relayout();
}

void KVTCustomAlertView::setBackgroundImageResizableInsets(const graphics::EdgeInsets& insets) {
    markAppearanceValueSet("backgroundImageResizableInsets");
    backgroundImageResizableInsets_ = insets;
    relayout();
}

void KVTCustomAlertView::setAnimationType(unsigned long type) {
    markAppearanceValueSet("animationType");
    // Only stored; no part or layout depends on it here.
    animationType_ = type;
}
