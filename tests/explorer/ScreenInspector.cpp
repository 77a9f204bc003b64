#include "ScreenInspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

#include "app/shell/LRVMainTabView.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace {

// Less than this much of a point is drawing slack, not a fault.
constexpr double kSlack = 1.0;

// One view of the tree, in drawing order, with what the inspection needs of it.
struct Drawn {
    ui::View* view = nullptr;
    std::size_t order = 0;
    // The last view drawn as part of this one (its subtree ends there).
    std::size_t subtreeEnd = 0;
    // Where it lies in the window, and the part of that its scrolling ancestors let show.
    ui::Rect frame;
    ui::Rect shown;
    // The nearest scroll view it moves with, if any.
    ui::ScrollView* scroller = nullptr;
    double alpha = 1;
    bool visible = true;
    // Its middle lies under an opaque view drawn after it (a screen over it).
    bool buried = false;
};

ui::Rect inWindow(const ui::View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
}

bool hasArea(const ui::Rect& rect) {
    return rect.width() >= kSlack && rect.height() >= kSlack;
}

ui::Rect clipTo(const ui::Rect& rect, const ui::Rect& clip) {
    if (!graphics::RectIntersectsRect(rect, clip))
        return {};
    return graphics::RectIntersection(rect, clip);
}

bool holds(const ui::Rect& rect, ui::Point point) {
    return point.x >= rect.x() && point.y >= rect.y() && point.x < rect.maxX() &&
           point.y < rect.maxY();
}

bool isTabBar(const ui::View& view) {
    return dynamic_cast<const LRVMainTabView*>(&view) || dynamic_cast<const ui::TabBar*>(&view);
}

// What names a view in a finding: its label, else its text, else its kind.
std::string nameOf(const ui::View& view) {
    if (auto label = view.accessibilityLabel(); label && !label->empty())
        return "\"" + *label + "\"";
    if (auto* text = dynamic_cast<const ui::TextInput*>(&view))
        return "a field showing \"" + text->text() + "\"";
    return std::string("a ") + typeid(view).name();
}

// A view a person taps: a control (enabled) or a view with a recogniser, with a name.
bool tappable(const ui::View& view) {
    auto label = view.accessibilityLabel();
    if (!label || label->empty() || !view.isUserInteractionEnabled())
        return false;
    if (auto* control = dynamic_cast<const ui::Control*>(&view))
        return control->isEnabled();
    // A list's own recognisers scroll it; what is tapped there is its rows.
    return !view.gestureRecognizers().empty() && !dynamic_cast<const ui::ScrollView*>(&view);
}

// A control a person can see: a button with nothing drawn (a catcher of taps behind the
// content) is not one.
bool drawsSomething(const ui::View& view) {
    auto* button = dynamic_cast<const ui::Button*>(&view);
    if (!button)
        return true;
    const auto title = button->titleLabel();
    const auto colour = button->backgroundColor();
    return (title && title->text() && !title->text()->empty()) || !button->currentImage().empty() ||
           !button->currentBackgroundImage().empty() || (colour && colour->alpha() > 0.05) ||
           button->subviews().size() > 2;
}

bool isCell(const ui::View& view) {
    return dynamic_cast<const ui::TableViewCell*>(&view) ||
           dynamic_cast<const ui::CollectionViewCell*>(&view);
}

std::optional<std::string> shownText(const ui::View& view) {
    if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
        if (label->text() && !label->text()->empty())
            return label->text();
    } else if (auto* input = dynamic_cast<const ui::TextInput*>(&view)) {
        if (!input->text().empty())
            return input->text();
    }
    return std::nullopt;
}

std::string points(graphics::Size size) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f × %.0f", size.width, size.height);
    return text;
}

std::string wide(double width) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f wide", width);
    return text;
}

class Walk {
  public:
    explicit Walk(ui::Window& window) : window_(window), bounds_(window.bounds()) {
        // The window itself clips nothing: what lies outside it must be seen as such.
        add(window, 1, true, {-1e6, -1e6, 2e6, 2e6}, nullptr);
    }

