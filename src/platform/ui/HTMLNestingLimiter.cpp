#include "platform/ui/HTMLNestingLimiter.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {
namespace {

using Names = std::initializer_list<std::string_view>;

bool isHTMLSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool oneOf(std::string_view name, Names names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view name) {
    return oneOf(
        name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
               "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool isTextOnly(std::string_view name) {
    return oneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                        "noframes", "noscript"});
}

// Elements the parser keeps in its list of active formatting elements and may reopen in
// later blocks: they count until their own end tag.
bool isFormatting(std::string_view name) {
    return oneOf(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                        "strong", "tt", "u"});
}

// Elements that open a block and so close an open paragraph first.
bool closesParagraph(std::string_view name) {
    return oneOf(
        name, {"address", "article", "aside",    "blockquote", "center", "details", "dialog", "dir",
               "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "form",   "h1",
               "h2",      "h3",      "h4",       "h5",         "h6",     "header",  "hgroup", "hr",
               "li",      "dd",      "dt",       "listing",    "main",   "menu",    "nav",    "ol",
               "p",       "pre",     "section",  "summary",    "table",  "ul"});
}

bool isTablePart(std::string_view name) {
    return oneOf(name,
                 {"table", "caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"});
}

// What an open element is to the searches through the open elements, as bits: worked out
// once when it opens, so that each step of a search is a test of bits.
enum Role : std::uint32_t {
    kParagraph = 1u << 0,
    kListItem = 1u << 1,    // li
    kDefinition = 1u << 2,  // dt, dd
    kCell = 1u << 3,        // td, th
    kRow = 1u << 4,         // tr
    kRowGroup = 1u << 5,    // tbody, thead, tfoot
    kTable = 1u << 6,
    kRootOrTemplate = 1u << 7,
    kScope = 1u << 8,  // where the parser's searches stop ("in scope")
    kButton = 1u << 9,
    kList = 1u << 10,  // ul, ol, menu
    kDefinitionList = 1u << 11,
    kHeading = 1u << 12,
    kOption = 1u << 13,
    kOptionGroup = 1u << 14,
};

