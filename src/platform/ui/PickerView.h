#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

// Where the rows of a picker come from.
class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long pickerViewNumberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

// How the rows look and what a choice does. Optional methods answer what the picker
// does without them.
class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    virtual double pickerViewRowHeightForComponent(PickerView& pickerView, long component);
    // The row's text, shown in a centred label when no view is given for the row.
    virtual std::optional<std::string> pickerViewTitleForRow(PickerView& pickerView, long row,
                                                             long forComponent);
    // The view that shows `row`; `reusingView` is a view the picker no longer shows (or
    // the row's own former view on a reload), null when there is none. Null: the title.
    virtual std::shared_ptr<View> pickerViewViewForRow(PickerView& pickerView, long row,
                                                       long forComponent,
                                                       const std::shared_ptr<View>& reusingView);
    // A choice of the user's: a drag or a tap that settled on another row.
    virtual void pickerViewDidSelectRow(PickerView& pickerView, long row, long inComponent) {}
};

// A wheel of rows, one component: the chosen row sits in the band across the middle. The
// user drags the rows, which follow the finger and, on release, settle on the row nearest
// the band; a tap above or below the band moves that row in. The settling is an animation
// on the clock, after which the delegate hears of the new choice. Rows are views the
// delegate makes, reused once they leave the visible part.
class PickerView : public View {
  public:
    static constexpr double kHeight = 216.0;
    static constexpr double kDefaultRowHeight = 32.0;
    static constexpr double kSettleDuration = 0.25;

    PickerView();
    explicit PickerView(const Rect& frame);
    ~PickerView() override;

    void setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource);
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate);

    long numberOfComponents() const;
    long numberOfRowsInComponent(long component) const;
    // The size a row view gets: the picker's width and the row height.
    Size rowSizeForComponent(long component) const;
    // -1 when the component has no rows.
    long selectedRowInComponent(long component) const;
    // Moves `row` (clamped to the rows there are) into the band; the delegate is not told.
    void selectRow(long row, long inComponent, bool animated);
    // The view showing `row`, while it is visible.
    std::shared_ptr<View> viewForRow(long row, long forComponent) const;
    void reloadAllComponents();
    void reloadComponent(long component);

    // True from the finger's first move until the rows have settled.
    bool isMoving() const { return dragging_ || settling_; }

    std::shared_ptr<View> hitTest(Point point, const Event* withEvent = nullptr) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void layoutSubviews() override;

  private:
    void setUp();
    double rowHeight() const;
    double bandTop() const;
    // Shows the rows the offset brings into view, reusing those it takes out.
    void placeRows(bool reloadVisible);
    std::shared_ptr<View> makeRowView(long row, const std::shared_ptr<View>& reusing);
    void settleOn(long row, bool animated, bool tellDelegate);
    long nearestRow(double offset) const;

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    long rows_ = 0;
    long selected_ = 0;
    // How far the rows have moved up: row r is in the band at r times the row height.
    double offset_ = 0;
    std::map<long, std::shared_ptr<View>> visible_;
    std::vector<std::shared_ptr<View>> reusable_;
    std::shared_ptr<View> bandTopLine_;
    std::shared_ptr<View> bandBottomLine_;
    bool dragging_ = false;
    bool settling_ = false;
    unsigned settleGeneration_ = 0;
    double touchStartY_ = 0;
    double offsetAtTouchStart_ = 0;
};

}  // namespace ui