    std::vector<std::string> inspect(bool atRest) {
        for (auto& each : drawn_)
            each.buried = buried(each);
        for (const auto& each : drawn_) {
            caret(each);
            if (!seen(each))
                continue;
            placement(each);
            cut(each);
            popover(each);
            if (atRest)
                emptyList(each);
        }
        overlaps();
        return findings_;
    }

  private:
    void add(ui::View& view, double alpha, bool visible, ui::Rect clip, ui::ScrollView* scroller) {
        Drawn entry;
        entry.view = &view;
        entry.order = drawn_.size();
        entry.alpha = alpha * view.alpha();
        entry.visible = visible && !view.isHidden() && view.alpha() >= 0.02;
        entry.frame = inWindow(view);
        entry.shown = clipTo(entry.frame, clip);
        entry.scroller = scroller;
        const std::size_t index = drawn_.size();
        drawn_.push_back(entry);
        // What this view clips, its subviews show only inside; a scroll view's clip is where
        // its content may scroll out of sight, which a person can scroll back.
        ui::Rect inner = clip;
        if (view.clipsToBounds() || dynamic_cast<ui::ScrollView*>(&view))
            inner = clipTo(clip, entry.frame);
        auto* innerScroller = dynamic_cast<ui::ScrollView*>(&view);
        for (auto& child : view.subviews())
            add(*child, entry.alpha, entry.visible, inner,
                innerScroller ? innerScroller : scroller);
        drawn_[index].subtreeEnd = drawn_.size() - 1;
        if (isTabBar(view))
            tabBars_.push_back(index);
    }

    bool opaque(const Drawn& each) const {
        const auto colour = each.view->backgroundColor();
        return each.visible && each.alpha >= 0.95 && colour && colour->alpha() >= 0.95 &&
               hasArea(each.shown);
    }
    // Whether an opaque view drawn after `each` (and not inside it) covers `point`.
    bool coveredAt(const Drawn& each, ui::Point point, bool tabBarsToo) const {
        for (std::size_t at = each.subtreeEnd + 1; at < drawn_.size(); ++at) {
            const Drawn& other = drawn_[at];
            if (!opaque(other) || !holds(other.shown, point) ||
                (!tabBarsToo && (isTabBar(*other.view) || insideTabBar(other))))
                continue;
            return true;
        }
        return false;
    }
    bool buried(const Drawn& each) const {
        if (!each.visible || each.alpha < 0.1 || !hasArea(each.shown))
            return false;
        const ui::Rect r = each.shown;
        return coveredAt(each, {r.x() + r.width() / 2, r.y() + r.height() / 2}, false);
    }
    bool seen(const Drawn& each) const {
        return each.visible && each.alpha >= 0.1 && hasArea(each.shown) && !each.buried;
    }

    bool within(const Drawn& outer, const Drawn& inner) const {
        return inner.order >= outer.order && inner.order <= outer.subtreeEnd;
    }
    bool insideTabBar(const Drawn& each) const {
        for (auto at : tabBars_)
            if (within(drawn_[at], each))
                return true;
        return false;
    }
    void report(const std::string& kind, const std::string& what) {
        const std::string line = std::string(kind) + ": " + what;
        if (std::find(findings_.begin(), findings_.end(), line) == findings_.end())
            findings_.push_back(line);
    }

    // How far the scroll views around `view` can still move it up to bring it out.
    static double roomToScroll(const ui::View& view) {
        double room = 0;
        for (auto at = view.superview(); at; at = at->superview()) {
            auto* scroller = dynamic_cast<const ui::ScrollView*>(at.get());
            if (!scroller || !scroller->isScrollEnabled())
                continue;
            const double most = scroller->contentSize().height + scroller->contentInset().bottom -
                                scroller->bounds().height();
            room += std::max(0.0, most - scroller->contentOffset().y);
        }
        return room;
    }

