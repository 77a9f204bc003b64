/*
 * Puts the flow's decisions on the screen and hands tab buttons, swipes, pulls and life-cycle
 * calls back to it. The controller owns the flow, the flow owns FlowScreen, and FlowScreen points
 * back weakly, which avoids a cycle. It is attached in viewDidLoad; until then the calls that need
 * the controller do nothing. loadView builds the header and table, and viewDidLoad then connects
 * them. For a tap the flow asks for a segue, and prepareForSegue takes the stored post or user and
 * gives it to the destination.
 */
#include "app/timeline/PublicViewController.h"

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVLatestPhotosManager.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "app/timeline/LRVRemoteAlertMessage.h"
#include "app/timeline/LikePostViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ListScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace {

// The follow-button registration opens the flow for this reason.
constexpr long kFollowViewType = 6;
// In tab order, as viewDidLoad reads them with the same index as the buttons.
constexpr const char* kTitleKeys[] = {"SNS_OFFICIAL_TITLE", "SNS_POPULAR_TITLE", "SNS_NEWS_TITLE"};

}  // namespace

// Carries out what the flow decides; it holds the screen weakly, so that what the flow tells
// it after the screen has gone changes nothing.
class PublicViewController::FlowScreen final : public PublicFlow::Screen {
  public:
    void attach(const std::shared_ptr<PublicViewController>& screen) { screen_ = screen; }
    void showTab(long index) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // The selected tab swaps its button for the selection image: index 1 hides button 1 and
        // shows image 1, while tabs 0 and 2 get the reverse.
        for (long k = 0; k < 3; ++k) {
            screen->menuButton(k)->setHidden(k == index);
            screen->selImageView(k)->setHidden(k != index);
        }
        // The latest tab has a search bar in place of pull-to-refresh; the scroll handlers below
        // make the same distinction.
        screen->showSearchBar(index == kLatestTab);
        screen->refreshHeaderView()->setHidden(index == kLatestTab);
    }
    void reloadTable() override {
        if (auto screen = screen_.lock())
            screen->tableView()->reloadData();
    }
    void loadingFinished() override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        auto table = screen->tableView();
        if (auto header = screen->refreshHeaderView())
            header->refreshScrollViewDataSourceDidFinishedLoading(*table);
        // Set after the header has finished, so that the table ends with the insets saved in
        // viewDidLoad, including the 49 points at the bottom, whatever the header did to them.
        table->setContentInset(screen->originalContentInsets_);
    }
    void showErrorStatus(const std::string& message) override {
        // Needs no controller, so a message appears even when none is attached.
        ui::ProgressOverlay::showErrorWithStatus(message);
    }
    void openPostList(const std::string& text) override {
        auto screen = screen_.lock();
        // A null list stands for both cases, a screen that has gone and a scene that could not be
        // made.
        auto list = screen ? LikePostViewController::newFromStoryboad() : nullptr;
        if (!list)
            return;
        // The latest title is told apart by its text alone; anything else is taken as a hashtag.
        if (text == LRVLatestPhotosManager::latestTitle())
            list->setPostManager(LRVLatestPhotosManager::init(screen->ports_.member));
        else
            list->setPostManager(LRVHashTagManager::initWithHashTag(text));
        // Coming back must not select the tab again: on the latest tab that would replace the
        // search results with the history and stamp a switch nobody made. viewWillAppear uses the
        // flag once and clears it.
        screen->setIgnoreReload(true);
        if (auto navigation = screen->navigationController())
            navigation->pushViewController(list, true);
    }
    void performSegue(const char* identifier, bool holdTaps) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // Comes before the segue, so that a second tap during the transition does not open the
        // scene twice.
        if (holdTaps)
            antiDoubleTap::killViewUIEnabledWithDelay(screen, 1.0);
        screen->performSegueWithIdentifier(identifier, {});
    }
    void askRegistration(PublicFlow::Done then) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // The tab bar controller presents the sign-up when there is one, this screen otherwise. If
        // the screen has gone, `then` is dropped and the waiting follow is not sent.
        std::shared_ptr<ui::ViewController> host = screen->tabBarController();
        if (!host)
            host = screen;
        LRVRegistrationNavigationController::showFromViewController(host, kFollowViewType,
                                                                    std::move(then));
    }
    void memberSignedOut() override { ListScreenSupport::popToRootFromRoot(screen_.lock()); }
    void settingsUpdated() override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        // The lists stay as they are and are just drawn again with the new settings; no tab is
        // selected and nothing is loaded.
        screen->tableView()->reloadData();
        if (auto tabs = MainTabNavigation::of(*screen))
            tabs->updatePopularBadgeCount();
    }

    void showAlert(const std::shared_ptr<LRVRemoteAlert>& alert,
                   const std::shared_ptr<const graphics::Image>& image) override {
        // There may be no message for the locale, or one without a title or text; the missing
        // parts are shown as empty strings, and the picture is optional too.
        auto message = alert->messageForLocale();
        auto view = KVTCustomAlertView::alertViewWithTitle(
            message ? message->title().value_or("") : std::string(),
            message ? message->message().value_or("") : std::string());
        if (image)
            view->setTopImage(*image);
        view->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
        view->showWithMaskType(1);
    }

  private:
    std::weak_ptr<PublicViewController> screen_;
};