std::uint32_t rolesOf(std::string_view name) {
    std::uint32_t roles = 0;
    auto add = [&](Role role, Names names) {
        if (oneOf(name, names))
            roles |= role;
    };
    add(kParagraph, {"p"});
    add(kListItem, {"li"});
    add(kDefinition, {"dt", "dd"});
    add(kCell, {"td", "th"});
    add(kRow, {"tr"});
    add(kRowGroup, {"tbody", "thead", "tfoot"});
    add(kTable, {"table"});
    add(kRootOrTemplate, {"html", "template"});
    add(kScope,
        {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
    add(kButton, {"button"});
    add(kList, {"ul", "ol", "menu"});
    add(kDefinitionList, {"dl"});
    add(kHeading, {"h1", "h2", "h3", "h4", "h5", "h6"});
    add(kOption, {"option"});
    add(kOptionGroup, {"optgroup"});
    return roles;
}

class Walker {
  public:
    Walker(std::string_view html, std::size_t maximumDepth)
        : html_(html), maximumDepth_(maximumDepth) {}

    std::string run() {
        std::size_t i = 0;
        while (i < html_.size()) {
            const std::size_t open = html_.find('<', i);
            if (open == std::string_view::npos || open + 1 >= html_.size())
                break;
            i = tag(open);
        }
        if (dropped_.empty())
            return std::string(html_);
        std::string out;
        out.reserve(html_.size());
        std::size_t copied = 0;
        for (const auto& [begin, end] : dropped_) {
            out.append(html_, copied, begin - copied);
            copied = end;
        }
        out.append(html_, copied);
        return out;
    }

  private:
    // Handles what starts with the "<" at `open`; returns where to go on.
    std::size_t tag(std::size_t open) {
        const char next = html_[open + 1];
        if (html_.substr(open, 4) == "<!--")
            return comment(open);
        if (next == '!' || next == '?')
            return after(html_.find('>', open));
        if (next == '/') {
            if (open + 2 < html_.size() && isLetter(html_[open + 2]))
                return endTag(open);
            return after(html_.find('>', open));
        }
        if (isLetter(next))
            return startTag(open);
        return open + 1;  // a "<" in text
    }

    std::size_t after(std::size_t position) const {
        return position == std::string_view::npos ? html_.size() : position + 1;
    }

    std::size_t comment(std::size_t open) {
        std::size_t body = open + 4;
        if (html_.substr(body, 1) == ">")
            return body + 1;
        if (html_.substr(body, 2) == "->")
            return body + 2;
        const std::size_t close = html_.find("-->", body);
        return close == std::string_view::npos ? html_.size() : close + 3;
    }

    struct Name {
        std::string text;  // lower case
        std::size_t end;
    };
    // The name at `from` and where it ends.
    Name name(std::size_t from) const {
        Name found{{}, from};
        while (found.end < html_.size() && !isHTMLSpace(html_[found.end]) &&
               html_[found.end] != '/' && html_[found.end] != '>')
            found.text += lowerLetter(html_[found.end++]);
        return found;
    }

    // The end of a tag whose attributes start at `from`: just past its ">", or npos when
    // the page ends inside the tag (the parser drops such a tag).
    std::size_t tagEnd(std::size_t from) const {
        std::size_t i = from;
        const std::size_t size = html_.size();
        for (;;) {
            while (i < size && (isHTMLSpace(html_[i]) || html_[i] == '/'))
                ++i;
            if (i >= size)
                return std::string_view::npos;
            if (html_[i] == '>')
                return i + 1;
            // An attribute name (its first character may be anything else), then
            // perhaps "=" and a value.
            ++i;
            while (i < size && !isHTMLSpace(html_[i]) && html_[i] != '/' && html_[i] != '>' &&
                   html_[i] != '=')
                ++i;
            while (i < size && isHTMLSpace(html_[i]))
                ++i;
            if (i >= size || html_[i] != '=')
                continue;
            ++i;
            while (i < size && isHTMLSpace(html_[i]))
                ++i;
            if (i < size && (html_[i] == '"' || html_[i] == '\'')) {
                const std::size_t close = html_.find(html_[i], i + 1);
                if (close == std::string_view::npos)
                    return std::string_view::npos;
                i = close + 1;
            } else {
                while (i < size && !isHTMLSpace(html_[i]) && html_[i] != '>')
                    ++i;
            }
        }
    }

    std::size_t startTag(std::size_t open) {
        Name named = name(open + 1);
        std::string tagName = std::move(named.text);
        const std::size_t end = tagEnd(named.end);
        if (end == std::string_view::npos)
            return html_.size();
        if (tagName == "plaintext")
            return html_.size();  // the rest of the page is text
        if (isTextOnly(tagName))
            return textEnd(tagName, end);
        if (isVoid(tagName) || oneOf(tagName, {"html", "head", "body"}))
            return end;
        const std::uint32_t roles = rolesOf(tagName);
        closeImplied(tagName, roles);
        if (depth() >= maximumDepth_) {
            dropped_.emplace_back(open, end);
            ++droppedOpen_[tagName];
            return end;
        }
        if (isFormatting(tagName)) {
            ++formatting_[tagName];
            ++formattingTotal_;
        } else {
            stack_.push_back(Open{std::move(tagName), roles});
        }
        return end;
    }

    // Past the end tag of a text-only element whose content starts at `from`.
    std::size_t textEnd(const std::string& tagName, std::size_t from) const {
        for (std::size_t i = html_.find("</", from); i != std::string_view::npos;
             i = html_.find("</", i + 2)) {
            const std::size_t nameEnd = i + 2 + tagName.size();
            if (nameEnd > html_.size())
                break;
            bool same = true;
            for (std::size_t k = 0; k < tagName.size() && same; ++k)
                same = lowerLetter(html_[i + 2 + k]) == tagName[k];
            if (same && (nameEnd == html_.size() || isHTMLSpace(html_[nameEnd]) ||
                         html_[nameEnd] == '/' || html_[nameEnd] == '>')) {
                return after(html_.find('>', nameEnd));
            }
        }
        return html_.size();
    }

    std::size_t endTag(std::size_t open) {
        Name named = name(open + 2);
        const std::string tagName = std::move(named.text);
        const std::size_t end = tagEnd(named.end);
        if (end == std::string_view::npos)
            return html_.size();
        if (auto it = droppedOpen_.find(tagName); it != droppedOpen_.end() && it->second > 0) {
            // Closes a start tag that was left out.
            --it->second;
            dropped_.emplace_back(open, end);
            return end;
        }
        if (isFormatting(tagName)) {
            closeFormatting(tagName);
        } else if (isTablePart(tagName)) {
            // Table end tags look through cells, up to the table.
            closeNearestThat([&](const Open& open) { return open.name == tagName; },
                             kRootOrTemplate | (tagName == "table" ? 0u : std::uint32_t(kTable)));
        } else {
            // An end tag the parser finds no open element for (within scope) is ignored.
            closeNearestThat([&](const Open& open) { return open.name == tagName; }, kScope);
        }
        return end;
    }

    std::size_t depth() const { return stack_.size() + formattingTotal_; }

    void closeFormatting(const std::string& tagName) {
        if (auto it = formatting_.find(tagName); it != formatting_.end() && it->second > 0) {
            --it->second;
            --formattingTotal_;
        }
    }

    // Closes the nearest open element that `isTarget`, and everything opened inside it,
    // unless an element with one of the `boundaries` roles comes first.
    template <class IsTarget>
    void closeNearestThat(IsTarget isTarget, std::uint32_t boundaries) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (isTarget(stack_[i])) {
                stack_.resize(i);
                return;
            }
            if (stack_[i].roles & boundaries)
                return;
        }
    }

    void closeNearest(std::uint32_t targets, std::uint32_t boundaries) {
        closeNearestThat([targets](const Open& open) { return (open.roles & targets) != 0; },
                         boundaries);
    }

    void closeImplied(const std::string& tagName, std::uint32_t roles) {
        constexpr std::uint32_t kButtonScope = kScope | kButton;
        if (closesParagraph(tagName))
            closeNearest(kParagraph, kButtonScope);
        if (roles & kListItem) {
            closeNearest(kListItem, kButtonScope | kList);
        } else if (roles & kDefinition) {
            closeNearest(kDefinition, kButtonScope | kDefinitionList);
        } else if (roles & kCell) {
            closeNearest(kCell, kRow | kTable | kRootOrTemplate);
        } else if (roles & kRow) {
            closeNearest(kRow, kTable | kRowGroup | kRootOrTemplate);
        } else if (roles & kRowGroup) {
            closeNearest(kRowGroup, kTable | kRootOrTemplate);
        } else if (roles & kHeading) {
            if (!stack_.empty() && (stack_.back().roles & kHeading))
                stack_.pop_back();
        } else if (roles & (kOption | kOptionGroup)) {
            if (!stack_.empty() && (stack_.back().roles & kOption))
                stack_.pop_back();
            if ((roles & kOptionGroup) && !stack_.empty() && (stack_.back().roles & kOptionGroup))
                stack_.pop_back();
        } else if (tagName == "a") {
            // A link inside a link closes the outer one.
            closeFormatting("a");
        }
    }

    struct Open {
        std::string name;
        std::uint32_t roles;
    };

    std::string_view html_;
    std::size_t maximumDepth_;
    // Open elements other than formatting ones, innermost last; never deeper than the
    // limit, so every search through it is bounded.
    std::vector<Open> stack_;
    std::unordered_map<std::string, std::size_t> formatting_;
    std::size_t formattingTotal_ = 0;
    // Start tags left out, by name, whose end tags are still to come.
    std::unordered_map<std::string, std::size_t> droppedOpen_;
    // Byte ranges of the tags left out, in page order.
    std::vector<std::pair<std::size_t, std::size_t>> dropped_;
};

}  // namespace

std::string HTMLNestingLimiter::limited(std::string_view html, std::size_t maximumDepth) {
    return Walker(html, maximumDepth).run();
}

}  // namespace ui
