#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {

class LongPressGestureRecognizer;
class Nib;
class TapGestureRecognizer;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// Rows in sections, asked of a data source. Only the rows on screen have cells: a cell
// scrolled off goes to a pool under its reuse identifier and is handed out again by
// dequeueReusableCellWithIdentifier. A tap on a row selects it and tells the delegate.
class TableView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    static constexpr double kDefaultRowHeight = 44.0;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    // Also the scroll delegate.
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Below zero: chosen by the table (taller with a title, some space when grouped).
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    std::optional<graphics::Color> separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const std::optional<graphics::Color>& color) { separatorColor_ = color; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    // Above the first section; set it again after changing its height.
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<View>& view);

    // Cells. A prototype factory is a storyboard's cell (awakeFromNib is called on each
    // one made); a class is made with the default style; a nib's first object is the cell.
    void registerPrototype(const std::string& identifier, CellFactory factory);
    template <class T>
    void registerClass(const std::string& identifier) {
        registerFactory(
            identifier,
            [identifier] { return std::make_shared<T>(TableViewCellStyle::Default, identifier); },
            false);
    }
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& forCellReuseIdentifier);
    // A pooled cell, else a new one from the registration; null when neither exists.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Never null: a default-style cell (and a log line) when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& forIndexPath);

    // Data.
    void reloadData();
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation withRowAnimation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation withRowAnimation);
    // The data source must already answer the new counts. A change that does not add
    // up is logged and the table reloads instead.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation withRowAnimation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation withRowAnimation);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation withRowAnimation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation withRowAnimation);
    void moveRowAtIndexPath(const IndexPath& indexPath, const IndexPath& toIndexPath);
    // Changes between these are applied together at the end.
    void beginUpdates();
    void endUpdates();

    long numberOfSections();
    long numberOfRowsInSection(long section);

    // Geometry, in content coordinates.
    Rect rectForSection(long section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(long section);
    Rect rectForFooterInSection(long section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell) const {
        return indexPathForCell(cell.get());
    }
    // The cell of a row on screen; null otherwise.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header view on screen for a section, if any.
    std::shared_ptr<View> headerViewForSection(long section) const;

    void scrollToRowAtIndexPath(const IndexPath& indexPath,
                                TableViewScrollPosition atScrollPosition, bool animated);

    // Selection (one row at a time).
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Rows that may move (the data source says which) are picked up by a long press and
    // follow the finger; a placeholder keeps their place, the rows between make way, and
    // the data source hears of the move once, when the row is dropped.
    bool allowsLongPressReordering() const { return reorderingEnabled_; }
    void setAllowsLongPressReordering(bool enabled);
    // The cell being dragged and the empty place it left, while a move is in progress.
    std::shared_ptr<View> movingRowView() const { return movingView_; }
    std::optional<IndexPath> placeholderIndexPath() const { return placeholder_; }

    // How many cells exist now: on screen, pooled, and on their way out.
    std::size_t numberOfLiveCells() const;

    void layoutSubviews() override;

  protected:
    void contentOffsetDidChange() override;
    // Reordering hooks: which rows may be picked up, where a row may go, and the move
    // once the row is dropped somewhere else (the data source's, by default).
    virtual bool canMoveRowAtIndexPath(const IndexPath& indexPath);
    virtual IndexPath targetIndexPathForMove(const IndexPath& fromIndexPath,
                                             const IndexPath& proposed) {
        return proposed;
    }
    virtual void commitMove(const IndexPath& fromIndexPath, const IndexPath& toIndexPath);
    // Whether the placeholder's row asks the data source for a cell (else it stays empty).
    virtual bool showsCellAtPlaceholder() const { return false; }

  private:
    struct SectionGeometry {
        double headerY = 0;
        double headerHeight = 0;
        std::vector<double> rowY;  // rows + 1 boundaries, absolute
        double footerHeight = 0;
        std::optional<std::string> title;
        std::optional<std::string> footerTitle;
        long rows() const { return rowY.empty() ? 0 : static_cast<long>(rowY.size()) - 1; }
        double endY() const { return rowY.back() + footerHeight; }
    };
    struct Updates {
        std::vector<IndexPath> insertedRows, deletedRows, reloadedRows;
        std::vector<long> insertedSections, deletedSections;
        TableViewRowAnimation animation = TableViewRowAnimation::None;
    };

    void setUp();
    void registerFactory(const std::string& identifier, CellFactory factory, bool awake);
    void ensureLoaded();
    void computeGeometry();
    void tile();
    void tileHeaderFooter(long section, bool footer, double y, double height, double top,
                          double bottom, std::map<long, std::shared_ptr<View>>& visible);
    void enqueue(const std::shared_ptr<TableViewCell>& cell, const IndexPath& at,
                 TableViewRowAnimation animation);
    void dropHeadersAndFooters();
    void applyUpdates(Updates updates);
    bool validIndexPath(const IndexPath& indexPath) const;
    void handleTap();
    void handleLongPress();
    void layoutChrome();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = -1;
    double sectionFooterHeight_ = -1;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    std::optional<graphics::Color> separatorColor_;
    bool allowsSelection_ = true;
    bool editing_ = false;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;

    struct Registration {
        CellFactory factory;
        bool awake = false;
    };
    std::map<std::string, Registration> registrations_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::vector<std::shared_ptr<TableViewCell>> leaving_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, std::shared_ptr<View>> headers_;
    std::map<long, std::shared_ptr<View>> footers_;

    bool loaded_ = false;
    bool tiling_ = false;
    std::vector<SectionGeometry> sections_;
    double footerViewY_ = 0;
    std::optional<IndexPath> selected_;
    int updateDepth_ = 0;
    Updates pending_;

    std::shared_ptr<TapGestureRecognizer> tap_;
    std::shared_ptr<LongPressGestureRecognizer> longPress_;
    bool reorderingEnabled_ = false;
    std::shared_ptr<View> movingView_;
    std::optional<IndexPath> placeholder_;
    std::optional<IndexPath> moveSource_;
    Point moveGrabOffset_;
};

}  // namespace ui