    // A control or a label: in the window, clear of the tab bar and of opaque views on top.
    void placement(const Drawn& each) {
        const bool control = tappable(*each.view) && dynamic_cast<ui::Control*>(each.view) &&
                             drawsSomething(*each.view);
        const bool text = !control && shownText(*each.view) &&
                          !dynamic_cast<ui::Control*>(each.view->superview().get());
        if ((!control && !text) || insideTabBar(each))
            return;
        const ui::Rect r = each.shown;
        if (r.x() < -kSlack || r.y() < -kSlack || r.maxX() > bounds_.maxX() + kSlack ||
            r.maxY() > bounds_.maxY() + kSlack) {
            if (graphics::RectIntersectsRect(r, bounds_))
                report(ScreenInspector::kOutside, nameOf(*each.view));
        }
        for (auto at : tabBars_) {
            const Drawn& bar = drawn_[at];
            if (bar.order <= each.subtreeEnd || !bar.visible || bar.alpha < 0.5)
                continue;
            const ui::Rect under = clipTo(r, bar.shown);
            if (under.height() > kSlack && under.width() > kSlack &&
                (!each.scroller || under.height() > roomToScroll(*each.view) + kSlack))
                report(ScreenInspector::kUnderTabBar, nameOf(*each.view));
        }
        // Content that scrolls under a fixed view can be scrolled out from under it.
        if (each.scroller)
            return;
        const double inset = 2;
        const ui::Point corners[] = {
            {r.x() + inset, r.y() + inset},
            {r.maxX() - inset, r.y() + inset},
            {r.x() + inset, r.maxY() - inset},
            {r.maxX() - inset, r.maxY() - inset},
        };
        for (const auto& point : corners)
            if (coveredAt(each, point, false)) {
                report(ScreenInspector::kCovered, nameOf(*each.view));
                break;
            }
    }

    // Text that does not fit its label, where the label was not made to truncate: a
    // button's title is never meant to be cut.
    void cut(const Drawn& each) {
        auto* label = dynamic_cast<ui::Label*>(each.view);
        if (!label || !shownText(*label))
            return;
        const bool title = dynamic_cast<ui::Button*>(label->superview().get()) != nullptr;
        const auto mode = label->lineBreakMode();
        const bool truncates = mode == graphics::LineBreakMode::TruncateHead ||
                               mode == graphics::LineBreakMode::TruncateMiddle ||
                               mode == graphics::LineBreakMode::TruncateTail;
        if (truncates && !title) {
            cutWithRoom(each, *label);
            return;
        }
        const ui::Rect box = label->bounds();
        const graphics::Font font = label->font().withSize(label->fittingFontSize());
        const double slack = kSlack + 0.3 * font.pointSize();
        const std::string& text = *label->text();
        // Text with attributes is measured with its own fonts.
        const auto& styled = label->attributedText();
        const bool ownFonts = styled && !styled->empty() && !label->adjustsFontSizeToFitWidth();
        auto measure = [&](double width) {
            const graphics::Size box{width, graphics::TextLayout::unlimited};
            return ownFonts ? graphics::TextLayout::measure(*styled, box, 0)
                            : graphics::TextLayout::measure(text, font, box,
                                                            graphics::LineBreakMode::WordWrap, 0);
        };
        bool wasCut = false;
        graphics::Size needs;
        if (label->numberOfLines() == 1) {
            needs = measure(graphics::TextLayout::unlimited).size;
            wasCut = needs.width > box.width() + kSlack || needs.height > box.height() + slack;
        } else {
            const auto all = measure(box.width());
            needs = all.size;
            const long most = label->numberOfLines();
            wasCut =
                (most > 0 && all.totalLines > most) || (all.size.height > box.height() + slack);
        }
        if (wasCut)
            report(ScreenInspector::kCut,
                   "\"" + text + "\" (needs " + points(needs) + ", has " + points(box.size) + ")");
    }

