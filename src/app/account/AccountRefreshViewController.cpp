/*
 * Builds the account refresh screen in code and takes the member from choosing a reason to the
 * completion texts. Two containers share one area, the form and the completion page, and a picker
 * panel waits below the bottom edge. viewDidLoad creates the views, then fills in texts and
 * reasons; viewWillAppear measures those texts and stacks the views by their fitted heights, so it
 * depends on that order. The wheel and the arrow buttons both write selectedRow_, which the
 * confirmed alert sends as the reason. On success the form gives way to the completion page; on
 * failure it stays.
 */
#include "app/account/AccountRefreshViewController.h"

#include <algorithm>

#include "app/service/LRVAccountManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"

namespace {

// The reasons are numbered from zero, so the text keys run from 00 to 06.
constexpr int kReasonCount = 7;
constexpr double kSide = 15;
constexpr double kToolbarHeight = 44;

std::string refreshText(const char* key) {
    return foundation::localizedString(key);
}

// The width is 320 - 2 * 15 = 290 points. Zero lines means no limit, so the text may wrap; the
// height of 20 only holds until fitHeight measures the text.
std::shared_ptr<ui::Label> explanationLabel(double y, double size, bool bold) {
    auto label = std::make_shared<ui::Label>(ui::Rect{kSide, y, 320 - 2 * kSide, 20});
    label->setNumberOfLines(0);
    label->setFont(bold ? graphics::Font::boldSystemFont(size) : graphics::Font::systemFont(size));
    label->setTextColor(graphics::Color::rgb255(68, 68, 68));
    label->setBackgroundColor(graphics::Color::clear());
    return label;
}

// The label's height fitted to its text, at its width.
void fitHeight(ui::Label& label) {
    auto frame = label.frame();
    // The large height leaves the text unbounded, so that the width alone decides how many lines
    // it takes.
    frame.size.height = label.sizeThatFits({frame.width(), 9999}).height;
    label.setFrame(frame);
}

}  // namespace

void AccountRefreshViewController::registerStoryboard() {
    BaseScreenSupport::registerSceneOnce<AccountRefreshViewController>(kStoryboardName,
                                                                       kStoryboardIdentifier);
}

// buildViews comes first because localized and the lines after it use the views without a null
// check.
void AccountRefreshViewController::viewDidLoad() {
    SNSSettingBaseViewController::viewDidLoad();
    buildViews();
    localized();
    reasons_.clear();
    // The index serves three times: as the number in the text key, as the picker row and as the
    // reason given to the reset. Reordering the texts would change what a chosen reason means to
    // the service.
    for (int i = 0; i < kReasonCount; ++i)
        reasons_.push_back(refreshText(foundation::format("REFRESH_REASON_TEXT_%02d", i).c_str()));
    auto me = self<AccountRefreshViewController>();
    // The picker gets its data source once the reasons are filled, so a row count asked for from
    // here on is seven rather than zero.
    reasonPicker_->setDelegate(me);
    reasonPicker_->setDataSource(me);
    refreshView_->setHidden(false);
    completeView_->setHidden(true);
    setNavigationBarTitle(refreshText("REFRESH_SCREEN_TITLE"));
    setNavigationBarRightDummy();
    getNavigationBarBackBtn()->addTarget(this, &AccountRefreshViewController::tapNaviBackBtn,
                                         ui::ControlEventTouchUpInside);
}

