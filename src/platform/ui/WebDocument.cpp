/*
 * Turns HTML into a vertical flow of styled text blocks and answers questions about the result:
 * where an anchor or a link is, which link lies under a point. parse() lets gumbo build a tree; a
 * builder walks it, gathers text and style spans up to a block boundary, and flush() makes a Block
 * of them. Links and anchors refer to blocks by index, and text ranges count UTF-16 units although
 * the text is held as UTF-8. Positions come from layout(), so hit testing, anchor lookup and
 * drawing need it to have run first.
 */
#include "platform/ui/WebDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/GumboLibrary.h"
#include "platform/ui/HTMLNestingLimiter.h"

namespace ui {
namespace {

constexpr double kBodyMargin = 8;
// Deeper nesting than this is flattened before parsing (see HTMLNestingLimiter); no page
// made to be read comes near it.
constexpr std::size_t kMaximumNesting = 256;
constexpr int kMaximumParseErrors = 16;
constexpr std::size_t kMaximumLinksPerBlock = 200;
constexpr double kBaseFontSize = 16;
// Added once for each enclosing list, blockquote or dd, so a list within a list starts 48 in;
// layout() caps the sum.
constexpr double kListIndent = 24;

// The white space that HTML collapses. A non-breaking space is two other bytes in UTF-8, so it
// passes through untouched.
bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

std::string lower(std::string s) {
    // tolower() is undefined for negative values, which bytes above 127 are where char is signed;
    // hence the cast.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The usual browser multiples of the 16-point base: 2 x 16 = 32 for h1, 1.17 x 16 = 18.72 for h3.
// Zero means the tag is no heading, which enter() tests for.
double headingSize(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_H1:
            return 32;
        case GUMBO_TAG_H2:
            return 24;
        case GUMBO_TAG_H3:
            return 18.72;
        case GUMBO_TAG_H4:
            return 16;
        case GUMBO_TAG_H5:
            return 13.28;
        case GUMBO_TAG_H6:
            return 10.72;
        default:
            return 0;
    }
}

// A tag listed here ends the text gathered so far and starts a new block; any other tag flows on
// inline. td and th are absent, so the cells of a row share the block of their tr, and enter() and
// leave() part them with spaces.
bool isBlock(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_P:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_CAPTION:
            return true;
        default:
            return false;
    }
}

// Only reached while a page is parsed, so with gumbo loaded.
const char* attribute(const GumboElement& element, const char* name) {
    // The value belongs to the parse tree and goes away with destroy_output(), so callers copy
    // what they keep.
    const GumboAttribute* a = GumboLibrary::get()->get_attribute(&element.attributes, name);
    return a ? a->value : nullptr;
}

// The "font-size" of an element's style attribute ("font-size:14px;color:#333"), in points:
// px and pt as they are (a point is a CSS pixel here), em and % of `inherited`. Other units,
// keywords and values outside 1 to 200 are left alone, as a page's text stays readable.
std::optional<double> inlineFontSize(std::string_view css, double inherited) {
    auto trim = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return std::string_view();
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    };
    // The last usable declaration wins: "font-size:12px;font-size:big" still gives 12, because the
    // second one is skipped.
    std::optional<double> found;
    while (!css.empty()) {
        const auto end = css.find(';');
        std::string_view declaration = css.substr(0, end);
        // The rest is cut off before any `continue` below; otherwise a skipped declaration would
        // be read again without end.
        css = end == std::string_view::npos ? std::string_view() : css.substr(end + 1);
        const auto colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name(trim(declaration.substr(0, colon)));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name != "font-size")
            continue;
        // from_chars() does not skip leading blanks, so the value has to be trimmed first.
        std::string value(trim(declaration.substr(colon + 1)));
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        double number = 0;
        const char* first = value.data();
        const char* last = value.data() + value.size();
        auto [rest, error] = std::from_chars(first, last, number);
        // Written as a negation so that NaN, which from_chars() can read from "nan", is rejected
        // too. "inf" gets past this test and fails the range check below.
        if (error != std::errc() || !(number > 0))
            continue;
        // Whatever follows the number has to be a unit to the letter. With `inherited` at 16,
        // "1.5em" and "150%" both give 24. An unknown unit leaves the size at 0, which the range
        // check turns away.
        const std::string_view unit(rest, static_cast<std::size_t>(last - rest));
        double size = 0;
        if (unit == "px" || unit == "pt" || unit.empty())
            size = number;
        else if (unit == "em")
            size = number * inherited;
        else if (unit == "%")
            size = number * inherited / 100;
        if (size >= 1 && size <= 200)
            found = size;
    }
    return found;
}

}  // namespace

