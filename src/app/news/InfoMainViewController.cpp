/*
 * Shows the official notices as a folding list: each notice is a table section with a title row
 * and a body row that has height 0 unless it is the open one. Pages arrive from NoticeDataManager
 * and are appended to tableItems_. Opening a notice first loads its HTML into a separate web view
 * to learn its height; while measuring_ is set, an arriving page waits in pendingPage_ and
 * webViewDidFinishLoad shows it. Read marks and the last list are kept in the user defaults, and
 * viewWillAppear starts each visit afresh from them.
 */
#include "app/news/InfoMainViewController.h"

#include <algorithm>

#include "app/news/InfoDetailCell.h"
#include "app/news/InfoTitleCell.h"
#include "app/service/NoticeDataManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/PushContentsHandOver.h"
#include "app/uikit/PushContentsViewController.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/StoryboardNames.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

namespace json = foundation::json;

namespace {

// Pull-ups show the next page this long after they start.
constexpr double kPullReloadDelay = 3.0;

// The first preferred language, or "en" when there is none. It is part of the defaults keys for
// the total and the read marks, so a change of language switches to another set of both.
std::string noticeLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

bool contains(const Json& list, const Json& value) {
    return list.is_array() && std::find(list.begin(), list.end(), value) != list.end();
}

// An index out of range gives a shared empty object, so callers can read fields without checking.
// The reference points into `items` and holds until that list is changed.
const Json& noticeAt(const Json& items, long section) {
    static const Json none = Json::object();
    if (!items.is_array() || section < 0 || section >= static_cast<long>(items.size()))
        return none;
    return items[static_cast<std::size_t>(section)];
}

// A notice without a sort key yields JSON null, which openNotice does not record as read.
Json sortKeyOf(const Json& notice) {
    const Json* key = json::get(notice, "sortKey");
    return key ? *key : Json();
}

void refreshOtherTabBadge(ui::ViewController& screen) {
    if (auto tabs = MainTabNavigation::of(screen))
        tabs->setEtcBadge();
}

}  // namespace

// The three lists are made here because the other methods dereference them without a null check.
InfoMainViewController::InfoMainViewController(NewsPorts ports)
    : ports_(std::move(ports)),
      tableItems_(std::make_unique<Json>(Json::array())),
      oldItems_(std::make_unique<Json>(Json::array())),
      shownItemList_(std::make_unique<Json>(Json::array())) {}

InfoMainViewController::~InfoMainViewController() = default;

// The measuring web view and the cell both load this string, so the measured height belongs to the
// text that is shown. The content goes in as HTML, with its markup in force; missing content gives
// an empty span.
std::string InfoMainViewController::setStyle(const Json& notice) {
    return "<span style=font-size:14px;color:#333333>" +
           json::stringFromValue(json::get(notice, "content")).value_or("") + "</span>";
}

void InfoMainViewController::layoutTable() {
    ui::Rect frame = LRVUtilities::boundsBelowTopBars(*this);
    // The tab bar's 49 points are taken off while it is visible: an area 480 high leaves 431 for
    // the table.
    if (auto tabs = MainTabNavigation::of(*this); tabs && !tabs->tabBarHidden())
        frame.size.height -= 49;
    infoTableView_->setFrame(frame);
}

long InfoMainViewController::storedTotal() const {
    auto stored = foundation::UserDefaults::standard().objectForKey(
        NoticeDataManager::countKey(noticeLanguage()));
    return stored ? static_cast<long>(json::integerFromValue(&*stored)) : 0;
}

// The table has to exist before layoutTable sizes it and before the pull control is attached to
// it. The data manager gets its delegate here, ahead of the first request in viewWillAppear.
void InfoMainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    infoTableView_ = std::make_shared<ui::TableView>(ui::TableViewStyle::Plain);
    view()->addSubview(infoTableView_);
    layoutTable();
    indexSectionSelected_ = -1;
    noticeDataManager_ = NoticeDataManager::make();
    noticeDataManager_->setDelegate(self<InfoMainViewController>());
    infoTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    infoTableView_->setDataSource(self<InfoMainViewController>());
    infoTableView_->setDelegate(self<InfoMainViewController>());
    pullToRefresh_ = std::make_unique<ui::BottomPullToRefreshManager>(
        60, infoTableView_, self<InfoMainViewController>(),
        foundation::localizedString("INFO_PULL_TO_LOAD"),
        foundation::localizedString("INFO_RELEASE_TO_LOAD"),
        foundation::localizedString("INFO_LOADING"));
    setCloseButton();
}