void AccountRefreshViewController::buildViews() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    const ui::Rect area = LRVUtilities::boundsBelowTopBars(*this);
    refreshView_ = std::make_shared<ui::View>(area);
    completeView_ = std::make_shared<ui::View>(area);
    // Both containers get the same frame and resizing mask, so showing one instead of the other
    // needs no new layout.
    for (const auto& container : {refreshView_, completeView_}) {
        container->setBackgroundColor(graphics::Color::clear());
        container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                       ui::ViewAutoresizingFlexibleHeight);
        view()->addSubview(container);
    }
    topLabel_ = explanationLabel(20, 14, true);
    // A y of 0 is provisional here and below: viewWillAppear places these views under one another.
    // Only the top label of each page keeps its y of 20.
    middleLabel_ = explanationLabel(0, 13, false);
    bottomLabel_ = explanationLabel(0, 13, false);
    reasonsView_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 44});
    reasonsView_->setBackgroundColor(graphics::Color::white());
    // The text takes 320 - 30 - 20 = 270 points, from 15 to 285, which leaves room at the right
    // for the arrow of the button.
    reasonLabel_ = std::make_shared<ui::Label>(ui::Rect{kSide, 0, 320 - 2 * kSide - 20, 44});
    reasonLabel_->setFont(graphics::Font::systemFont(15));
    // Reason 00 matches the initial selectedRow_ of 0, so the text shown and the reason sent agree
    // even if the member never opens the picker.
    reasonLabel_->setText(refreshText("REFRESH_REASON_TEXT_00"));
    openPickerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The button covers the whole row and is added after the label, so a tap anywhere on the row
    // opens the picker, not just one on the arrow.
    openPickerButton_->setFrame({0, 0, 320, 44});
    openPickerButton_->setTitle(std::string("▼"), ui::ControlStateNormal);
    openPickerButton_->setTitleColor(graphics::Color::rgb255(150, 150, 150),
                                     ui::ControlStateNormal);
    openPickerButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    openPickerButton_->setContentEdgeInsets({0, 0, 0, kSide});
    // The title is a bare arrow, so a screen reader needs words of its own.
    openPickerButton_->setAccessibilityLabel(refreshText("REFRESH_BOTTOM_LABEL_TEXT"));
    openPickerButton_->addTarget(this, &AccountRefreshViewController::tapOpenPicker,
                                 ui::ControlEventTouchUpInside);
    reasonsView_->addSubview(reasonLabel_);
    reasonsView_->addSubview(openPickerButton_);
    refreshButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    refreshButton_->setFrame({kSide + 5, 0, 320 - 2 * kSide - 10, 44});
    // The 40 points at the left and 36 at the right keep their shape; only the middle of the image
    // stretches to the button's width of 280.
    refreshButton_->setBackgroundImage(
        graphics::Image::named("c_welcome_btn_lirvane_ON.png")
            .resizableImage({0, 40, 0, 36}, graphics::ResizingMode::Stretch),
        ui::ControlStateNormal);
    refreshButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    refreshButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    refreshButton_->addTarget(this, &AccountRefreshViewController::tapRefresh,
                              ui::ControlEventTouchUpInside);
    for (const auto& item : std::vector<std::shared_ptr<ui::View>>{
             topLabel_, middleLabel_, bottomLabel_, reasonsView_, refreshButton_})
        refreshView_->addSubview(item);
    nextTopLabel_ = explanationLabel(20, 15, true);
    nextMiddleLabel_ = explanationLabel(0, 13, false);
    nextBottomLabel_ = explanationLabel(0, 13, false);
    for (const auto& label : {nextTopLabel_, nextMiddleLabel_, nextBottomLabel_})
        completeView_->addSubview(label);

    // The panel: a toolbar over the picker, kept below the screen until opened.
    const double width = view()->bounds().width();
    // The panel's top starts at the view's height, just out of sight. It belongs to the screen's
    // view and not to the form, and is added last, so it slides over both containers.
    pickerView_ = std::make_shared<ui::View>(
        ui::Rect{0, view()->bounds().height(), width, kToolbarHeight + ui::PickerView::kHeight});
    pickerView_->setBackgroundColor(graphics::Color::white());
    pickerTool_ = std::make_shared<ui::Toolbar>(ui::Rect{0, 0, width, kToolbarHeight});
    pickerTool_->setBackgroundColor(graphics::Color::rgb255(247, 247, 247));
    pickerLeftSegment_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"▲", "▼"});
    pickerLeftSegment_->setFrame({0, 0, 90, 30});
    // A momentary segment does not stay selected, so the same arrow can be tapped again and again
    // and report each tap.
    pickerLeftSegment_->setMomentary(true);
    pickerLeftSegment_->setAccessibilityLabel(std::string("Previous or next reason"));
    pickerLeftSegment_->addTarget(this, &AccountRefreshViewController::tapPickerLeftSeg,
                                  ui::ControlEventValueChanged);
    pickerRightCompleteButton_ = std::make_shared<ui::BarButtonItem>(
        refreshText("RIDD_SURVEY_KEYBOARDDONE"), ui::BarButtonItemStyle::Done);
    // The screen owns the button and the button owns its handler; a strong pointer here would keep
    // the screen alive for good.
    std::weak_ptr<AccountRefreshViewController> weak = self<AccountRefreshViewController>();
    pickerRightCompleteButton_->setHandler([weak](ui::BarButtonItem& item) {
        if (auto screen = weak.lock())
            screen->tapPickerRightButton(item);
    });
    pickerTool_->setItems(
        {std::make_shared<ui::BarButtonItem>(pickerLeftSegment_),
         std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
         pickerRightCompleteButton_});
    reasonPicker_ = std::make_shared<ui::PickerView>(
        ui::Rect{0, kToolbarHeight, width, ui::PickerView::kHeight});
    reasonPicker_->setAccessibilityLabel(std::string("Reasons"));
    pickerView_->addSubview(pickerTool_);
    pickerView_->addSubview(reasonPicker_);
    view()->addSubview(pickerView_);
}