// Walks the parse tree and collects blocks of styled text.
class WebDocumentBuilder {
  public:
    explicit WebDocumentBuilder(WebDocument& document) : doc_(document) {}

    // Walks the tree without recursion: the depth of a page is not limited by the stack.
    void walk(const GumboNode* root) {
        // Stands in for the call stack. enter() pushes a frame for a document or an element, and
        // leave() undoes its effects once nextChild has passed the last child, so nodes are met in
        // the order a recursive walk would give.
        std::vector<Frame> open;
        enter(root, open);
        while (!open.empty()) {
            Frame& frame = open.back();
            const GumboVector& children = childrenOf(frame.node);
            if (frame.nextChild < children.length) {
                // May add a frame: `frame` is not used after this.
                enter(static_cast<const GumboNode*>(children.data[frame.nextChild++]), open);
                continue;
            }
            leave(frame);
            open.pop_back();
        }
    }

    // Call once, after walk(). It stores the text still pending, then gives the margin left over
    // to the bottom of the last block, as no later block can take it at its top. A page that ends
    // in a paragraph gets 16 there.
    void finish() {
        flush();
        if (!doc_.blocks_.empty())
            doc_.blocks_.back().marginBottom =
                std::max(doc_.blocks_.back().marginBottom, pendingTop_);
        // Links left without text (images, empty anchors) cannot be tapped or drawn.
        std::vector<WebDocument::Link> kept;
        for (auto& l : doc_.links_) {
            if (l.range.length > 0)
                kept.push_back(l);
        }
        // Dropping waits until now because spans and frames refer to links by index up to the last
        // flush(). The order is kept, since linkAt() searches links sorted by block.
        doc_.links_ = std::move(kept);
    }

  private:
    // The style in force where the walk stands. Nested elements inherit it, as enter() changes it
    // in place and leave() puts back the copy kept in the frame.
    struct Style {
        bool bold = false;
        bool italic = false;
        double size = kBaseFontSize;
        double indent = 0;
        bool pre = false;
        // An index into the document's links and not a pointer, because that vector grows during
        // the walk.
        std::optional<std::size_t> link;
    };
    // A run of the pending block's text with the style it was added in. The range counts UTF-16
    // units from the start of the block.
    struct Span {
        graphics::TextRange range;
        bool bold, italic;
        double size;
        std::optional<std::size_t> link;
    };
    // An element (or the document) whose children are being walked, with what has to be
    // undone once they are.
    struct Frame {
        const GumboNode* node = nullptr;
        unsigned nextChild = 0;
        Style saved{};
        bool block = false;
        // Wanted above and below the element: enter() and leave() each offer it to pendingTop_.
        double margin = 0;
        std::optional<std::size_t> link{};
    };

    // Reads a union, so the node has to be a document or an element; enter() pushes frames for no
    // other type.
    static const GumboVector& childrenOf(const GumboNode* node) {
        return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                 : node->v.element.children;
    }