    // The part of a view that shows something beside a label, in the window: a label's text
    // (where its alignment puts it), a picture, a control, a field, a coloured area; nothing
    // for a view that shows nothing there (a catcher of taps, an empty label).
    std::optional<ui::Rect> ink(const Drawn& each) const {
        ui::View& view = *each.view;
        if (auto* label = dynamic_cast<ui::Label*>(&view)) {
            if (!shownText(*label))
                return std::nullopt;
            const double width = std::min(each.frame.width(), label->sizeThatFits({}).width);
            const double spare = each.frame.width() - width;
            const double x = label->textAlignment() == graphics::TextAlignment::Right    ? spare
                             : label->textAlignment() == graphics::TextAlignment::Center ? spare / 2
                                                                                         : 0;
            return ui::Rect(each.frame.x() + x, each.frame.y(), width, each.frame.height());
        }
        auto* image = dynamic_cast<ui::ImageView*>(&view);
        auto* control = dynamic_cast<ui::Control*>(&view);
        const auto colour = view.backgroundColor();
        if ((image && !image->image().empty()) || (control && drawsSomething(view)) ||
            dynamic_cast<ui::TextInput*>(&view) || (colour && colour->alpha() > 0.05))
            return each.frame;
        return std::nullopt;
    }

    // The widest a one-line label could be in its row: from the nearest thing shown beside it
    // (or the edge of the row, the list or the window it lies in) on each side it may grow to,
    // less a small gap on each.
    double roomBeside(const Drawn& each, const ui::Label& label) const {
        constexpr double kGap = 4;
        const ui::Rect frame = each.frame;
        ui::Rect row = bounds_;
        for (auto at = each.view->superview(); at; at = at->superview())
            if (isCell(*at) || at->clipsToBounds() ||
                dynamic_cast<const ui::ScrollView*>(at.get())) {
                row = clipTo(inWindow(*at), bounds_);
                break;
            }
        double left = row.x(), right = row.maxX();
        for (const auto& other : drawn_) {
            if (other.order == each.order || within(other, each) || within(each, other) ||
                !seen(other))
                continue;
            const auto shows = ink(other);
            if (!shows)
                continue;
            const ui::Rect r = *shows;
            const double shared = std::min(r.maxY(), frame.maxY()) - std::max(r.y(), frame.y());
            // Beside it, not behind it nor above or below it.
            if (shared <= 2 || (r.x() <= frame.x() && r.maxX() >= frame.maxX()))
                continue;
            if (r.x() > frame.x())
                right = std::min(right, r.x());
            else
                left = std::max(left, r.maxX());
        }
        switch (label.textAlignment()) {
            case graphics::TextAlignment::Right:
                return frame.maxX() - (left + kGap);
            case graphics::TextAlignment::Center:
                return (right - kGap) - (left + kGap);
            default:
                return (right - kGap) - frame.x();
        }
    }

    // A one-line label that cuts its text short where its row had room for all of it.
    void cutWithRoom(const Drawn& each, ui::Label& label) {
        if (label.numberOfLines() != 1)
            return;
        const double has = label.bounds().width();
        // A label that shrinks its text to fit truncates only at its smallest size.
        const double needs =
            label.adjustsFontSizeToFitWidth()
                ? graphics::TextLayout::measure(
                      *label.text(), label.font().withSize(label.fittingFontSize()),
                      {graphics::TextLayout::unlimited, graphics::TextLayout::unlimited})
                      .size.width
                : label.sizeThatFits({}).width;
        if (needs <= has + kSlack)
            return;
        const double room = roomBeside(each, label);
        if (needs <= room)
            report(ScreenInspector::kCutWithRoom, "\"" + *label.text() + "\" (needs " +
                                                      wide(needs) + ", has " + wide(has) +
                                                      ", its row gives " + wide(room) + ")");
    }