// Sets texts only. The frames keep their old heights until the next viewWillAppear fits them
// again.
void AccountRefreshViewController::localized() {
    topLabel_->setText(refreshText("REFRESH_TOP_LABEL_TEXT"));
    middleLabel_->setText(refreshText("REFRESH_MIDDLE_LABEL_TEXT"));
    bottomLabel_->setText(refreshText("REFRESH_BOTTOM_LABEL_TEXT"));
    nextTopLabel_->setText(refreshText("REFRESH_NEXT_TOP_LABEL_TEXT"));
    nextMiddleLabel_->setText(refreshText("REFRESH_NEXT_MIDDLE_LABEL_TEXT"));
    nextBottomLabel_->setText(refreshText("REFRESH_NEXT_BOTTOM_LABEL_TEXT"));
    refreshButton_->setTitle(refreshText("REFRESH_BUTTON_TITLE"), ui::ControlStateNormal);
}

void AccountRefreshViewController::viewWillAppear(bool animated) {
    SNSSettingBaseViewController::viewWillAppear(animated);
    // Parks the panel at the view's present height, which may differ from the one in viewDidLoad.
    // The screen therefore appears with the picker closed.
    auto panel = pickerView_->frame();
    panel.origin.y = view()->bounds().height();
    pickerView_->setFrame(panel);
    // The heights must be final before the stacking below, which adds each view's height to find
    // the next one's place.
    for (const auto& label :
         {topLabel_, middleLabel_, bottomLabel_, nextTopLabel_, nextMiddleLabel_, nextBottomLabel_})
        fitHeight(*label);
    reasonLabel_->setAdjustsFontSizeToFitWidth(true);
    reasonLabel_->setMinimumScaleFactor(6.0 / graphics::Font::labelFontSize());
    setMainTabBarHidden(true);
    selectedRow_ = 0;
    // The order runs from top to bottom, since each call reads the frame the call before it has
    // just set. Swapping two of them would place a view by an outdated position.
    rePositionViewWithBase(*topLabel_, *middleLabel_, 20);
    rePositionViewWithBase(*middleLabel_, *bottomLabel_, 20);
    rePositionViewWithBase(*bottomLabel_, *reasonsView_, 10);
    rePositionViewWithBase(*reasonsView_, *refreshButton_, 20);
    rePositionViewWithBase(*nextTopLabel_, *nextMiddleLabel_, 20);
    rePositionViewWithBase(*nextMiddleLabel_, *nextBottomLabel_, 20);
}

