#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {

// A finger that moves less than this taps.
constexpr double kPickerTapSlop = 4.0;
constexpr double kPickerRowInset = 4.0;

graphics::Color pickerBandLineColor() {
    return graphics::Color::rgb255(200, 199, 204);
}

}  // namespace

double PickerViewDelegate::pickerViewRowHeightForComponent(PickerView&, long) {
    return PickerView::kDefaultRowHeight;
}

std::optional<std::string> PickerViewDelegate::pickerViewTitleForRow(PickerView&, long, long) {
    return std::nullopt;
}

std::shared_ptr<View> PickerViewDelegate::pickerViewViewForRow(PickerView&, long, long,
                                                               const std::shared_ptr<View>&) {
    return nullptr;
}

PickerView::PickerView() : View(Rect(0, 0, 320, kHeight)) {
    setUp();
}

PickerView::PickerView(const Rect& frame) : View(frame) {
    setUp();
}

PickerView::~PickerView() = default;

void PickerView::setUp() {
    setClipsToBounds(true);
    setBackgroundColor(graphics::Color::white());
    bandTopLine_ = std::make_shared<View>();
    bandBottomLine_ = std::make_shared<View>();
    for (const auto& line : {bandTopLine_, bandBottomLine_}) {
        line->setBackgroundColor(pickerBandLineColor());
        line->setUserInteractionEnabled(false);
        addSubview(line);
    }
}

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate) {
    delegate_ = delegate;
    reloadAllComponents();
}

long PickerView::numberOfComponents() const {
    auto dataSource = dataSource_.lock();
    // One component is shown, whatever more the data source declares.
    return dataSource
               ? std::min(
                     1L, dataSource->numberOfComponentsInPickerView(const_cast<PickerView&>(*this)))
               : 0;
}

long PickerView::numberOfRowsInComponent(long component) const {
    return component == 0 ? rows_ : 0;
}

double PickerView::rowHeight() const {
    auto delegate = delegate_.lock();
    double height =
        delegate ? delegate->pickerViewRowHeightForComponent(const_cast<PickerView&>(*this), 0)
                 : kDefaultRowHeight;
    return height > 0 ? height : kDefaultRowHeight;
}

Size PickerView::rowSizeForComponent(long) const {
    return {bounds().width(), rowHeight()};
}

double PickerView::bandTop() const {
    return std::floor((bounds().height() - rowHeight()) / 2);
}

long PickerView::selectedRowInComponent(long component) const {
    return component == 0 && rows_ > 0 ? selected_ : -1;
}

long PickerView::nearestRow(double offset) const {
    if (rows_ <= 0)
        return 0;
    return std::clamp(std::lround(offset / rowHeight()), 0L, rows_ - 1);
}

void PickerView::selectRow(long row, long inComponent, bool animated) {
    if (inComponent != 0 || rows_ <= 0)
        return;
    dragging_ = false;
    settleOn(std::clamp(row, 0L, rows_ - 1), animated, false);
}

void PickerView::settleOn(long row, bool animated, bool tellDelegate) {
    const bool changed = row != selected_;
    selected_ = row;
    offset_ = row * rowHeight();
    const unsigned generation = ++settleGeneration_;
    if (!animated || !View::areAnimationsEnabled()) {
        settling_ = false;
        placeRows(false);
        if (tellDelegate && changed) {
            if (auto delegate = delegate_.lock())
                delegate->pickerViewDidSelectRow(*this, row, 0);
        }
        return;
    }
    settling_ = true;
    std::weak_ptr<PickerView> weak = self<PickerView>();
    View::animateWithDuration(
        kSettleDuration,
        [weak] {
            if (auto picker = weak.lock())
                picker->placeRows(false);
        },
        [weak, generation, row, tellDelegate, changed](bool) {
            auto picker = weak.lock();
            // A later drag or selection took over.
            if (!picker || picker->settleGeneration_ != generation)
                return;
            picker->settling_ = false;
            if (tellDelegate && changed) {
                if (auto delegate = picker->delegate_.lock())
                    delegate->pickerViewDidSelectRow(*picker, row, 0);
            }
        });
}

std::shared_ptr<View> PickerView::viewForRow(long row, long forComponent) const {
    if (forComponent != 0)
        return nullptr;
    auto it = visible_.find(row);
    return it == visible_.end() ? nullptr : it->second;
}