    void popover(const Drawn& each) {
        const bool tip = dynamic_cast<GuidancePopupView*>(each.view) ||
                         dynamic_cast<KVTCustomAlertView*>(each.view) ||
                         dynamic_cast<ui::ActionSheet*>(each.view);
        if (!tip)
            return;
        const ui::Rect r = each.frame;
        if (r.x() < -kSlack || r.y() < -kSlack || r.maxX() > bounds_.maxX() + kSlack ||
            r.maxY() > bounds_.maxY() + kSlack) {
            std::string text;
            for (const auto& other : drawn_)
                if (within(each, other) && other.order != each.order)
                    if (auto shown = shownText(*other.view); shown && text.empty())
                        text = " \"" + *shown + "\"";
            report(ScreenInspector::kPopoverOutside, std::string(typeid(*each.view).name()) + text);
        }
    }

    std::optional<long> rowsOf(ui::View& view) const {
        if (auto* table = dynamic_cast<ui::TableView*>(&view)) {
            long rows = 0;
            for (long s = 0; s < table->numberOfSections(); ++s)
                rows += table->numberOfRowsInSection(s);
            return rows;
        }
        if (auto* collection = dynamic_cast<ui::CollectionView*>(&view)) {
            long items = 0;
            for (long s = 0; s < collection->numberOfSections(); ++s)
                items += collection->numberOfItemsInSection(s);
            return items;
        }
        return std::nullopt;
    }

    // Whether a row shows anything: text, a picture, a control drawn, a spinner going.
    bool showsSomething(const Drawn& row) const {
        for (std::size_t k = row.order + 1; k <= row.subtreeEnd; ++k) {
            const Drawn& inner = drawn_[k];
            if (!seen(inner))
                continue;
            ui::View& view = *inner.view;
            auto* image = dynamic_cast<ui::ImageView*>(&view);
            auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(&view);
            if (shownText(view) || (image && !image->image().empty()) ||
                (spinner && spinner->isAnimating()) ||
                (dynamic_cast<ui::Button*>(&view) && drawsSomething(view)))
                return true;
        }
        return false;
    }

    // The list's rows that show something (a blank loading row at the end says nothing).
    long rowsShowingSomething(const Drawn& list) const {
        long rows = 0;
        for (std::size_t k = list.order + 1; k <= list.subtreeEnd; ++k)
            if (isCell(*drawn_[k].view) && seen(drawn_[k]) && showsSomething(drawn_[k]))
                ++rows;
        return rows;
    }

    // A list a person looks at, with no rows that show anything, and no text on its rows'
    // part or over it saying why (a table's header, above the rows, says nothing of them).
    void emptyList(const Drawn& each) {
        if (each.shown.height() < 88 || each.shown.width() < 100)
            return;
        const auto rows = rowsOf(*each.view);
        if (!rows || (*rows > 0 && rowsShowingSomething(each) > 0))
            return;
        auto* table = dynamic_cast<ui::TableView*>(each.view);
        const ui::View* header = table ? table->tableHeaderView().get() : nullptr;
        std::optional<Drawn> headerEntry;
        for (std::size_t k = each.order + 1; header && k <= each.subtreeEnd; ++k)
            if (drawn_[k].view == header)
                headerEntry = drawn_[k];
        for (const auto& other : drawn_) {
            if (other.order == each.order || !seen(other) || !shownText(*other.view) ||
                !graphics::RectIntersectsRect(other.shown, each.shown) ||
                (headerEntry && within(*headerEntry, other)))
                continue;
            // Text on the list or drawn over it, not under it.
            if (other.order > each.order)
                return;
        }
        report(ScreenInspector::kEmptyList, typeid(*each.view).name());
    }