    // What a node does before its children; adds a frame when there are children to walk.
    void enter(const GumboNode* node, std::vector<Frame>& open) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            addText(node->v.text.text);
            return;
        }
        if (node->type == GUMBO_NODE_DOCUMENT) {
            open.push_back(Frame{node});
            return;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            return;
        const GumboElement& element = node->v.element;
        GumboTag tag = element.tag;
        switch (tag) {
            case GUMBO_TAG_HEAD:
                headChildren(element);
                return;
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_TITLE:
            case GUMBO_TAG_META:
            case GUMBO_TAG_LINK:
                // A title or meta met outside the head counts too. The first title with any text
                // wins.
                if (tag == GUMBO_TAG_TITLE && doc_.title_.empty())
                    doc_.title_ = collectText(node);
                if (tag == GUMBO_TAG_META)
                    meta(element);
                return;
            case GUMBO_TAG_BR:
                // Goes past addText(), which would collapse the line break into a space.
                appendRaw("\n");
                return;
            default:
                break;
        }
        if (const char* id = attribute(element, "id"))
            doc_.anchors_.emplace_back(id, doc_.blocks_.size());
        if (tag == GUMBO_TAG_A) {
            if (const char* name = attribute(element, "name"))
                doc_.anchors_.emplace_back(name, doc_.blocks_.size());
        }

        Frame frame{node};
        frame.saved = style_;
        frame.block = isBlock(tag);
        if (frame.block) {
            // Comes before the style changes below: flush() reads style_.pre to decide whether
            // trailing spaces are trimmed, and the pending text belongs to the outer style.
            flush();
            if (double size = headingSize(tag); size > 0) {
                style_.size = size;
                style_.bold = true;
                // For h1 this is round(32 x 0.67) = 21. It follows from the tag alone; a size in
                // the style attribute, read further down, does not change it.
                frame.margin = std::round(size * 0.67);
            } else if (tag == GUMBO_TAG_P || tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL ||
                       tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_BLOCKQUOTE || tag == GUMBO_TAG_DL) {
                frame.margin = kBaseFontSize;
            }
            if (tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_BLOCKQUOTE ||
                tag == GUMBO_TAG_DD) {
                style_.indent += kListIndent;
            }
            if (tag == GUMBO_TAG_PRE)
                style_.pre = true;
            // Margins that meet collapse into the larger one instead of adding up: a paragraph
            // (16) after an h1 (21) starts 21 below it, not 37.
            pendingTop_ = std::max(pendingTop_, frame.margin);
            if (tag == GUMBO_TAG_LI) {
                // The bullet waits for the item's first text, so an item whose text sits in a
                // nested paragraph gets it in that paragraph's block.
                pendingBullet_ = true;
            }
        } else if (tag == GUMBO_TAG_B || tag == GUMBO_TAG_STRONG || tag == GUMBO_TAG_TH) {
            style_.bold = true;
        } else if (tag == GUMBO_TAG_I || tag == GUMBO_TAG_EM || tag == GUMBO_TAG_CITE) {
            style_.italic = true;
        } else if (tag == GUMBO_TAG_SMALL) {
            // From 16 this gives 13, and small within small gives 11.
            style_.size = std::round(style_.size * 0.83);
        }
        // Read after the tag's own size is set, so that the attribute overrides it.
        if (const char* css = attribute(element, "style")) {
            if (auto size = inlineFontSize(css, style_.size))
                style_.size = *size;
        }
        // Together with the space leave() adds, cells A and B read "A B": addText() drops a space
        // at the start of a block and the second of two in a row.
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
            addText(" ");

        if (tag == GUMBO_TAG_A && attribute(element, "href")) {
            // A paragraph of more links than any page is read with goes on in a new block:
            // the text library draws each link's colour and underline at a cost that grows
            // with the number of links before it in the same block.
            if (doc_.links_.size() - firstLinkOfBlock_ >= kMaximumLinksPerBlock)
                flush();
            WebDocument::Link l;
            l.href = attribute(element, "href");
            if (const char* target = attribute(element, "target"))
                l.target = target;
            // The index the pending block will get when it is stored. closeLink() and flush()
            // compare it with blocks_.size() to tell whether the link lies in the pending text.
            l.block = doc_.blocks_.size();
            // The link starts where the next text goes. Its length stays 0 until closeLink(), and
            // finish() drops links that are still at 0.
            l.range.location = textUnits_;
            doc_.links_.push_back(l);
            frame.link = doc_.links_.size() - 1;
            style_.link = frame.link;
        }
        open.push_back(std::move(frame));
    }

    // What an element does after its children.
    void leave(const Frame& frame) {
        if (frame.node->type != GUMBO_NODE_ELEMENT)
            return;
        const GumboTag tag = frame.node->v.element.tag;
        // Closed before the style is restored or a block is stored, as the link's end is read from
        // the current length of the pending text.
        if (frame.link)
            closeLink(*frame.link);
        if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
            addText(" ");
        style_ = frame.saved;
        if (frame.block) {
            flush();
            // Has to follow flush(), which spends pendingTop_ on the block it stores; this margin
            // belongs above the block after that.
            pendingTop_ = std::max(pendingTop_, frame.margin);
        }
    }

    // Looks at the direct children without pushing frames, so no text of the head reaches a block.
    void headChildren(const GumboElement& head) {
        for (unsigned i = 0; i < head.children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(head.children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT)
                continue;
            if (child->v.element.tag == GUMBO_TAG_TITLE && doc_.title_.empty())
                doc_.title_ = collectText(child);
            if (child->v.element.tag == GUMBO_TAG_META)
                meta(child->v.element);
        }
    }

    void meta(const GumboElement& element) {
        const char* name = attribute(element, "name");
        const char* content = attribute(element, "content");
        // The null checks come first because lower() builds a std::string from the pointer. The
        // content is searched for a substring, so "Width=Device-Width, initial-scale=1" counts.
        if (name && content && lower(name) == "viewport" &&
            lower(content).find("width=device-width") != std::string::npos) {
            doc_.deviceWidth_ = true;
        }
    }

    static std::string collectText(const GumboNode* node) {
        std::string out;
        // Takes the direct text children only; `node` has to be an element.
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                out += child->v.text.text;
        }
        // Collapsed and trimmed, as the page's title reads.
        std::string collapsed;
        for (char c : out) {
            if (isSpace(c)) {
                // Leading spaces and repeats are left out here and the trailing one is removed
                // after the loop: " My \n page " becomes "My page".
                if (!collapsed.empty() && collapsed.back() != ' ')
                    collapsed += ' ';
            } else {
                collapsed += c;
            }
        }
        while (!collapsed.empty() && collapsed.back() == ' ')
            collapsed.pop_back();
        return collapsed;
    }

    // Adds text from the page with its white space collapsed, also across calls; inside pre it
    // goes in as it is, line breaks included.
    void addText(const std::string& raw) {
        std::string text;
        if (style_.pre) {
            text = raw;
        } else {
            for (char c : raw) {
                if (isSpace(c)) {
                    bool atStart = text_.empty() && text.empty();
                    // While this call has added nothing yet, the end of text_ decides. A space
                    // that ends one element and a space that starts the next thus give one space,
                    // and a space after a line break is dropped.
                    bool afterSpace =
                        !text.empty()
                            ? text.back() == ' ' || text.back() == '\n'
                            : (!text_.empty() && (text_.back() == ' ' || text_.back() == '\n'));
                    if (!atStart && !afterSpace)
                        text += ' ';
                } else {
                    text += c;
                }
            }
        }
        appendRaw(text);
    }

    void appendRaw(const std::string& text) {
        // White space that collapsed to nothing must not use up the bullet or leave an empty span.
        if (text.empty())
            return;
        if (pendingBullet_ && text_.empty()) {
            pendingBullet_ = false;
            appendStyled("\u2022 ");
        }
        appendStyled(text);
    }

    // Keeps text_, textUnits_ and spans_ in step; text added any other way would shift the later
    // ranges.
    void appendStyled(const std::string& text) {
        const std::size_t start = textUnits_;
        // Bytes and units differ: an accented e takes two bytes but one unit, most emoji four
        // bytes and two units.
        const std::size_t length = graphics::AttributedString::utf16Length(text);
        text_ += text;
        textUnits_ += length;
        spans_.push_back({{start, length}, style_.bold, style_.italic, style_.size, style_.link});
        // Noted here and not in flush(), because leave() has already restored the outer style when
        // it stores the block.
        blockIndent_ = style_.indent;
    }

    void closeLink(std::size_t index) {
        auto& l = doc_.links_[index];
        if (l.block != doc_.blocks_.size()) {
            l.range.length = 0;  // spans a block break: dropped
            return;
        }
        // A link opened at unit 5 in text that is now 9 units long gets length 4.
        l.range.length = textUnits_ > l.range.location ? textUnits_ - l.range.location : 0;
    }

    // Turns the pending text into a block, fills in its links and resets the pending state. It
    // runs at the start and end of each block element, so it often finds nothing to store.
    void flush() {
        // Trailing spaces are not shown.
        while (!text_.empty() && text_.back() == ' ' && !style_.pre) {
            // A space is one byte and one UTF-16 unit, so both lengths drop by one. Spans and
            // links may now reach past the end; they are clipped below.
            text_.pop_back();
            --textUnits_;
        }
        // Blank text makes no block. pendingTop_ is left alone, so the margin passes on to the
        // next block that has text.
        if (text_.empty() || text_ == "\n") {
            text_.clear();
            textUnits_ = 0;
            spans_.clear();
            return;
        }
        graphics::Font base = graphics::Font::systemFont(kBaseFontSize);
        WebDocument::Block block;
        block.text = graphics::AttributedString(text_, base, graphics::Color::black());
        std::size_t total = block.text.length();
        const graphics::Color linkColor = graphics::Color::rgb255(0, 0, 238);
        for (const auto& s : spans_) {
            // A span can lie wholly in the trimmed spaces; the unsigned subtraction below needs a
            // start within the text.
            if (s.range.location >= total)
                continue;
            graphics::TextRange r{s.range.location,
                                  std::min(s.range.length, total - s.range.location)};
            if (s.bold || s.italic || s.size != kBaseFontSize) {
                // Bold wins where a span is both bold and italic.
                graphics::Font f = s.bold ? graphics::Font::boldSystemFont(s.size)
                                          : (s.italic ? graphics::Font::italicSystemFont(s.size)
                                                      : graphics::Font::systemFont(s.size));
                block.text.setFont(f, r);
            }
            if (s.link) {
                block.text.setColor(linkColor, r);
                block.text.setUnderline(graphics::UnderlineStyle::Single, r);
                block.text.setLink(doc_.links_[*s.link].href, r);
            }
        }
        // Only the links opened since the last block can lie in this one.
        std::vector<std::size_t> offsets;
        for (std::size_t i = firstLinkOfBlock_; i < doc_.links_.size(); ++i) {
            auto& l = doc_.links_[i];
            if (l.block == doc_.blocks_.size() && l.range.location < total && l.range.length > 0) {
                // Built at most once per block, and not at all for a block without links, as it
                // covers the whole text.
                if (offsets.empty())
                    offsets = graphics::AttributedString::byteOffsets(text_);
                l.range.length = std::min(l.range.length, total - l.range.location);
                // The range counts UTF-16 units while substr() wants bytes, so both ends go
                // through the table. The clipping above keeps the end index at or below `total`.
                const std::size_t begin = offsets[l.range.location];
                l.text = text_.substr(begin, offsets[l.range.end()] - begin);
            }
        }
        block.marginTop = pendingTop_;
        block.indent = blockIndent_;
        // The gap between two blocks is held in the top margin of the lower one. A bottom margin
        // counts for the last block, where finish() sets it.
        if (!doc_.blocks_.empty())
            doc_.blocks_.back().marginBottom = 0;
        doc_.blocks_.push_back(std::move(block));
        firstLinkOfBlock_ = doc_.links_.size();
        pendingTop_ = 0;
        text_.clear();
        textUnits_ = 0;
        spans_.clear();
    }

    WebDocument& doc_;
    Style style_;
    std::string text_;
    std::size_t textUnits_ = 0;  // UTF-16 length of text_
    // Index of the first link opened since the last stored block. flush() starts its search there,
    // and enter() counts from it for the limit per block.
    std::size_t firstLinkOfBlock_ = 0;
    std::vector<Span> spans_;
    // The largest margin asked for since the last stored block; it becomes the next block's
    // marginTop.
    double pendingTop_ = 0;
    double blockIndent_ = 0;
    bool pendingBullet_ = false;
};

