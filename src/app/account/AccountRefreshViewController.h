/*
 * Declares the account refresh screen, which acts as delegate and data source of its own picker. A
 * chosen row travels from the wheel or the arrow buttons into one stored number, and from there to
 * the reset once the member confirms. The views exist only after viewDidLoad, so the handlers and
 * the picker state must not be used before it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/social/SNSSettingBaseViewController.h"
#include "platform/ui/PickerView.h"

namespace ui {
// Forward declarations are enough for shared pointers and references. PickerView.h is included in
// full because the class derives from its delegate and data source.
class BarButtonItem;
class Button;
class Label;
class SegmentedControl;
class Toolbar;
class View;
}  // namespace ui

// The last step of an account refresh: the member, identified just before, picks one of
// seven reasons on a picker that slides up from the bottom, confirms, and the service
// resets the account; the screen then shows its completion texts with no way back but
// the tab bar.
class AccountRefreshViewController : public SNSSettingBaseViewController,
                                     public ui::PickerViewDelegate,
                                     public ui::PickerViewDataSource {
  public:
    static constexpr const char* kStoryboardName = "SettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "AccountRefresh";
    // Seconds for the panel's slide, the same up and down.
    static constexpr double kPanelDuration = 0.2;

    // Registers the scene (once).
    static void registerStoryboard();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Needs the labels and the refresh button to exist, so it may run only after buildViews.
    void localized();
    // Puts target below base with margin between them, leaving its x and size alone.
    static void rePositionViewWithBase(const ui::View& base, ui::View& target, double margin);

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::shared_ptr<ui::View> pickerViewViewForRow(
        ui::PickerView& pickerView, long row, long forComponent,
        const std::shared_ptr<ui::View>& reusingView) override;
    // Ignores a row outside the reasons; otherwise updates both the stored row and the text on the
    // form.
    void pickerViewDidSelectRow(ui::PickerView& pickerView, long row, long inComponent) override;

    void tapOpenPicker(const std::shared_ptr<ui::Button>& sender);
    void tapPickerRightButton(ui::BarButtonItem& sender);
    // Accepts a null sender and then reads the screen's own segment.
    void tapPickerLeftSeg(const std::shared_ptr<ui::SegmentedControl>& sender);
    void tapRefresh(const std::shared_ptr<ui::Button>& sender);
    void tapNaviBackBtn();

    std::int32_t selectedRow() const { return selectedRow_; }
    // Stores the number alone; the wheel and the text on the form do not follow. The next
    // viewWillAppear sets it back to 0.
    void setSelectedRow(std::int32_t row) { selectedRow_ = row; }
    const std::vector<std::string>& reasons() const { return reasons_; }
    std::shared_ptr<ui::View> refreshView() const { return refreshView_; }
    std::shared_ptr<ui::View> completeView() const { return completeView_; }
    std::shared_ptr<ui::View> pickerView() const { return pickerView_; }
    std::shared_ptr<ui::PickerView> reasonPicker() const { return reasonPicker_; }
    std::shared_ptr<ui::Label> reasonLabel() const { return reasonLabel_; }
    std::shared_ptr<ui::SegmentedControl> pickerLeftSegment() const { return pickerLeftSegment_; }
    // True while the panel stands inside the screen.
    bool isPickerOpen();

  private:
    void buildViews();
    // The completion may be null, and it runs even when the panel was closed already.
    void closePicker(std::function<void()> completion);
    void refreshSucceeded();
    void setMainTabBarHidden(bool hidden);

    // Filled in viewDidLoad and empty before it. The position of a text is its picker row and its
    // reason number.
    std::vector<std::string> reasons_;
    // Counted from zero and sent to the service as the reason.
    std::int32_t selectedRow_ = 0;
    // The form. Once loaded, either this or completeView_ is visible, not both.
    std::shared_ptr<ui::View> refreshView_;
    std::shared_ptr<ui::Label> topLabel_;
    std::shared_ptr<ui::Label> middleLabel_;
    std::shared_ptr<ui::Label> bottomLabel_;
    // The row on the form that shows the chosen reason, with openPickerButton_ lying over all of
    // it.
    std::shared_ptr<ui::View> reasonsView_;
    std::shared_ptr<ui::Label> reasonLabel_;
    std::shared_ptr<ui::Button> openPickerButton_;
    std::shared_ptr<ui::Button> refreshButton_;
    std::shared_ptr<ui::View> completeView_;
    std::shared_ptr<ui::Label> nextTopLabel_;
    std::shared_ptr<ui::Label> nextMiddleLabel_;
    std::shared_ptr<ui::Label> nextBottomLabel_;
    // Holds the toolbar and the wheel. Its y position alone tells whether the picker is open.
    std::shared_ptr<ui::View> pickerView_;
    std::shared_ptr<ui::Toolbar> pickerTool_;
    std::shared_ptr<ui::SegmentedControl> pickerLeftSegment_;
    std::shared_ptr<ui::BarButtonItem> pickerRightCompleteButton_;
    std::shared_ptr<ui::PickerView> reasonPicker_;
};