// Resets the visit: read marks and fallback list come from the defaults, the table is emptied, and
// the first page is requested. A stored value that is absent or not an array is replaced by an
// empty array.
void InfoMainViewController::viewWillAppear(bool animated) {
    ui::ViewController::setTitle(foundation::localizedString("ETC_OFFICIAL_NEWS"));
    BaseViewController::viewWillAppear(animated);
    auto& defaults = foundation::UserDefaults::standard();
    auto shown = defaults.objectForKey(NoticeDataManager::shownListKey(noticeLanguage()));
    *shownItemList_ = shown && shown->is_array() ? *shown : Json::array();
    auto old = defaults.objectForKey(kOldNoticesKey);
    *oldItems_ = old && old->is_array() ? *old : Json::array();
    *tableItems_ = Json::array();
    indexSectionSelected_ = -1;
    // Taken before the request, so that showPage can see whether the total has changed since, for
    // instance from 12 to 13, and refresh the badge.
    prevNewsCnt_ = storedTotal();
    // Each visit starts again at the first page, so a later pull asks for the second.
    page_ = 0;
    noticeDataManager_->getDataFromServer(0);
    infoTableView_->reloadData();
    if (auto back = backButton())
        back->setImage(graphics::Image::named(transNavi() ? "icon07.png" : "img_08.png"),
                       ui::ControlStateNormal);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // The bar may have been hidden by the screen below when the view loaded.
    layoutTable();
    ports_.log->stamp(UsageEvent::OfficialNewsShown, nullptr);
}

void InfoMainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    infoTableView_->reloadData();
}

// The list now in the table becomes the fallback that getServerDataFailed can show on a later
// visit.
void InfoMainViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(*tableItems_, kOldNoticesKey);
    defaults.setObject(*shownItemList_, NoticeDataManager::shownListKey(noticeLanguage()));
}

void InfoMainViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    if (pullToRefresh_)
        pullToRefresh_->relocatePullToRefreshView();
}

void InfoMainViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    ports_.log->stamp(UsageEvent::OfficialNewsBackTapped, nullptr);
    BaseViewController::tapCloseBtn(sender);
}

void InfoMainViewController::getServerDataSucceed(const Json& notices) {
    // showPage folds the open notice, so a page that comes in the middle of a measurement is held
    // back until the height is known.
    if (measuring_) {
        // Shown once the open body is measured.
        pendingPage_ = std::make_unique<Json>(notices);
        return;
    }
    showPage(notices);
}

// Appends a page and folds any open notice. An answer that is not an array adds nothing, but the
// steps after it still run, so the pull control leaves its loading state.
void InfoMainViewController::showPage(const Json& notices) {
    if (notices.is_array()) {
        for (const auto& notice : notices)
            tableItems_->push_back(notice);
    }
    indexSectionSelected_ = -1;
    heightSelectedDetailCell_ = 0;
    // Resetting the pointer lets a later failure put up a new label.
    if (noMessageLabel_) {
        noMessageLabel_->removeFromSuperview();
        noMessageLabel_.reset();
    }
    infoTableView_->reloadData();
    pullToRefresh_->tableViewReloadFinished();
    const long total = storedTotal();
    const long count = static_cast<long>(tableItems_->size());
    // No further page is offered when 19 or fewer notices are listed or the list has reached the
    // stored total: 12 notices hide the control, 20 of 45 leave it, 45 of 45 hide it.
    if (count <= 19 || total == count)
        pullToRefresh_->setPullToRefreshViewVisible(false);
    if (total != prevNewsCnt_)
        refreshOtherTabBadge(*this);
}

// Falls back to the list saved on an earlier visit, and to a "No Message" label when that is empty
// too.
void InfoMainViewController::getServerDataFailed() {
    *tableItems_ = *oldItems_;
    pullToRefresh_->setPullToRefreshViewVisible(false);
    pullToRefresh_->tableViewReloadFinished();
    // The null check keeps repeated failures from stacking labels. In a view of 320 by 480 the
    // label starts at x 10 and y 168, centred across and slightly above the middle.
    if (oldItems_->empty() && !noMessageLabel_) {
        const ui::Rect bounds = view()->bounds();
        noMessageLabel_ = std::make_shared<ui::Label>(
            ui::Rect{bounds.width() / 2 - 150, bounds.height() / 2 - 72, 300, 120});
        noMessageLabel_->setText(std::string("No Message"));
        noMessageLabel_->setBackgroundColor(graphics::Color::white(0.9));
        noMessageLabel_->setTextColor(graphics::Color::white(0.75));
        noMessageLabel_->setTextAlignment(graphics::TextAlignment::Center);
        infoTableView_->addSubview(noMessageLabel_);
    }
    // Takes back the step made by the pull: if page 2 fails, page_ returns to 1 and the next pull
    // asks for 2 again. The first page is 0 and is not lowered.
    if (page_ > 0)
        --page_;
}