WebDocument WebDocument::parse(const std::string& html, std::string* error) {
    WebDocument document;
    std::string missing;
    const GumboLibrary* gumbo = GumboLibrary::get(&missing);
    if (!gumbo) {
        if (error)
            *error = missing;
        return document;
    }
    // The parser records each error with a copy of its stack of open elements; nobody
    // reads them, and a deep page would make them cost memory quadratic in its size.
    GumboOptions options = *gumbo->defaultOptions;
    options.max_errors = kMaximumParseErrors;
    // Gumbo's tree keeps pointers into the text it parsed, so `limited` has to live until
    // destroy_output().
    const std::string limited = HTMLNestingLimiter::limited(html, kMaximumNesting);
    GumboOutput* output = gumbo->parse_with_options(&options, limited.data(), limited.size());
    WebDocumentBuilder builder(document);
    builder.walk(output->document);
    builder.finish();
    // The defaults name the same allocator as the copy used for parsing, which differs in
    // max_errors alone. The document holds its own strings by now, so nothing in it points into
    // the tree.
    gumbo->destroy_output(gumbo->defaultOptions, output);
    return document;
}

int WebDocument::removeLinkTargets(const std::string& target) {
    int removed = 0;
    for (auto& l : links_) {
        // Compared to the letter; links with another target keep it and are not counted.
        if (l.target && *l.target == target) {
            l.target.reset();
            ++removed;
        }
    }
    return removed;
}

