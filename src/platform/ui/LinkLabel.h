#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"

namespace ui {

class LinkLabel;

class LinkLabelDelegate {
  public:
    virtual ~LinkLabelDelegate() = default;
    // The colour of one link; nullopt keeps the label's link colour.
    virtual std::optional<graphics::Color> linkLabelColorForLink(LinkLabel& label,
                                                                 const std::string& url) {
        return std::nullopt;
    }
    // Asked when a link is tapped: yes lets the label open it outside the application,
    // no leaves it to the delegate.
    virtual bool linkLabelShouldFollowLink(LinkLabel& label, const std::string& url) {
        return true;
    }
};

// A label whose text carries tappable links: ranges given a URL by the caller, link
// attributes already in the attributed text, and, when asked, the web addresses found
// in the text. Links are drawn in the link colour and underline.
class LinkLabel : public Label {
  public:
    // Kinds of automatic detection, with the platform's numbering.
    enum TextCheckingType : unsigned { TextCheckingTypeLink = 32 };

    LinkLabel();
    explicit LinkLabel(const Rect& frame);

    std::shared_ptr<LinkLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LinkLabelDelegate>& delegate) { delegate_ = delegate; }

    unsigned enabledTextCheckingTypes() const { return checkingTypes_; }
    void setEnabledTextCheckingTypes(unsigned types) {
        checkingTypes_ = types;
        setNeedsDisplay();
    }

    const graphics::Color& linkColor() const { return linkColor_; }
    void setLinkColor(const graphics::Color& color) {
        linkColor_ = color;
        setNeedsDisplay();
    }
    graphics::UnderlineStyle linkUnderlineStyle() const { return linkUnderline_; }
    void setLinkUnderlineStyle(graphics::UnderlineStyle style) {
        linkUnderline_ = style;
        setNeedsDisplay();
    }

    // A link over a range (UTF-16 units) of the current text, to any address. Setting a new
    // text removes the links added this way.
    void addLinkToURL(const std::string& url, graphics::TextRange withRange);
    void setText(const std::optional<std::string>& text);
    void setAttributedText(const std::optional<graphics::AttributedString>& text);

    // Every link in text order: added, from the attributed text, and detected.
    std::vector<graphics::AttributedString::Link> links() const;
    // The text as drawn: the label's font, colour and wrapping, links coloured and underlined.
    graphics::AttributedString displayedText() const;

    // The link under a point of the label, if any.
    std::optional<std::string> linkAtPoint(Point point) const;
    // A tap at a point: a link there goes to the delegate, and is opened outside when the
    // delegate lets it. True when the tap was on a link.
    bool tapAtPoint(Point point);

    Size sizeThatFits(Size size) override;
    // The height a text takes in a link label with the system font of `fontSize`.
    static double heightForText(const std::string& text, double fontSize,
                                LineBreakMode lineBreakMode, double width);

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

  private:
    std::weak_ptr<LinkLabelDelegate> delegate_;
    unsigned checkingTypes_ = 0;
    graphics::Color linkColor_ = graphics::Color::blue();
    graphics::UnderlineStyle linkUnderline_ = graphics::UnderlineStyle::Single;
    std::vector<graphics::AttributedString::Link> added_;
    std::optional<std::string> pressedLink_;
};

}  // namespace ui
