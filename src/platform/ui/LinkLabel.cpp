/*
 * Finds the links in a label's text, draws them in their own style and opens them when tapped.
 * links() merges those of the attributed text, those added by the caller and, if enabled, detected
 * web addresses; displayedText() styles the text with them, and both measuring and hit testing use
 * that result so they agree. A touch that begins on a link is remembered in pressedLink_, and if
 * it ends on the same link tapAtPoint asks the delegate and opens the URL. Ranges are in UTF-16
 * units throughout.
 */
#include "platform/ui/LinkLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Regex.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

using Link = graphics::AttributedString::Link;

// Web addresses in running text: a scheme or "www." and everything up to a blank,
// without the punctuation that ends a sentence.
const foundation::Regex& webLinkPattern() {
    // Compiled once, on first use. The two excluded ranges hold CJK and full-width punctuation, so
    // an address in Chinese or Japanese text ends at the ideographic full stop.
    static const foundation::Regex pattern = *foundation::Regex::make(
        R"((?:https?://|www\.)[^\s<>"\u3000-\u303F\uFF01-\uFF0F]+)", {true, false, false});
    return pattern;
}

std::vector<Link> detectWebLinks(const std::string& text) {
    std::vector<Link> found;
    // Match ranges count UTF-16 units, so the last character is looked up here and not in the
    // UTF-8 bytes of `text`.
    const std::u16string units = foundation::utf16::fromUtf8(text);
    for (const auto& match : webLinkPattern().matches(text)) {
        foundation::Range r = match.range();
        // Strips one character per turn, so a match ending in ")." loses both.
        while (r.length > 0) {
            const char16_t last = units[r.end() - 1];
            if (last != u'.' && last != u',' && last != u';' && last != u':' && last != u'!' &&
                last != u'?' && last != u')' && last != u'\'')
                break;
            --r.length;
        }
        if (r.length == 0)
            continue;
        std::string url = foundation::utf16::substring(text, r);
        // An address without a scheme gets one so that it can be opened. The range still covers
        // just the text as written.
        if (url.rfind("www.", 0) == 0 || url.rfind("WWW.", 0) == 0)
            url = "http://" + url;
        found.push_back({{r.location, r.length}, url});
    }
    return found;
}

}  // namespace

LinkLabel::LinkLabel() {
    // Label's constructor has switched interaction off, and links need the touches.
    setUserInteractionEnabled(true);
}
LinkLabel::LinkLabel(const Rect& frame) : Label(frame) {
    setUserInteractionEnabled(true);
}

void LinkLabel::setText(const std::optional<std::string>& text) {
    // The added ranges were counted in the old text and would mark the wrong characters in the new
    // one.
    added_.clear();
    Label::setText(text);
}

void LinkLabel::setAttributedText(const std::optional<graphics::AttributedString>& text) {
    added_.clear();
    Label::setAttributedText(text);
}

void LinkLabel::addLinkToURL(const std::string& url, graphics::TextRange withRange) {
    const std::size_t n = displayedText().length();
    // A range starting past the end or covering nothing is ignored. This check also keeps the
    // subtraction below from wrapping around.
    if (withRange.location >= n || withRange.length == 0)
        return;
    // In a text of 10 units, a range at 8 with length 5 is cut to length 2.
    withRange.length = std::min(withRange.length, n - withRange.location);
    added_.push_back({withRange, url});
    setNeedsDisplay();
}

std::vector<Link> LinkLabel::links() const {
    graphics::AttributedString source;
    if (attributedText()) {
        source = *attributedText();
    } else {
        source = graphics::AttributedString(text().value_or(std::string()));
    }
    std::vector<Link> all = source.links();
    all.insert(all.end(), added_.begin(), added_.end());
    if (checkingTypes_ & TextCheckingTypeLink) {
        // A detected address never overrides a link the caller placed.
        for (const auto& found : detectWebLinks(source.string())) {
            const bool overlaps = std::any_of(all.begin(), all.end(), [&](const Link& l) {
                // Ranges are half-open: a link over 5 to 10 and an address starting at 10 touch
                // but don't overlap.
                return found.range.location < l.range.end() && l.range.location < found.range.end();
            });
            if (!overlaps)
                all.push_back(found);
        }
    }
    // Stable, so of two links with the same start, one from the attributed text stays ahead of one
    // the caller added. linkAtPoint returns the first that matches.
    std::stable_sort(all.begin(), all.end(), [](const Link& a, const Link& b) {
        return a.range.location < b.range.location;
    });
    return all;
}