double WebDocument::layout(double width) {
    width_ = width;
    double y = kBodyMargin;
    double previousBottom = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        Block& b = blocks_[i];
        // `y` is the bottom of the block above, so the two margins that meet here count once, as
        // the larger.
        y += i == 0 ? b.marginTop : std::max(previousBottom, b.marginTop);
        // Lists nested deeply indent no further than half the page, so that their text
        // is never squeezed into a column a character wide (a line per character).
        const double body = std::max(1.0, width - 2 * kBodyMargin);
        // At width 320 the body is 304: one list level gives x = 32 and a width of 280, while ten
        // levels would ask for 240 and get 152.
        const double indent = std::min(b.indent, body / 2);
        const double w = body - indent;
        auto metrics = graphics::TextLayout::measure(
            b.text, graphics::Size{w, graphics::TextLayout::unlimited});
        b.frame = Rect(kBodyMargin + indent, y, w, std::ceil(metrics.size.height));
        y += b.frame.height();
        previousBottom = b.marginBottom;
    }
    // A page without blocks comes to 8 + 0 + 8 = 16.
    height_ = std::ceil(y + previousBottom + kBodyMargin);
    return height_;
}

std::optional<double> WebDocument::anchorOffset(const std::string& name) const {
    for (const auto& [anchor, block] : anchors_) {
        // Where a name occurs more than once, the first in page order wins.
        if (anchor != name)
            continue;
        // An anchor met after the last text has an index one past the last block; the bottom of
        // the page is returned for it.
        if (block < blocks_.size())
            return blocks_[block].frame.y();
        return height_;
    }
    return std::nullopt;
}