void AccountRefreshViewController::viewWillDisappear(bool animated) {
    // Undoes the hiding from viewWillAppear, so the next screen has its tab bar again.
    setMainTabBarHidden(false);
    SNSSettingBaseViewController::viewWillDisappear(animated);
}

void AccountRefreshViewController::setMainTabBarHidden(bool hidden) {
    // Outside the main tab navigation there is no bar to change, and the call does nothing.
    if (auto tabBar = MainTabNavigation::of(*this))
        tabBar->setTabBarHidden(hidden);
}

// Moves the target vertically only. A base at y 20 with a height of 40 and a margin of 20 puts the
// target at y 80. Both views need the same parent for the sum to make sense.
void AccountRefreshViewController::rePositionViewWithBase(const ui::View& base, ui::View& target,
                                                          double margin) {
    auto frame = target.frame();
    frame.origin.y = base.frame().y() + base.frame().height() + margin;
    target.setFrame(frame);
}

long AccountRefreshViewController::numberOfComponentsInPickerView(ui::PickerView&) {
    return 1;
}

long AccountRefreshViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, long) {
    return static_cast<long>(reasons_.size());
}

std::shared_ptr<ui::View> AccountRefreshViewController::pickerViewViewForRow(
    ui::PickerView& pickerView, long row, long forComponent,
    const std::shared_ptr<ui::View>& reusingView) {
    // The cast gives null both for a missing view and for one that is not a label; either way a
    // new label is made.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        auto size = pickerView.rowSizeForComponent(forComponent);
        label = std::make_shared<ui::Label>(ui::Rect{0, 0, size.width - 8, size.height});
        label->setBackgroundColor(graphics::Color::clear());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
    }
    // The text is set on recycled labels too, since they still carry the text of the row they
    // showed before.
    if (row >= 0 && row < static_cast<long>(reasons_.size()))
        label->setText(reasons_[static_cast<std::size_t>(row)]);
    return label;
}

void AccountRefreshViewController::pickerViewDidSelectRow(ui::PickerView&, long row, long) {
    // Keeps selectedRow_ a valid index into reasons_, and with it a valid reason for the reset.
    if (row < 0 || row >= static_cast<long>(reasons_.size()))
        return;
    reasonLabel_->setText(reasons_[static_cast<std::size_t>(row)]);
    selectedRow_ = static_cast<std::int32_t>(row);
}

bool AccountRefreshViewController::isPickerOpen() {
    // The panel's position is the only record of its state. In a view 600 high, a panel 260 high
    // is closed at y 600 and open at y 340.
    return pickerView_->frame().y() < view()->bounds().height();
}

void AccountRefreshViewController::tapOpenPicker(const std::shared_ptr<ui::Button>&) {
    std::weak_ptr<AccountRefreshViewController> weak = self<AccountRefreshViewController>();
    ui::View::animateWithDuration(kPanelDuration, [weak] {
        auto screen = weak.lock();
        // A second tap while the panel is up must not raise it by its height again.
        if (!screen || screen->isPickerOpen())
            return;
        auto frame = screen->pickerView_->frame();
        frame.origin.y -= frame.height();
        screen->pickerView_->setFrame(frame);
    });
}

// Slides the panel down by its own height. If it is closed already only the move is skipped: the
// completion still runs, which refreshSucceeded relies on to bring back the tab bar.
void AccountRefreshViewController::closePicker(std::function<void()> completion) {
    std::weak_ptr<AccountRefreshViewController> weak = self<AccountRefreshViewController>();
    ui::View::animateWithDuration(
        kPanelDuration,
        [weak] {
            auto screen = weak.lock();
            if (!screen || !screen->isPickerOpen())
                return;
            auto frame = screen->pickerView_->frame();
            frame.origin.y += frame.height();
            screen->pickerView_->setFrame(frame);
        },
        [completion](bool) {
            if (completion)
                completion();
        });
}

