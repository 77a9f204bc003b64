/*
 * Shows a scrolling list of rows in sections, with cells on screen just for the rows in sight.
 * computeGeometry asks the data source and delegate for counts, titles and heights and stores
 * running y positions in sections_; tile then compares the bounds with visible_, sends cells that
 * left to pool_ and asks for the missing ones. Reloads, row updates and moves first clear or rekey
 * visible_, then run these two in that order. While loaded_ is false the geometry is stale, and
 * the next layout or geometry query reloads it. A long press drag holds its cell in movingView_
 * and shifts a placeholder row through the table.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

namespace {

using S = GestureRecognizerState;

// These heights apply when neither the delegate nor the table's own section height gives a value
// of zero or more.
constexpr double kPlainTitleHeight = 22;
constexpr double kGroupedTitleHeight = 38;
constexpr double kGroupedGap = 10;
constexpr double kRowAnimationDuration = 0.3;

}  // namespace

TableView::TableView(TableViewStyle style) : ScrollView(Rect(0, 0, 320, 480)), style_(style) {
    setUp();
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setUp();
}

TableView::~TableView() = default;

void TableView::setUp() {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style_ == TableViewStyle::Grouped ? graphics::Color::white(0.94)
                                                         : graphics::Color::white());
    tap_ = std::make_shared<TapGestureRecognizer>();
    tap_->setCancelsTouchesInView(false);
    tap_->setDelaysTouchesEnded(false);
    // A strong pointer to the table in the handler would make the table and its recognizer own
    // each other.
    tap_->addHandler([this](GestureRecognizer&) { handleTap(); });
    addGestureRecognizer(tap_);
}

// The new source is not asked for anything yet. Clearing loaded_ puts the reload off to the next
// layout or query, so several setters in a row cost one reload.
void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    loaded_ = false;
    setNeedsLayout();
}

// The scroll view gets the same object for its own callbacks. Heights and header views can depend
// on the delegate, so a table that has loaded must load again.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
    if (loaded_) {
        loaded_ = false;
        setNeedsLayout();
    }
}

// Used for rows while there is no delegate; with one, computeGeometry takes the row heights from
// the delegate instead.
void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    if (loaded_) {
        computeGeometry();
        tile();
    }
}

// Cells that come into sight later get the editing state from tile.
void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    for (auto& [ip, cell] : visible_)
        cell->setEditing(editing, animated);
}

// Index 0 puts the view beneath the rows, and tile relies on that when it picks the index at which
// to insert cells.
void TableView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        insertSubview(view, 0);
        layoutChrome();
    }
}

// The header's height shifts the sections below it, so a loaded table recomputes its geometry.
// Before loading, fitting the width is enough.
void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
    if (tableHeaderView_)
        tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = view;
    if (view)
        addSubview(view);
    if (loaded_) {
        computeGeometry();
        tile();
    } else {
        layoutChrome();
    }
}

// The footer's place is known after the sections have been measured, so before loading it is added
// without being positioned.
void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
    if (tableFooterView_)
        tableFooterView_->removeFromSuperview();
    tableFooterView_ = view;
    if (view)
        addSubview(view);
    if (loaded_) {
        computeGeometry();
        tile();
    }
}

// Cells.

void TableView::registerFactory(const std::string& identifier, CellFactory factory, bool awake) {
    registrations_[identifier] = Registration{std::move(factory), awake};
}

void TableView::registerPrototype(const std::string& identifier, CellFactory factory) {
    registerFactory(identifier, std::move(factory), true);
}

// A null nib takes the registration away, but cells of that identifier already in the pool can
// still be handed out, as the pool is searched first.
void TableView::registerNib(const std::shared_ptr<Nib>& nib,
                            const std::string& forCellReuseIdentifier) {
    if (!nib) {
        registrations_.erase(forCellReuseIdentifier);
        return;
    }
    registerFactory(
        forCellReuseIdentifier, [nib] { return nib->instantiateFirst<TableViewCell>(); }, false);
}

// Takes the cell pooled last under the identifier, or else makes one with the registered factory.
// The result is null when nothing is registered or the factory gives nothing.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto pooled = pool_.find(identifier);
    if (pooled != pool_.end() && !pooled->second.empty()) {
        auto cell = pooled->second.back();
        pooled->second.pop_back();
        // What the table set on the cell for its former row is undone first, so prepareForReuse
        // starts from an opaque, unselected cell.
        cell->setAlpha(1);
        cell->setSelected(false, false);
        cell->setHighlighted(false, false);
        cell->prepareForReuse();
        return cell;
    }
    auto reg = registrations_.find(identifier);
    if (reg == registrations_.end())
        return nullptr;
    auto cell = reg->second.factory();
    if (!cell)
        return nullptr;
    // enqueue files cells under this identifier and does not pool a cell that has none.
    cell->setReuseIdentifier(identifier);
    if (reg->second.awake)
        cell->awakeFromNib();
    return cell;
}

// Unlike the overload above this does not return null: a missing registration is logged and a
// default cell stands in for it.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, const IndexPath& forIndexPath) {
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        std::fprintf(stderr, "ui: no cell registered for the reuse identifier \"%s\"\n",
                     identifier.c_str());
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    }
    // With the row's real frame set here, the data source can fill the cell in at its final size.
    if (validIndexPath(forIndexPath)) {
        Rect r = rectForRowAtIndexPath(forIndexPath);
        cell->setFrame(r);
    }
    return cell;
}

// Adds up cells on screen, fading out, being dragged and waiting in the pool. The dragged cell is
// counted apart because handleLongPress takes it out of visible_.
std::size_t TableView::numberOfLiveCells() const {
    std::size_t n = visible_.size() + leaving_.size() + (movingView_ ? 1 : 0);
    for (auto& [id, cells] : pool_)
        n += cells.size();
    return n;
}

// Geometry.

void TableView::ensureLoaded() {
    if (!loaded_)
        reloadData();
}

// Lays the table out from top to bottom with y as the running edge: header view, then header, rows
// and footer of each section, then footer view. It moves no cells, so tile has to follow for the
// new positions to show.
void TableView::computeGeometry() {
    auto source = dataSource();
    auto del = delegate();
    long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    sections_.assign(static_cast<std::size_t>(count), SectionGeometry{});
    double width = bounds().width();
    double y = 0;
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, width, f.height()));
        y = f.height();
    }
    bool grouped = style_ == TableViewStyle::Grouped;
    for (long s = 0; s < count; ++s) {
        SectionGeometry& g = sections_[static_cast<std::size_t>(s)];
        g.title = source->tableViewTitleForHeaderInSection(*this, s);
        g.footerTitle = source->tableViewTitleForFooterInSection(*this, s);
        // The delegate's height comes first, then the table's property, then a default, with a
        // negative value passing the choice on. If both are negative, a grouped section gets 38
        // with a title and 10 without; a plain one gets 22 or 0.
        double h = del ? del->tableViewHeightForHeaderInSection(*this, s) : -1;
        if (h < 0)
            h = sectionHeaderHeight_;
        if (h < 0)
            h = g.title ? (grouped ? kGroupedTitleHeight : kPlainTitleHeight)
                        : (grouped ? kGroupedGap : 0);
        g.headerY = y;
        g.headerHeight = h;
        y += h;
        long rows = std::max(0L, source->tableViewNumberOfRowsInSection(*this, s));
        // rowY holds one entry more than there are rows, so row r spans rowY[r] to rowY[r + 1]. A
        // plain header of 22 at y 0 and three rows of 44 give 22, 66, 110, 154. A section without
        // rows still has one entry, which rowY.back() relies on.
        g.rowY.reserve(static_cast<std::size_t>(rows) + 1);
        g.rowY.push_back(y);
        for (long r = 0; r < rows; ++r) {
            double rh = del ? del->tableViewHeightForRowAtIndexPath(*this, {s, r}) : rowHeight_;
            // Negative heights count as zero, which keeps rowY in ascending order for the binary
            // search in indexPathsForRowsInRect.
            y += std::max(0.0, rh);
            g.rowY.push_back(y);
        }
        double f = del ? del->tableViewHeightForFooterInSection(*this, s) : -1;
        if (f < 0)
            f = sectionFooterHeight_;
        if (f < 0)
            f = g.footerTitle ? (grouped ? kGroupedTitleHeight : kPlainTitleHeight)
                              : (grouped ? kGroupedGap : 0);
        g.footerHeight = f;
        y += f;
    }
    footerViewY_ = y;
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame(Rect(0, y, width, f.height()));
        y += f.height();
    }
    setContentSize({width, y});
}

// Tests against the stored geometry, not against the data source, and does not load it first.
bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[static_cast<std::size_t>(ip.section)].rows();
}

// The answer comes from the last geometry pass, so it can differ from the data source until the
// table is told of a change.
long TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return 0;
    return sections_[static_cast<std::size_t>(section)].rows();
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return Rect();
    auto& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.headerY, bounds().width(), g.endY() - g.headerY);
}

// An index path outside the stored geometry gives an empty rectangle.
Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip))
        return Rect();
    auto& g = sections_[static_cast<std::size_t>(ip.section)];
    double y0 = g.rowY[static_cast<std::size_t>(ip.row)];
    double y1 = g.rowY[static_cast<std::size_t>(ip.row) + 1];
    return Rect(0, y0, bounds().width(), y1 - y0);
}

// This is the header's resting place; tile may show a plain header further down while it is
// pinned.
Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return Rect();
    auto& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.headerY, bounds().width(), g.headerHeight);
}

// The footer begins where the last row ends, or right after the header when the section has no
// rows.
Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return Rect();
    auto& g = sections_[static_cast<std::size_t>(section)];
    return Rect(0, g.rowY.back(), bounds().width(), g.footerHeight);
}

// Sections without rows or wholly outside the rectangle are skipped, and the search then runs
// within a section. A row that just touches an edge of the rectangle is not counted.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    double top = rect.y(), bottom = RectGetMaxY(rect);
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        auto& rows = sections_[static_cast<std::size_t>(s)].rowY;
        if (rows.size() < 2 || rows.back() <= top || rows.front() >= bottom)
            continue;
        // The first row whose end is below the top, up to the last whose start is above the bottom.
        auto first = std::upper_bound(rows.begin(), rows.end() - 1, top);
        // With rowY 22, 66, 110, 154, a top of 70 and a bottom of 120, the search stops at 110,
        // index 2, and stepping back one gives row 1. Rows 1 and 2 are returned. A top above the
        // first row would give -1, hence the max.
        long r = std::max(0L, static_cast<long>(first - rows.begin()) - 1);
        for (; r + 1 < static_cast<long>(rows.size()) && rows[static_cast<std::size_t>(r)] < bottom;
             ++r) {
            if (rows[static_cast<std::size_t>(r) + 1] > top)
                out.push_back({s, r});
        }
    }
    return out;
}

// Looks up a thin strip at the point. A point on the line between two rows belongs to the one
// further down, and a point on a header or footer gives no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    auto found = indexPathsForRowsInRect(Rect(0, point.y, 1, 0.001));
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Searches the cells on screen, so a cell that is dragged, fading out or pooled has no index path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [ip, c] : visible_) {
        if (c.get() == cell)
            return ip;
    }
    return std::nullopt;
}

// Null for a row that is out of sight; no cell is made for it here.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visible_)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_)
        out.push_back(ip);
    return out;
}

// Does not load the table first, and gives null for a section whose header is not on screen.
std::shared_ptr<View> TableView::headerViewForSection(long section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

// Tiling.

void TableView::layoutSubviews() {
    // A reload put off by the setters happens here at the latest, before the base class lays out
    // with the content size.
    ensureLoaded();
    ScrollView::layoutSubviews();
}

// Scrolling brings rows in and out, so a loaded table tiles again. One that has not loaded places
// its fixed views without asking the data source.
void TableView::contentOffsetDidChange() {
    if (loaded_)
        tile();
    else
        layoutChrome();
}

// The origin of the bounds is the scroll offset, so giving the background view these bounds makes
// it stand still while the rows move past.
void TableView::layoutChrome() {
    Rect b = bounds();
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        if (f.width() != b.width())
            tableHeaderView_->setFrame(Rect(0, 0, b.width(), f.height()));
    }
}

void TableView::tile() {
    // The data source and delegate calls below can lead back here. A nested pass would alter
    // visible_ during the walk, so it is dropped.
    if (tiling_)
        return;
    tiling_ = true;
    // Keeps the table alive if a callback releases its last owner.
    auto keep = self<TableView>();
    layoutChrome();
    Rect b = bounds();
    double top = b.y(), bottom = RectGetMaxY(b);
    auto wanted = indexPathsForRowsInRect(b);
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    // The row being dragged leaves a gap at its would-be place, so no cell is fetched there unless
    // showsCellAtPlaceholder says otherwise.
    if (placeholder_ && !showsCellAtPlaceholder())
        wantedSet.erase(*placeholder_);

    // Rows that left go to the pool before new cells are requested, so the loop below can reuse
    // them in the same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wantedSet.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        IndexPath ip = it->first;
        it = visible_.erase(it);
        enqueue(cell, ip, TableViewRowAnimation::None);
    }
    auto source = dataSource();
    auto del = delegate();
    // Cells go in at the bottom of the subviews but above the background view, which leaves
    // headers and footers, added on top, covering them.
    long below = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
    for (const IndexPath& ip : wantedSet) {
        auto found = visible_.find(ip);
        Rect r = rectForRowAtIndexPath(ip);
        if (found != visible_.end()) {
            // The row may have the same index path but a new place, for instance after a height
            // change, so the frame is set even on cells that stay.
            found->second->setFrame(r);
            continue;
        }
        std::shared_ptr<TableViewCell> cell =
            source ? source->tableViewCellForRowAtIndexPath(*this, ip) : nullptr;
        if (!cell) {
            std::fprintf(stderr, "ui: the data source gave no cell for row %ld of section %ld\n",
                         ip.row, ip.section);
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
        }
        cell->setFrame(r);
        cell->setHidden(false);
        // The row's selection lives in selected_, not in the cell, so a selected row that scrolls
        // out and back gets its look again here.
        if (selected_ && *selected_ == ip)
            cell->setSelected(true, false);
        if (editing_)
            cell->setEditing(true, false);
        // Entered before the delegate is told, so the delegate can already find the cell by its
        // index path.
        visible_[ip] = cell;
        if (del)
            del->tableViewWillDisplayCell(*this, *cell, ip);
        insertSubview(cell, below);
        // Laid out for what it shows now: a reused cell of the same size keeps the layout of
        // the row it showed before, which may have needed other room.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }

    // Section headers and footers that show.
    std::map<long, std::shared_ptr<View>> headers, footers;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        auto& g = sections_[static_cast<std::size_t>(s)];
        double headerY = g.headerY;
        if (style_ == TableViewStyle::Plain && g.headerHeight > 0) {
            // Plain headers stay pinned at the top while their section scrolls under them.
            double pinned = std::min(top + contentInset().top, g.rowY.back() - g.headerHeight);
            // With a header of 22 and rows ending at 154, and no inset, a top of 50 pins the
            // header at 50. A top of 140 gives min(140, 132), so at 132 the end of the section
            // pushes the header out of view.
            if (pinned > headerY && g.headerY < bottom && g.endY() > top)
                headerY = pinned;
        }
        // The views in sight are gathered in new maps while headers_ and footers_ still hold the
        // old ones, so existing views can be found and kept.
        tileHeaderFooter(s, false, headerY, g.headerHeight, top, bottom, headers);
        tileHeaderFooter(s, true, g.rowY.back(), g.footerHeight, top, bottom, footers);
    }
    // Header and footer views are not pooled; a section that comes back into sight asks for its
    // view again.
    for (auto& [s, v] : headers_) {
        if (!headers.count(s))
            v->removeFromSuperview();
    }
    for (auto& [s, v] : footers_) {
        if (!footers.count(s))
            v->removeFromSuperview();
    }
    headers_ = std::move(headers);
    footers_ = std::move(footers);
    // Headers added in this pass lie on top, so the dragged cell has to be raised again.
    if (movingView_)
        bringSubviewToFront(movingView_);
    tiling_ = false;
}

// A view already shown is moved and kept without asking the delegate. Otherwise the delegate's
// view is used, then one made from the title, and with neither the space stays empty. A height of
// zero means no view is requested.
void TableView::tileHeaderFooter(long section, bool footer, double y, double height, double top,
                                 double bottom, std::map<long, std::shared_ptr<View>>& visible) {
    if (height <= 0 || y >= bottom || y + height <= top)
        return;
    auto& current = footer ? footers_ : headers_;
    auto existing = current.find(section);
    Rect frame(0, y, bounds().width(), height);
    if (existing != current.end()) {
        existing->second->setFrame(frame);
        visible[section] = existing->second;
        return;
    }
    auto del = delegate();
    std::shared_ptr<View> view;
    if (del)
        view = footer ? del->tableViewViewForFooterInSection(*this, section)
                      : del->tableViewViewForHeaderInSection(*this, section);
    auto& g = sections_[static_cast<std::size_t>(section)];
    const auto& title = footer ? g.footerTitle : g.title;
    if (!view && title) {
        auto made = std::make_shared<TableViewHeaderFooterView>();
        made->textLabel()->setText(*title);
        view = made;
    }
    if (!view)
        return;
    view->setFrame(frame);
    if (del) {
        if (footer)
            del->tableViewWillDisplayFooterView(*this, *view, section);
        else
            del->tableViewWillDisplayHeaderView(*this, *view, section);
    }
    addSubview(view);
    visible[section] = view;
}

// Takes a cell off its row. The delegate hears of it at once, even when the cell still fades for
// 0.3 seconds.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& at,
                        TableViewRowAnimation animation) {
    if (auto del = delegate())
        del->tableViewDidEndDisplayingCell(*this, *cell, at);
    auto toPool = [this](const std::shared_ptr<TableViewCell>& c) {
        c->removeFromSuperview();
        c->setAlpha(1);
        // A cell without an identifier could not be found again by a dequeue, so it is let go.
        if (!c->reuseIdentifier().empty())
            pool_[c->reuseIdentifier()].push_back(c);
    };
    // The fade's completion must be able to tell whether the table still exists, which needs a
    // shared pointer to it. Without one the cell is pooled at once.
    if (animation == TableViewRowAnimation::None || !self<TableView>()) {
        toPool(cell);
        return;
    }
    // The row fades out where it was, then joins the pool.
    leaving_.push_back(cell);
    // toPool holds a plain pointer to the table, so the completion may run it after locking weak,
    // with me keeping the table alive during the call. Until then leaving_ holds the cell.
    std::weak_ptr<TableView> weak = self<TableView>();
    std::weak_ptr<TableViewCell> weakCell = cell;
    View::animateWithDuration(
        kRowAnimationDuration, [cell] { cell->setAlpha(0); },
        [weak, weakCell, toPool](bool) {
            auto me = weak.lock();
            auto c = weakCell.lock();
            if (!me || !c)
                return;
            auto& leaving = me->leaving_;
            leaving.erase(std::remove(leaving.begin(), leaving.end(), c), leaving.end());
            toPool(c);
        });
}

// Emptying the maps makes tileHeaderFooter ask for views and titles again instead of keeping the
// old ones.
void TableView::dropHeadersAndFooters() {
    for (auto& [s, v] : headers_)
        v->removeFromSuperview();
    for (auto& [s, v] : footers_)
        v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
}

// Data.

void TableView::reloadData() {
    auto keep = self<TableView>();
    // Set before any callback runs, so a query made from one finds the table loaded and does not
    // start another reload.
    loaded_ = true;
    // The cells are taken out before the delegate hears of them, so during those calls the table
    // reports no visible rows.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [ip, cell] : old)
        enqueue(cell, ip, TableViewRowAnimation::None);
    dropHeadersAndFooters();
    // The selection is dropped without a delegate call, since the old index path may now mean
    // another row.
    selected_.reset();
    computeGeometry();
    tile();
}

// Cells of the named sections go back to the pool, and tile then asks the data source for new
// ones. Cells of other sections stay and are moved to their new frames.
void TableView::reloadSections(const std::vector<long>& sections,
                               TableViewRowAnimation withRowAnimation) {
    if (!loaded_) {
        reloadData();
        return;
    }
    std::set<long> which(sections.begin(), sections.end());
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!which.count(it->first.section)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        IndexPath ip = it->first;
        it = visible_.erase(it);
        enqueue(cell, ip, TableViewRowAnimation::None);
    }
    // Without this tileHeaderFooter would find the old view and keep showing it, with its old
    // title.
    for (long s : which) {
        if (auto h = headers_.find(s); h != headers_.end()) {
            h->second->removeFromSuperview();
            headers_.erase(h);
        }
        if (auto f = footers_.find(s); f != footers_.end()) {
            f->second->removeFromSuperview();
            footers_.erase(f);
        }
    }
    if (selected_ && which.count(selected_->section))
        selected_.reset();
    computeGeometry();
    tile();
}

// This and the four methods after it just describe the change; applyUpdates decides whether to run
// it now or hold it for an open batch.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    Updates u;
    u.reloadedRows = indexPaths;
    u.animation = animation;
    applyUpdates(std::move(u));
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    Updates u;
    u.insertedRows = indexPaths;
    u.animation = animation;
    applyUpdates(std::move(u));
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                       TableViewRowAnimation animation) {
    Updates u;
    u.deletedRows = indexPaths;
    u.animation = animation;
    applyUpdates(std::move(u));
}

void TableView::insertSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    Updates u;
    u.insertedSections = sections;
    u.animation = animation;
    applyUpdates(std::move(u));
}

void TableView::deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    Updates u;
    u.deletedSections = sections;
    u.animation = animation;
    applyUpdates(std::move(u));
}

// Batches nest, and the changes are applied by the endUpdates that brings the depth back to zero.
void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ > 0)
        return;
    // pending_ is emptied before the changes are applied, so a batch opened from a callback starts
    // clean.
    Updates u = std::move(pending_);
    pending_ = Updates{};
    applyUpdates(std::move(u));
}

// Moves the table's own cells and selection. The data source is not told here; handleLongPress
// reports the finished drag through commitMove.
void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    ensureLoaded();
    if (!validIndexPath(from))
        return;
    // Rows between the two shift by one towards the old place.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    // First closes the gap at the old place, then opens one at the new. Moving row 1 to 3 sends
    // row 2 to 1 and row 3 to 2, while row 4 drops to 3 and returns to 4.
    auto shift = [&](IndexPath ip) -> IndexPath {
        if (ip == from)
            return to;
        IndexPath out = ip;
        if (ip.section == from.section && ip.row > from.row)
            --out.row;
        if (out.section == to.section && out.row >= to.row)
            ++out.row;
        return out;
    };
    for (auto& [ip, cell] : visible_)
        moved[shift(ip)] = cell;
    visible_ = std::move(moved);
    if (selected_)
        selected_ = shift(*selected_);
    computeGeometry();
    tile();
}

void TableView::applyUpdates(Updates u) {
    // Inside a batch the changes are only collected. An animation of None does not replace one
    // chosen earlier in the batch; otherwise the latest one counts.
    if (updateDepth_ > 0) {
        auto append = [](auto& into, const auto& from) {
            into.insert(into.end(), from.begin(), from.end());
        };
        append(pending_.insertedRows, u.insertedRows);
        append(pending_.deletedRows, u.deletedRows);
        append(pending_.reloadedRows, u.reloadedRows);
        append(pending_.insertedSections, u.insertedSections);
        append(pending_.deletedSections, u.deletedSections);
        if (u.animation != TableViewRowAnimation::None)
            pending_.animation = u.animation;
        return;
    }
    // There are no old rows to compare with, and a full load reads the data as it is after the
    // change.
    if (!loaded_) {
        reloadData();
        return;
    }
    auto keep = self<TableView>();
    auto source = dataSource();
    // Taken from the stored geometry, which still describes the table before the change;
    // computeGeometry will overwrite it.
    std::vector<long> oldCounts;
    for (auto& g : sections_)
        oldCounts.push_back(g.rows());

    // Section changes rebuild every cell; the counts are still checked.
    if (!u.insertedSections.empty() || !u.deletedSections.empty()) {
        long expected = static_cast<long>(oldCounts.size()) +
                        static_cast<long>(u.insertedSections.size()) -
                        static_cast<long>(u.deletedSections.size());
        long actual = source ? source->numberOfSectionsInTableView(*this) : 0;
        if (expected != actual)
            std::fprintf(stderr,
                         "ui: the table expected %ld sections after the update but has %ld\n",
                         expected, actual);
        reloadData();
        return;
    }

    // Deleted rows are numbered as before the update, inserted rows as after it.
    std::map<long, std::vector<long>> deleted, inserted;
    for (auto& ip : u.deletedRows)
        deleted[ip.section].push_back(ip.row);
    for (auto& ip : u.insertedRows)
        inserted[ip.section].push_back(ip.row);
    // Sorted for the searches in remap, which also needs insertions in ascending order. Repeated
    // rows are dropped so that they do not count twice in the check below.
    for (auto* m : {&deleted, &inserted}) {
        for (auto& [s, rows] : *m) {
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        }
    }
    // The data source must already answer the counts after the change.
    long sectionCount = source ? source->numberOfSectionsInTableView(*this) : 0;
    bool consistent = sectionCount == static_cast<long>(oldCounts.size());
    for (long s = 0; consistent && s < sectionCount; ++s) {
        long before = oldCounts[static_cast<std::size_t>(s)];
        long del = static_cast<long>(deleted[s].size());
        long ins = static_cast<long>(inserted[s].size());
        for (long r : deleted[s])
            consistent = consistent && r >= 0 && r < before;
        long after = source->tableViewNumberOfRowsInSection(*this, s);
        for (long r : inserted[s])
            consistent = consistent && r >= 0 && r < after;
        // A section of 5 rows with 1 deleted and 2 inserted must now have 6. Otherwise old cells
        // could not be matched to rows, and the whole table is reloaded.
        if (after != before - del + ins)
            consistent = false;
    }
    if (!consistent) {
        std::fprintf(
            stderr,
            "ui: row update does not match the data source's counts; reloading the table\n");
        reloadData();
        return;
    }

    // Gives a row's new index path, or nothing if it was deleted. With row 1 deleted and rows 0
    // and 3 inserted, old row 3 becomes 2 after the deletion, then 3 for the insertion at 0 and 4
    // for the one at 3.
    auto remap = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        auto& dels = deleted[ip.section];
        if (std::binary_search(dels.begin(), dels.end(), ip.row))
            return std::nullopt;
        long row = ip.row - static_cast<long>(std::lower_bound(dels.begin(), dels.end(), ip.row) -
                                              dels.begin());
        for (long r : inserted[ip.section]) {
            if (r <= row)
                ++row;
        }
        return IndexPath{ip.section, row};
    };
    std::set<IndexPath> reloaded;
    for (auto& ip : u.reloadedRows)
        reloaded.insert(ip);

    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [ip, cell] : visible_) {
        auto to = remap(ip);
        // Reloaded rows are matched by their index path before the update. Their cells go to the
        // pool without a fade, and tile asks for new ones; deleted rows leave with the chosen
        // animation.
        if (!to || reloaded.count(ip)) {
            enqueue(cell, ip, to ? TableViewRowAnimation::None : u.animation);
            continue;
        }
        moved[*to] = cell;
    }
    // Rekeyed before tiling, so that tile finds the surviving cells under their new index paths
    // and keeps them.
    visible_ = std::move(moved);
    // A deleted row maps to nothing, which clears the selection as well.
    if (selected_)
        selected_ = remap(*selected_);
    computeGeometry();
    if (u.animation == TableViewRowAnimation::None) {
        tile();
    } else {
        // Surviving cells still have their old frames, so the frames that tile sets inside the
        // block are what makes them slide.
        View::animateWithDuration(kRowAnimationDuration, [this] { tile(); });
    }
}

// Scrolling to rows.

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) {
        std::fprintf(stderr, "ui: no row %ld in section %ld to scroll to\n", indexPath.row,
                     indexPath.section);
        return;
    }
    Rect r = rectForRowAtIndexPath(indexPath);
    EdgeInsets in = contentInset();
    // The free area starts at the offset plus the top inset. With a height of 480, insets of 20
    // and 40 and a row from 880 to 924, the free height is 420 and the offset becomes 860 for Top,
    // 672 for Middle and 484 for Bottom.
    double visibleHeight = bounds().height() - in.top - in.bottom;
    double y = contentOffset().y;
    switch (position) {
        case TableViewScrollPosition::Top:
            y = r.y() - in.top;
            break;
        case TableViewScrollPosition::Middle:
            y = RectGetMidY(r) - visibleHeight / 2 - in.top;
            break;
        case TableViewScrollPosition::Bottom:
            y = RectGetMaxY(r) - visibleHeight - in.top;
            break;
        // Scrolls just far enough to bring the row into the free area, and leaves the offset alone
        // if it already fits.
        case TableViewScrollPosition::None:
            if (r.y() < y + in.top)
                y = r.y() - in.top;
            else if (RectGetMaxY(r) > y + in.top + visibleHeight)
                y = RectGetMaxY(r) - visibleHeight - in.top;
            break;
    }
    // Rows near either end may not reach the requested position, because the offset stays within
    // the scroll limits.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// Selection.

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition scrollPosition) {
    ensureLoaded();
    if (selected_ && (!indexPath || *selected_ != *indexPath)) {
        if (auto cell = cellForRowAtIndexPath(*selected_))
            cell->setSelected(false, animated);
    }
    selected_.reset();
    if (!indexPath || !validIndexPath(*indexPath))
        return;
    selected_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setSelected(true, animated);
    // None means no scrolling here, whereas scrollToRowAtIndexPath would still bring the row into
    // sight.
    if (scrollPosition != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, scrollPosition, animated);
}

// The cell's look is cleared even when selected_ names another row; selected_ itself is reset just
// for a match.
void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
    if (selected_ && *selected_ == indexPath)
        selected_.reset();
}

void TableView::handleTap() {
    if (!allowsSelection_ || editing_ || movingView_)
        return;
    auto keep = self<TableView>();
    auto ip = indexPathForRowAtPoint(tap_->locationInView(this));
    if (!ip)
        return;
    auto del = delegate();
    // The delegate can refuse by returning nothing or send the selection to another row, so its
    // answer is checked again.
    std::optional<IndexPath> target = del ? del->tableViewWillSelectRowAtIndexPath(*this, *ip) : ip;
    if (!target || !validIndexPath(*target))
        return;
    // The old row is deselected and reported before the new one is selected. A tap on the row
    // already selected skips this but still reports a selection.
    if (selected_ && *selected_ != *target) {
        IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (del)
            del->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    selectRowAtIndexPath(target, false, TableViewScrollPosition::None);
    if (del)
        del->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// Reordering.

void TableView::setAllowsLongPressReordering(bool enabled) {
    reorderingEnabled_ = enabled;
    // The recognizer is made once, on the first enabling, and after that is just switched on and
    // off.
    if (enabled && !longPress_) {
        longPress_ = std::make_shared<LongPressGestureRecognizer>();
        longPress_->addHandler([this](GestureRecognizer&) { handleLongPress(); });
        addGestureRecognizer(longPress_);
    }
    if (longPress_)
        longPress_->setEnabled(enabled);
}

// Without a data source no row can be moved.
bool TableView::canMoveRowAtIndexPath(const IndexPath& indexPath) {
    auto source = dataSource();
    return source && source->tableViewCanMoveRowAtIndexPath(*this, indexPath);
}

void TableView::commitMove(const IndexPath& fromIndexPath, const IndexPath& toIndexPath) {
    if (auto source = dataSource())
        source->tableViewMoveRowAtIndexPath(*this, fromIndexPath, toIndexPath);
}

void TableView::handleLongPress() {
    auto keep = self<TableView>();
    Point p = longPress_->locationInView(this);
    switch (longPress_->state()) {
        case S::Began: {
            auto ip = indexPathForRowAtPoint(p);
            if (!ip || !canMoveRowAtIndexPath(*ip))
                return;
            auto cell = cellForRowAtIndexPath(*ip);
            if (!cell)
                return;
            // Out of visible_, the cell is neither repositioned nor pooled by tile, and it stays a
            // subview that follows the finger.
            visible_.erase(*ip);
            movingView_ = cell;
            moveSource_ = ip;
            placeholder_ = ip;
            // Keeps the grabbed spot under the finger: a press at y 100 on a cell at 88 stores 12,
            // so a finger at 150 puts the cell at 138.
            moveGrabOffset_ = {0, p.y - cell->frame().y()};
            cell->setAlpha(0.8);
            tile();
            break;
        }
        case S::Changed: {
            if (!movingView_ || !placeholder_)
                return;
            Rect f = movingView_->frame();
            movingView_->setFrame(Rect(f.x(), p.y - moveGrabOffset_.y, f.width(), f.height()));
            // The row under the finger, in the same section, is where the row would go.
            auto& g = sections_[static_cast<std::size_t>(placeholder_->section)];
            // Holds the finger's position within the section's rows. The end of the last row
            // already lies outside it, hence the small step back.
            double y = std::clamp(p.y, g.rowY.front(), g.rowY.back() - 0.001);
            auto under = indexPathsForRowsInRect(Rect(0, y, 1, 0.001));
            if (under.empty() || under.front().section != placeholder_->section)
                return;
            // The adjusted target is used if it is a valid row of the same section and differs
            // from the present gap, so small finger movements cause no work.
            IndexPath to = targetIndexPathForMove(*moveSource_, under.front());
            if (to == *placeholder_ || !validIndexPath(to) || to.section != placeholder_->section)
                return;
            IndexPath from = *placeholder_;
            // Set before the move, because the tiling at its end must leave the gap at the new
            // place.
            placeholder_ = to;
            moveRowAtIndexPath(from, to);
            break;
        }
        case S::Ended:
        case S::Cancelled: {
            if (!movingView_ || !placeholder_)
                return;
            auto cell = std::static_pointer_cast<TableViewCell>(movingView_);
            // Copied and then cleared before tiling, so that tile treats the row as an ordinary
            // one again.
            IndexPath at = *placeholder_;
            IndexPath source = *moveSource_;
            movingView_.reset();
            placeholder_.reset();
            moveSource_.reset();
            // A cell may stand in at the placeholder. It goes to the pool so that the dragged cell
            // can take its entry.
            if (auto stand = visible_.find(at); stand != visible_.end()) {
                auto placeholderCell = stand->second;
                visible_.erase(stand);
                enqueue(placeholderCell, at, TableViewRowAnimation::None);
            }
            cell->setAlpha(1);
            cell->setFrame(rectForRowAtIndexPath(at));
            // Entered before tiling, so the data source is not asked for another cell for this
            // row.
            visible_[at] = cell;
            tile();
            // The data source hears of the drag once, from its first row to its last, and not at
            // all if the cell came back to where it started.
            if (at != source)
                commitMove(source, at);
            break;
        }
        default:
            break;
    }
}

}  // namespace ui
