#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace graphics {
class Context;
}

namespace ui {

// An HTML page as a web view shows it: parsed with a real HTML5 parser (gumbo), reduced to
// a flow of text blocks (paragraphs, headings, list items, preformatted text) whose
// inline runs carry bold, italic and link attributes, and laid out from the top at a
// width. Scripts, styles and the head are not shown.
class WebDocument {
  public:
    struct Block {
        graphics::AttributedString text;
        double marginTop = 0;
        double marginBottom = 0;
        double indent = 0;
        Rect frame;  // after layout, in page coordinates
    };
    struct Link {
        std::string href;  // as written in the page
        std::optional<std::string> target;
        std::string text;
        std::size_t block = 0;
        graphics::TextRange range;  // in the block's text
    };

    WebDocument() = default;
    // An empty document, with the reason in `error`, when the parser cannot be loaded.
    static WebDocument parse(const std::string& html, std::string* error = nullptr);

    const std::string& title() const { return title_; }
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<Link>& links() const { return links_; }
    // The viewport meta tag asks for the device's width.
    bool fitsDeviceWidth() const { return deviceWidth_; }

    // Drops every link's target (links that would open a new window open in place).
    // Returns how many were removed.
    int removeLinkTargets(const std::string& target);

    // Lays the blocks out at `width`; returns the content height.
    double layout(double width);
    double contentHeight() const { return height_; }
    double layoutWidth() const { return width_; }
    // The top of the element with this id (or anchor name), after layout.
    std::optional<double> anchorOffset(const std::string& name) const;
    // The link under a point of the page, after layout.
    std::optional<std::size_t> linkAt(Point point) const;
    // The area of a link's first character (page coordinates), after layout.
    std::optional<Rect> linkRect(std::size_t index) const;

    void draw(graphics::Context& context) const;

  private:
    friend class WebDocumentBuilder;
    std::string title_;
    std::vector<Block> blocks_;
    std::vector<Link> links_;
    std::vector<std::pair<std::string, std::size_t>> anchors_;  // name → block
    bool deviceWidth_ = false;
    double width_ = 0;
    double height_ = 0;
};

}  // namespace ui