void AccountRefreshViewController::tapPickerRightButton(ui::BarButtonItem&) {
    // The choice was stored as the wheel or the arrows changed it, so there is nothing left to
    // save.
    closePicker(nullptr);
}

void AccountRefreshViewController::tapPickerLeftSeg(
    const std::shared_ptr<ui::SegmentedControl>& sender) {
    // Without a sender the screen's own segment tells which arrow was tapped.
    const long segment =
        sender ? sender->selectedSegmentIndex() : pickerLeftSegment_->selectedSegmentIndex();
    // Steps from the stored row: from row 3 the first arrow gives 2 and the second 4. The ends do
    // not wrap, so row 0 stays 0 going up and row 6 stays 6 going down.
    long row = selectedRow_;
    if (segment == 0)
        --row;
    else if (segment == 1)
        ++row;
    const long last = static_cast<long>(reasons_.size()) - 1;
    // With no reasons last is -1. The inner max keeps the upper bound at 0, as clamp needs bounds
    // in order, and the check before the text is set then skips the empty list.
    row = std::clamp(row, 0L, std::max(0L, last));
    selectedRow_ = static_cast<std::int32_t>(row);
    reasonPicker_->selectRow(row, 0, true);
    if (row <= last)
        reasonLabel_->setText(reasons_[static_cast<std::size_t>(row)]);
}

void AccountRefreshViewController::tapRefresh(const std::shared_ptr<ui::Button>&) {
    // Nothing is sent from here: the reset starts only from the alert's second button.
    auto alert = KVTCustomAlertView::alertViewWithTitle(refreshText("REFRESH_ALERT_TITLE"),
                                                        refreshText("REFRESH_ALERT_BODY"));
    alert->addCancelButtonWithTitle(refreshText("ACTION_SHEET_MENU_CANCEL"), nullptr);
    std::weak_ptr<AccountRefreshViewController> weak = self<AccountRefreshViewController>();
    alert->addButtonWithTitle(refreshText("REFRESH_SCREEN_TITLE"), [weak](KVTCustomAlertView&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
        // The row is read when the member confirms, not when the alert opens.
        LRVAccountManager::resetSNSAccountWithReason(
            screen->selectedRow_,
            [weak] {
                // The overlay goes before the screen is looked up, so it is removed even if the
                // screen no longer exists.
                ui::ProgressOverlay::dismiss();
                if (auto screen = weak.lock())
                    screen->refreshSucceeded();
            },
            [](const foundation::Error& error) {
                // The error replaces the progress overlay. The form is left as it was, with the
                // chosen reason, so the member can try again.
                ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
            });
    });
    alert->setMessageMaximumHeight(400);
    alert->showWithMaskType(1);
}

void AccountRefreshViewController::refreshSucceeded() {
    std::weak_ptr<AccountRefreshViewController> weak = self<AccountRefreshViewController>();
    // The tab bar returns once the panel has slid away, as both use the bottom of the screen.
    closePicker([weak] {
        if (auto screen = weak.lock())
            screen->setMainTabBarHidden(false);
    });
    // Takes away the back button, as the account has been reset and the form must not be returned
    // to.
    setNavigationBarLeftDummy();
    refreshView_->setHidden(true);
    completeView_->setHidden(false);
}

void AccountRefreshViewController::tapNaviBackBtn() {
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    // Back past the identification to the screen that opened it; a shorter stack (the
    // terms page opens this screen straight) goes back one.
    if (stack.size() >= 3)
        navigation->popToViewController(stack[stack.size() - 3], true);
    else
        navigation->popViewControllerAnimated(true);
}