void PublicViewController::receive(const PublicHandOver& handOver) {
    // The flag goes first, because selecting a tab on a loaded view counts a significant event
    // when the flag is set. A field that is absent leaves the present value alone.
    if (handOver.isFromNotificationView)
        setIsFromNotificationView(*handOver.isFromNotificationView);
    if (handOver.selectedIndex)
        setSelectedIndex(*handOver.selectedIndex);
}

PublicViewController::PublicViewController(TimelinePorts ports)
    : ports_(std::move(ports)), flowScreen_(std::make_shared<FlowScreen>()) {
    // The screen port already exists here, as the initializer list made it. The ports are copied,
    // not moved, because openPostList still needs `ports_.member`.
    flow_ = std::make_shared<PublicFlow>(
        PublicFlow::Ports{ports_.populars, ports_.officials, ports_.settings, ports_.hashtags,
                          ports_.member, ports_.relations, ports_.usageLog, ports_.ratingPrompt,
                          ports_.alerts, ports_.observed, flowScreen_});
}

std::shared_ptr<ui::Button> PublicViewController::menuButton(long index) const {
    // The controller holds these views weakly and the root view keeps them alive, so the result is
    // null for an index outside 0 to 2 and also before loadView.
    return index >= 0 && index < 3 ? menuButtons_[index].lock() : nullptr;
}

std::shared_ptr<ui::ImageView> PublicViewController::selImageView(long index) const {
    return index >= 0 && index < 3 ? selImageViews_[index].lock() : nullptr;
}

std::shared_ptr<ui::Label> PublicViewController::menuLabel(long index) const {
    return index >= 0 && index < 3 ? menuLabels_[index].lock() : nullptr;
}

// The storyboard scene: the pink header with the three tab buttons, their selection
// images and labels, and the table 60 points from the top.
void PublicViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    makeHeader();
    auto table =
        ListScreenSupport::makeTable(*root, kTableTop, graphics::Color::rgb255(240, 240, 240));
    // The tab bar covers the last 49 points.
    table->setContentInset({0, 0, 49, 0});
    // Registered before viewDidLoad sets the data source, so the prototypes are there when the
    // first cells are asked for.
    registerCellPrototypes(*table);
    root->addSubview(table);
    tableView_ = table;
}