std::optional<std::size_t> WebDocument::linkAt(Point point) const {
    // Blocks run down the page: the one under the point is found by halving.
    auto below = std::upper_bound(blocks_.begin(), blocks_.end(), point.y,
                                  [](double y, const Block& b) { return y < b.frame.y(); });
    // `below` is the first block that starts under the point, so the candidate is the one before
    // it. With blocks at 8, 40 and 80, a point at 50 gives block 1; a point above the first block
    // gives none.
    if (below == blocks_.begin())
        return std::nullopt;
    const std::size_t b = static_cast<std::size_t>(below - blocks_.begin()) - 1;
    const Rect& f = blocks_[b].frame;
    // The block before may end above the point: a point in the margin between two blocks hits
    // nothing.
    if (point.y >= f.y() + f.height() || point.x < f.x() || point.x >= f.x() + f.width())
        return std::nullopt;
    auto index = graphics::TextLayout::indexAtPoint(
        blocks_[b].text, f.width(), graphics::Point{point.x - f.x(), point.y - f.y()});
    if (!index)
        return std::nullopt;
    // Links are in page order, so those of the block are found by halving too.
    auto first = std::lower_bound(links_.begin(), links_.end(), b,
                                  [](const Link& l, std::size_t block) { return l.block < block; });
    for (auto it = first; it != links_.end() && it->block == b; ++it) {
        // The end is exclusive. The index returned is the one links() and linkRect() use.
        if (*index >= it->range.location && *index < it->range.end())
            return static_cast<std::size_t>(it - links_.begin());
    }
    return std::nullopt;
}

std::optional<Rect> WebDocument::linkRect(std::size_t index) const {
    if (index >= links_.size() || links_[index].block >= blocks_.size())
        return std::nullopt;
    const Link& link = links_[index];
    const Block& block = blocks_[link.block];
    // The box of the link's first character.
    auto box =
        graphics::TextLayout::characterRect(block.text, block.frame.width(), link.range.location);
    if (!box)
        return std::nullopt;
    // The box is relative to the block's text, so the frame's origin is added. It was measured at
    // the frame's width, as in layout(), so the lines break in the same places.
    return Rect(block.frame.x() + box->x(), block.frame.y() + box->y(), box->width(),
                box->height());
}

// Draws in page coordinates with the frames of the last layout(); zoom and position are up to the
// caller's context.
void WebDocument::draw(graphics::Context& context) const {
    for (const auto& b : blocks_) {
        graphics::TextLayout::draw(
            context, b.text,
            graphics::Rect(b.frame.x(), b.frame.y(), b.frame.width(), b.frame.height()));
    }
}

}  // namespace ui