void PickerView::reloadAllComponents() {
    auto dataSource = dataSource_.lock();
    rows_ = dataSource && numberOfComponents() > 0
                ? std::max(0L, dataSource->pickerViewNumberOfRowsInComponent(*this, 0))
                : 0;
    selected_ = rows_ > 0 ? std::clamp(selected_, 0L, rows_ - 1) : 0;
    offset_ = selected_ * rowHeight();
    placeRows(true);
}

void PickerView::reloadComponent(long component) {
    if (component == 0)
        reloadAllComponents();
}

std::shared_ptr<View> PickerView::makeRowView(long row, const std::shared_ptr<View>& reusing) {
    auto delegate = delegate_.lock();
    std::shared_ptr<View> view;
    if (delegate)
        view = delegate->pickerViewViewForRow(*this, row, 0, reusing);
    if (view)
        return view;
    auto label = std::dynamic_pointer_cast<Label>(reusing);
    if (!label) {
        label = std::make_shared<Label>();
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(graphics::Color::clear());
    }
    auto title = delegate ? delegate->pickerViewTitleForRow(*this, row, 0) : std::nullopt;
    label->setText(title.value_or(std::string()));
    label->setAccessibilityLabel(title);
    return label;
}

void PickerView::placeRows(bool reloadVisible) {
    const double height = rowHeight();
    const double top = bandTop();
    const double width = bounds().width();
    bandTopLine_->setFrame({0, top, width, 0.5});
    bandBottomLine_->setFrame({0, top + height - 0.5, width, 0.5});
    // Rows whose frames meet the bounds.
    long first = rows_;
    long last = -1;
    if (rows_ > 0) {
        first = std::max(0L, long(std::floor((offset_ - top) / height)));
        last = std::min(rows_ - 1, long(std::ceil((offset_ - top + bounds().height()) / height)));
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromSuperview();
            reusable_.push_back(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (long row = first; row <= last; ++row) {
        auto found = visible_.find(row);
        std::shared_ptr<View> view;
        if (found == visible_.end() || reloadVisible) {
            std::shared_ptr<View> reusing;
            if (found != visible_.end()) {
                reusing = found->second;
            } else if (!reusable_.empty()) {
                reusing = reusable_.back();
                reusable_.pop_back();
            }
            view = makeRowView(row, reusing);
            if (reusing && reusing != view)
                reusing->removeFromSuperview();
            visible_[row] = view;
        } else {
            view = found->second;
        }
        view->setFrame(
            {kPickerRowInset, top + row * height - offset_, width - 2 * kPickerRowInset, height});
        if (view->superview().get() != this)
            insertSubview(view, 0);
    }
}

void PickerView::layoutSubviews() {
    View::layoutSubviews();
    placeRows(false);
}

std::shared_ptr<View> PickerView::hitTest(Point point, const Event* withEvent) {
    // The wheel takes every touch inside it, whatever row views lie there.
    auto hit = View::hitTest(point, withEvent);
    return hit ? self<View>() : nullptr;
}

void PickerView::touchesBegan(const TouchSet& touches, const Event*) {
    if (touches.empty() || rows_ <= 0)
        return;
    ++settleGeneration_;
    settling_ = false;
    touchStartY_ = touches.front()->locationInView(this).y;
    offsetAtTouchStart_ = offset_;
}

void PickerView::touchesMoved(const TouchSet& touches, const Event*) {
    if (touches.empty() || rows_ <= 0)
        return;
    const double moved = touches.front()->locationInView(this).y - touchStartY_;
    if (!dragging_ && std::abs(moved) < kPickerTapSlop)
        return;
    dragging_ = true;
    // The rows follow the finger, half a row beyond either end at most.
    const double height = rowHeight();
    offset_ =
        std::clamp(offsetAtTouchStart_ - moved, -height / 2, (rows_ - 1) * height + height / 2);
    placeRows(false);
}

void PickerView::touchesEnded(const TouchSet& touches, const Event*) {
    if (touches.empty() || rows_ <= 0)
        return;
    if (dragging_) {
        dragging_ = false;
        settleOn(nearestRow(offset_), true, true);
        return;
    }
    // A tap: the row under the finger comes into the band.
    const double y = touches.front()->locationInView(this).y;
    const long row = long(std::floor((y - bandTop() + offset_) / rowHeight()));
    settleOn(std::clamp(row, 0L, rows_ - 1), true, true);
}

void PickerView::touchesCancelled(const TouchSet&, const Event*) {
    if (rows_ <= 0)
        return;
    dragging_ = false;
    settleOn(nearestRow(offset_), true, true);
}

}  // namespace ui