void PublicViewController::makeHeader() {
    auto root = view();
    const double width = root->bounds().width();
    auto header = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, kTableTop));
    header->setImage(graphics::Image::named("public_header_bg"));
    header->setBackgroundColor(graphics::Color::rgb255(219, 87, 115));
    root->addSubview(header);
    // The tabs share the width equally below the top 20 points: at a width of 320 each is about
    // 106.7 wide and they start at 0, 106.7 and 213.3.
    const double tabWidth = width / 3;
    for (long k = 0; k < 3; ++k) {
        const ui::Rect frame(tabWidth * static_cast<double>(k), 20, tabWidth, kTableTop - 20);
        // Image and button get the same frame, since showTab shows one in place of the other.
        auto selection = std::make_shared<ui::ImageView>(frame);
        selection->setImage(graphics::Image::named("public_tab_selected"));
        root->addSubview(selection);
        selImageViews_[k] = selection;
        auto button = std::make_shared<ui::Button>(frame);
        button->setBackgroundImage(graphics::Image::named("public_tab"), ui::ControlStateNormal);
        root->addSubview(button);
        menuButtons_[k] = button;
        auto label = std::make_shared<ui::Label>(frame);
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setFont(graphics::Font::boldSystemFont(13));
        label->setTextColor(graphics::Color::white());
        // The label lies over the button and would otherwise take the touches meant for it.
        label->setUserInteractionEnabled(false);
        root->addSubview(label);
        menuLabels_[k] = label;
    }
}

void PublicViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto table = tableView();
    // Saved before the refresh header is added and can change them; loadingFinished puts these
    // values back.
    originalContentInsets_ = table->contentInset();
    auto self = this->self<PublicViewController>();
    table->setDataSource(self);
    table->setDelegate(self);

    // Attached before the flow starts observing, so that the first notice already finds the
    // screen.
    flowScreen_->attach(self);
    flow_->start();

    // The controller owns the views that keep these handlers; a strong pointer in them would form
    // a cycle and neither would be freed.
    std::weak_ptr<PublicViewController> weak = self;
    for (long k = 0; k < 3; ++k) {
        const std::string title = foundation::localizedString(kTitleKeys[k]);
        menuLabel(k)->setText(title);
        // The title is drawn by the separate label, so the button has no text of its own for
        // accessibility to read.
        menuButton(k)->setAccessibilityLabel(title);
        menuButton(k)->addEventHandler(
            [weak, k](ui::Control&) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // The latest tab empties the table before its rows change kind.
                if (k == kLatestTab)
                    screen->tableView()->reloadData();
                screen->setSelectedIndex(k);
            },
            ui::ControlEventTouchUpInside);
    }

    refreshHeaderView_ = ListScreenSupport::addRefreshHeader(*table, table->bounds().width(), self);

    // Each recognizer reports one direction, so two are needed.
    for (bool left : {true, false}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(left ? ui::SwipeGestureRecognizerDirectionLeft
                                 : ui::SwipeGestureRecognizerDirectionRight);
        swipe->setDelegate(self);
        swipe->addHandler([weak, left](ui::GestureRecognizer& recognizer) {
            auto screen = weak.lock();
            // swipe() must stay last in this condition because it switches the tab itself. It is
            // reached once the gesture has ended, and at the first or last tab it returns false,
            // which skips the animation.
            if (!screen || recognizer.state() != ui::GestureRecognizerState::Ended ||
                !screen->flow_->swipe(left))
                return;
            ui::Transition push;
            push.type = ui::TransitionType::Push;
            push.subtype =
                left ? ui::TransitionSubtype::FromRight : ui::TransitionSubtype::FromLeft;
            // Added after the rows have changed, so the new list slides in: from the right after a
            // left swipe, from the left after a right one.
            screen->tableView()->layer().addAnimation(push, "swipe");
        });
        view()->addGestureRecognizer(swipe);
    }
}

// Accepts any pair of recognizers, so the swipes work alongside the table's own scrolling instead
// of one blocking the other.
bool PublicViewController::gestureRecognizer(ui::GestureRecognizer&, ui::GestureRecognizer&) {
    return true;
}

void PublicViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    if (auto tabs = MainTabNavigation::of(*this)) {
        tabs->setTabBarHidden(false);
        tabs->updatePopularBadgeCount();
    }
    // Selecting the same index again fills the tab from its ports. On the first appearance this
    // also carries out a selection made before the view was loaded, of which the flow kept just
    // the index.
    if (!ignoreReload())
        setSelectedIndex(selectedIndex());
    // Cleared at each appearance, so a pushed post list suppresses one selection and no more. The
    // reload below still draws rows that changed while the screen was covered.
    setIgnoreReload(false);
    if (auto table = tableView())
        table->reloadData();
}

void PublicViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    // Ends the visit that came from the notification view. A segue's own event has been counted by
    // then, as it is prepared before the screen disappears.
    flow_->setIsFromNotificationView(false);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PublicViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    flow_->appeared();
}

void PublicViewController::setSelectedIndex(long index) {
    // Asking isViewLoaded rather than using the view keeps a mere choice of tab from loading it
    // early.
    flow_->select(index, isViewLoaded());
}

void PublicViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                           const ui::SegueSender& sender) {
    // Counted for every segue prepared here, even one that ends below without a hand-over.
    flow_->countSignificantEventIfFromNews();
    const PreviousControllerType type = flow_->previousScreenType();
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    // Both slots are emptied before any early return, so a segue that cannot be completed leaves
    // nothing behind for the next one.
    auto post = flow_->takeSeguePost();
    auto user = flow_->takeSegueUser();
    if (identifier == PublicFlow::kPostDetailSegue) {
        if (!destination || !post)
            return;
        // The action type follows the same tab as the controller type: popular gives PopularTab in
        // both, while the official tab gives Other and None.
        PostHandOver handOver{.post = post,
                              .previousControllerType = type,
                              .previousActionType = type == PreviousControllerType::LatestTab
                                                        ? PreviousActionType::LatestTab
                                                    : type == PreviousControllerType::PopularTab
                                                        ? PreviousActionType::PopularTab
                                                        : PreviousActionType::None};
        // The post's screen keeps this handler and must not keep the flow alive with it. A post
        // deleted there is taken out of the popular list through postDeleted.
        std::weak_ptr<PublicFlow> weak = flow_;
        handOver.deleteCompleteHandler = [weak](const std::shared_ptr<Post>& deleted) {
            if (auto flow = weak.lock())
                flow->postDeleted(deleted);
        };
        ScreenHandOver::give(*destination, handOver);
        return;
    }
    // The remaining scenes all concern a user, so without one there is nothing to hand over.
    if (!user || !destination)
        return;
    if (identifier == PublicFlow::kProfileSegue) {
        ScreenHandOver::give(
            *destination,
            ProfileHandOver{.user = user, .transNavi = true, .previousControllerType = type});
    } else if (identifier == PublicFlow::kFollowerSegue || identifier == PublicFlow::kFollowSegue) {
        // One hand-over serves both lists, with the segue's identifier choosing followers or
        // follows. It carries the user's identifier, where the profile gets the user object.
        ScreenHandOver::give(*destination,
                             UsersHandOver{.type = identifier == PublicFlow::kFollowerSegue
                                                       ? UsersHandOver::kTypeFollowers
                                                       : UsersHandOver::kTypeFollows,
                                           .identifier = user->identifier(),
                                           .previousControllerType = type});
    }
}

void PublicViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Reports from a scroll view other than the table must not move the refresh header or close
    // the keyboard.
    if (&scrollView != tableView().get())
        return;
    // Scrolling the hashtags puts the keyboard away; on the other two tabs it drives the refresh
    // header instead.
    if (selectedIndex() == kLatestTab) {
        if (auto bar = searchBar())
            bar->resignFirstResponder();
    } else if (auto header = refreshHeaderView()) {
        header->refreshScrollViewDidScroll(scrollView);
    }
}

void PublicViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView != tableView().get())
        return;
    tableView()->reloadData();
    // Letting go may start a refresh through the header, which the latest tab does not offer.
    if (selectedIndex() != kLatestTab) {
        if (auto header = refreshHeaderView())
            header->refreshScrollViewDidEndDragging(scrollView);
    }
}

void PublicViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    // Sets the flow's loading state before returning, so the header's question below is answered
    // with true until the load has ended.
    flow_->loadFirstPage();
}

bool PublicViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    return flow_->isLoading();
}

std::optional<double> PublicViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}