// Pages count from 0, so the first pull of a visit asks for page 1. The total is noted again for
// the comparison in showPage.
void InfoMainViewController::bottomPullToRefreshTriggered(ui::BottomPullToRefreshManager&) {
    ++page_;
    prevNewsCnt_ = storedTotal();
    noticeDataManager_->getDataFromServer(static_cast<long>(page_));
    std::weak_ptr<InfoMainViewController> weak = self<InfoMainViewController>();
    // The weak pointer keeps this delayed reload from holding a closed screen alive for the three
    // seconds.
    foundation::dispatch::after(kPullReloadDelay, [weak] {
        if (auto screen = weak.lock())
            screen->infoTableView_->reloadData();
    });
}

void InfoMainViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // The title row works the switch; taps on the body row are ignored.
    if (indexPath.row != 0)
        return;
    // The height is cleared before either path, so a newly opened body stays at 0 until
    // webViewDidFinishLoad has its measure. Tapping the open section folds it, tapping another one
    // moves the opening there.
    heightSelectedDetailCell_ = 0;
    if (indexPath.section == indexSectionSelected_) {
        indexSectionSelected_ = -1;
        infoTableView_->reloadData();
        return;
    }
    openNotice(indexPath.section);
    infoTableView_->reloadData();
}

void InfoMainViewController::openNotice(long section) {
    // Raised before the load starts, so that no page can change the list's state while the height
    // is awaited.
    measuring_ = true;
    indexSectionSelected_ = section;
    const Json& notice = noticeAt(*tableItems_, section);
    // A web view made for measuring and not added to the screen: as wide as the screen, for the
    // same line breaks, and one point high, so that the text and not the frame decides the height.
    // It replaces the one of an earlier notice, whose result is then ignored.
    webviewMeasureHeight_ =
        std::make_shared<ui::WebView>(ui::Rect{0, 0, ui::Screen::mainScreen().bounds().width(), 1});
    webviewMeasureHeight_->setDelegate(self<InfoMainViewController>());
    webviewMeasureHeight_->loadHTMLString(setStyle(notice), std::nullopt);
    const Json key = sortKeyOf(notice);
    // The check against the list keeps a notice opened twice from being recorded twice.
    if (!key.is_null() && !contains(*shownItemList_, key)) {
        shownItemList_->push_back(key);
        auto& defaults = foundation::UserDefaults::standard();
        // Written out at once and before the badge refresh, instead of waiting for
        // viewWillDisappear.
        defaults.setObject(*shownItemList_, NoticeDataManager::shownListKey(noticeLanguage()));
        defaults.synchronize();
        refreshOtherTabBadge(*this);
    }
    ports_.log->stamp(UsageEvent::OfficialNewsOpenTapped, Json{{"news_id", key}});
}

void InfoMainViewController::webViewDidFinishLoad(ui::WebView& webView) {
    // Drops the result of a web view that a newer opening has replaced.
    if (&webView != webviewMeasureHeight_.get())
        return;
    // The script's answer is text: "356" becomes 356, and text that is not a number becomes 0,
    // which leaves the body row without height.
    heightSelectedDetailCell_ =
        std::atol(webView.stringByEvaluatingJavaScriptFromString("document.height;").c_str());
    webView.setDelegate(nullptr);
    measuring_ = false;
    if (pendingPage_) {
        Json page = std::move(*pendingPage_);
        pendingPage_.reset();
        // showPage resets both values, so they are kept across the call. With section 3 open at
        // 356, they go to -1 and 0 and then back; the index still fits because new notices are
        // added at the end.
        const long open = indexSectionSelected_;
        const long height = heightSelectedDetailCell_;
        showPage(page);
        // The open notice stays open over the new page.
        indexSectionSelected_ = open;
        heightSelectedDetailCell_ = height;
    }
    // Makes the table ask for the row heights again, now with the measured one.
    infoTableView_->reloadData();
    pullToRefresh_->tableViewReloadFinished();
}