    // A field being edited shows its caret where the typing goes, in sight.
    void caret(const Drawn& each) {
        auto* input = dynamic_cast<ui::TextInput*>(each.view);
        if (!input || !input->isEditing() || input->selectedRange().length > 0)
            return;
        const auto at =
            input->selectedRange().found() ? input->selectedRange().location : input->length();
        const ui::Rect caret = input->convertRectToView(input->caretRectForPosition(at), nullptr);
        const ui::Point middle{caret.x() + caret.width() / 2, caret.y() + caret.height() / 2};
        const bool lit = input->isCaretShown() || input->isCaretBlinking();
        if (!seen(each) || !lit || !holds(each.shown, middle) || !holds(bounds_, middle) ||
            caret.height() < 4 || (input->isCaretShown() && !painted(*input, caret)))
            report(ScreenInspector::kNoCaret, nameOf(*input));
    }

    // Whether the caret a lit input stands for is drawn: the window's picture at the caret
    // changes when the caret is drawn in no colour.
    bool painted(ui::TextInput& input, const ui::Rect& caret) {
        if (!picture_)
            picture_ = display::Screenshot::capture(window_, 1);
        const auto own = input.tintColor();
        const auto inherited = input.superview() ? input.superview()->tintColor() : std::nullopt;
        input.setTintColor(graphics::Color::clear());
        const graphics::Image without = display::Screenshot::capture(window_, 1);
        input.setTintColor(own == inherited ? std::nullopt : own);
        const graphics::Image& with = *picture_;
        const double scale = with.scale();
        const int left = std::max(0, static_cast<int>(std::floor(caret.x() * scale)));
        const int top = std::max(0, static_cast<int>(std::floor(caret.y() * scale)));
        const int right = std::min(with.width(), static_cast<int>(std::ceil(caret.maxX() * scale)));
        const int bottom =
            std::min(with.height(), static_cast<int>(std::ceil(caret.maxY() * scale)));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint8_t* p = with.pixel(x, y);
                const std::uint8_t* q = without.pixel(x, y);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(p[c]) - int(q[c])) > 48)
                        return true;
            }
        return false;
    }

    // Whether a touch on `each` can reach it somewhere (nothing over it takes them all).
    bool reachable(const Drawn& each) const {
        const ui::Rect r = each.shown;
        const double inset = 2;
        const ui::Point points[] = {
            {r.x() + r.width() / 2, r.y() + r.height() / 2},
            {r.x() + inset, r.y() + inset},
            {r.maxX() - inset, r.y() + inset},
            {r.x() + inset, r.maxY() - inset},
            {r.maxX() - inset, r.maxY() - inset},
        };
        for (const auto& point : points) {
            auto hit = window_.hitTest(point);
            for (auto at = hit.get(); at; at = at->superview().get())
                if (at == each.view)
                    return true;
        }
        return false;
    }

    // Two controls a person taps, neither inside the other, moving together, sharing more
    // than a sliver.
    void overlaps() {
        std::vector<const Drawn*> controls;
        for (const auto& each : drawn_)
            if (seen(each) && drawsSomething(*each.view) &&
                ((tappable(*each.view) && dynamic_cast<ui::Control*>(each.view)) ||
                 (isCell(*each.view) && each.view->accessibilityLabel())) &&
                reachable(each))
                controls.push_back(&each);
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Drawn& a = *controls[i];
                const Drawn& b = *controls[j];
                // Content that scrolls under fixed controls (a bar, an alert over it) is not
                // where a tap on them goes; the tab bar's own check sees what stays under it.
                if (within(a, b) || within(b, a) || a.scroller != b.scroller)
                    continue;
                const ui::Rect both = clipTo(a.shown, b.shown);
                if (both.width() > 2 && both.height() > 2)
                    report(ScreenInspector::kOverlap, nameOf(*a.view) + " and " + nameOf(*b.view));
            }
    }

    ui::Window& window_;
    ui::Rect bounds_;
    // The window as drawn, once an inspection looks for a caret.
    std::optional<graphics::Image> picture_;
    std::vector<Drawn> drawn_;
    std::vector<std::size_t> tabBars_;
    std::vector<std::string> findings_;
};

}  // namespace

std::vector<std::string> ScreenInspector::inspect(bool atRest) const {
    ui::View::layoutPendingViews();
    return Walk(window_).inspect(atRest);
}