graphics::AttributedString LinkLabel::displayedText() const {
    graphics::AttributedString shown;
    if (attributedText()) {
        shown = *attributedText();
    } else {
        // Only plain text takes the label's font and colour; an attributed text keeps its own.
        // Wrapping and alignment below come from the label for both.
        shown = graphics::AttributedString(text().value_or(std::string()), font(), textColor());
    }
    // Starts from the style already there, so its other settings survive.
    graphics::ParagraphStyle paragraph = shown.paragraphStyle();
    paragraph.lineBreakMode = lineBreakMode();
    paragraph.alignment = textAlignment();
    shown.setParagraphStyle(paragraph);
    auto self = const_cast<LinkLabel*>(this);
    auto d = delegate();
    // The delegate is asked for each link every time the text is built, which includes measuring
    // and hit testing. Its colour method must not call back into displayedText, sizeThatFits or
    // linkAtPoint, or the calls never end.
    for (const auto& link : links()) {
        std::optional<graphics::Color> color =
            d ? d->linkLabelColorForLink(*self, link.url) : std::nullopt;
        shown.setColor(color.value_or(linkColor_), link.range);
        shown.setUnderline(linkUnderline_, link.range);
        shown.setLink(link.url, link.range);
    }
    return shown;
}

std::optional<std::string> LinkLabel::linkAtPoint(Point point) const {
    const graphics::AttributedString shown = displayedText();
    if (shown.empty())
        return std::nullopt;
    const double width = bounds().width();
    const int lines = static_cast<int>(numberOfLines());
    // The text sits centred in the label's height, as it is drawn.
    const auto metrics =
        graphics::TextLayout::measure(shown, {width, graphics::TextLayout::unlimited}, lines);
    // With a height of 40 and text 20 high, top is 10, so a point at y 15 is looked up at 5 in the
    // text. Text taller than the label starts at 0.
    const double top = std::max(0.0, (bounds().height() - metrics.size.height) / 2);
    const auto index =
        graphics::TextLayout::indexAtPoint(shown, width, {point.x, point.y - top}, lines);
    if (!index)
        return std::nullopt;
    for (const auto& link : links()) {
        if (*index >= link.range.location && *index < link.range.end())
            return link.url;
    }
    return std::nullopt;
}

bool LinkLabel::tapAtPoint(Point point) {
    const auto url = linkAtPoint(point);
    if (!url)
        return false;
    auto d = delegate();
    // Without a delegate the link is opened. The result is true even when the delegate declines,
    // since the tap did hit a link.
    if (!d || d->linkLabelShouldFollowLink(*this, *url))
        Application::sharedApplication().openURL(*url);
    return true;
}

Size LinkLabel::sizeThatFits(Size size) {
    // A width of zero or less means no limit. Unlike in Label, a single line is also measured
    // within the given width.
    const double width = size.width > 0 ? size.width : graphics::TextLayout::unlimited;
    const auto metrics =
        graphics::TextLayout::measure(displayedText(), {width, graphics::TextLayout::unlimited},
                                      static_cast<int>(numberOfLines()));
    return {std::ceil(metrics.size.width), std::ceil(metrics.size.height)};
}

double LinkLabel::heightForText(const std::string& text, double fontSize,
                                LineBreakMode lineBreakMode, double width) {
    // A temporary label takes the same measuring path as a real one. The line count is set to 0
    // because the default is 1.
    LinkLabel label(Rect(0, 0, width, 0));
    label.setFont(graphics::Font::systemFont(fontSize));
    label.setLineBreakMode(lineBreakMode);
    label.setNumberOfLines(0);
    label.setText(text);
    return label.sizeThatFits({width, 0}).height;
}

void LinkLabel::touchesBegan(const TouchSet& touches, const Event* event) {
    // Clears a link left from an earlier touch that didn't end here.
    pressedLink_.reset();
    if (!touches.empty())
        pressedLink_ = linkAtPoint(touches.front()->locationInView(this));
    // A touch on a link is kept from the base class, and touchesEnded does the same for its end.
    if (!pressedLink_)
        Label::touchesBegan(touches, event);
}

void LinkLabel::touchesEnded(const TouchSet& touches, const Event* event) {
    if (pressedLink_ && !touches.empty()) {
        const Point at = touches.front()->locationInView(this);
        // Only a touch that ends on the link it began on opens it.
        if (linkAtPoint(at) == pressedLink_)
            tapAtPoint(at);
        pressedLink_.reset();
        return;
    }
    Label::touchesEnded(touches, event);
}

}  // namespace ui