void InfoMainViewController::tapTipsLink(const std::string& URL) {
    presentPushContents(*this, URL, nullptr, ports_);
}

// Opens a URL in the push-contents page over the given screen, after a check of the connection.
// That answer comes through a callback, so the screen is held weakly and nothing happens if it has
// gone by then.
void InfoMainViewController::presentPushContents(ui::ViewController& from, const std::string& URL,
                                                 std::function<void()> linkCompletion,
                                                 const NewsPorts& ports) {
    std::weak_ptr<ui::ViewController> weak = from.self<ui::ViewController>();
    URLLinkManager::isConnectedToInternetWhenYES(
        [weak, URL, linkCompletion, log = ports.log, links = ports.bodyLinks] {
            auto screen = weak.lock();
            if (!screen)
                return;
            auto container = std::dynamic_pointer_cast<ui::NavigationController>(
                BaseScreenSupport::instantiate(PushContentsViewController::kStoryboardName,
                                               PushContentsViewController::kNavigationIdentifier));
            auto page = container ? container->topViewController() : nullptr;
            // The page receives its URL before it is presented; if it could not be made or does
            // not take the hand-over, nothing is shown and nothing is logged.
            if (!page || !ScreenHandOver::give(
                             *page, PushContentsHandOver{.contentsUrl = URL,
                                                         .linkCompletion = linkCompletion}))
                return;
            BaseScreenSupport::setTransNavi(*page, false);
            screen->presentViewController(container, true);
            log->stamp(UsageEvent::TipsShown,
                       Json{{"root", "1"},
                            {"content", links->pushContentsPageName().value_or(std::string())}});
        },
        [] {
            // Reached without a connection: the user gets an alert in place of the page.
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::nullopt, foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
            alert->setMessageMaximumHeight(1000);
            alert->addCancelButtonWithTitle("OK", nullptr);
            alert->showWithMaskType(1);
        });
}

long InfoMainViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(tableItems_->size());
}

// The title and the body. The body row exists for folded notices as well, so opening one changes
// heights and not the number of rows.
long InfoMainViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 2;
}

double InfoMainViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    if (indexPath.row == 0)
        return kTitleRowHeight;
    // With section 3 open and measured at 356, its body row is 356 high and the body rows of the
    // other sections are 0.
    return indexPath.section == indexSectionSelected_ ? heightSelectedDetailCell_ : 0;
}

std::shared_ptr<ui::TableViewCell> InfoMainViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& notice = noticeAt(*tableItems_, indexPath.section);
    if (indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<InfoTitleCell>(
            tableView.dequeueReusableCellWithIdentifier(InfoTitleCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<InfoTitleCell>(ui::TableViewCellStyle::Default,
                                                   InfoTitleCell::kReuseIdentifier);
        // The second argument is true for a notice not yet read. openNotice records the key before
        // the table reloads, so a notice opened by a tap is drawn as read straight away.
        cell->setCell(notice, !contains(*shownItemList_, sortKeyOf(notice)));
        if (indexPath.section == indexSectionSelected_)
            cell->setBtnImageSpread();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<InfoDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(InfoDetailCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<InfoDetailCell>(ui::TableViewCellStyle::Default,
                                                InfoDetailCell::kReuseIdentifier, ports_.bodyLinks);
        // Set when the cell is made; a reused cell keeps it.
        cell->setDelegate(self<InfoMainViewController>());
    }
    // Without clipping, the web view of a folded row could draw beyond its height of 0.
    cell->setClipsToBounds(true);
    // Folded notices load no HTML. The frame is set first because loadHTML sizes its web view from
    // it.
    if (indexPath.section == indexSectionSelected_) {
        cell->setFrame({0, 0, tableView.frame().width(), double(heightSelectedDetailCell_)});
        cell->loadHTML(setStyle(notice));
    }
    return cell;
}

void InfoMainViewController::scrollViewDidScroll(ui::ScrollView&) {
    // viewDidLoad makes the screen the table's delegate before it creates the pull control, so a
    // scroll can be reported while this is still null.
    if (pullToRefresh_)
        pullToRefresh_->tableViewScrolled();
}

void InfoMainViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    if (pullToRefresh_)
        pullToRefresh_->tableViewReleased();
}
