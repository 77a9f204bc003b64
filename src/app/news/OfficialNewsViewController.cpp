/*
 * Shows the official notices as a table with one section per notice, a title row above a content
 * row that is 0 high while closed, and a last section for the spinner. Each appearance asks for
 * page 0, then shows the list or first opens the notice chosen by `openType_`. Opening is
 * asynchronous: `toggleNotice` loads the body into a web view that is in no view tree, and
 * `webViewDidFinishLoad` stores its height and reloads the table. Scrolling past the end merges
 * further pages through `pages_`. The heights run parallel to the notice list, so `growHeights`
 * must follow a merge before new notices can open.
 */
#include "app/news/OfficialNewsViewController.h"

#include <algorithm>

#include "app/news/InfoMainViewController.h"
#include "app/news/OfficialNew.h"
#include "app/news/OfficialNewsContentCell.h"
#include "app/news/OfficialNewsMoreLoadCell.h"
#include "app/news/OfficialNewsTitleCell.h"
#include "app/service/NoticeDataManager.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

namespace {

// The header the screen draws itself, the navigation bar being hidden.
constexpr double kHeaderTop = 20;
constexpr double kHeaderHeight = 44;
// A failed first page with nothing stored goes back this long after its message.
constexpr double kBackAfterFailure = 1.0;

// Part of the user defaults key of the shown list, so each language keeps its own; "en" stands in
// when there is no preferred language.
std::string officialNewsScreenLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

// The entry a notice has in the shown list. Those without a sort key all give 0 and so share one
// entry.
Json keyOf(const OfficialNew& notice) {
    return Json(notice.sortKey().value_or(0));
}

bool holds(const Json& list, const Json& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

void OfficialNewsViewController::registerScene(const NewsPorts& ports) {
    ScreenHandOver::accept(&OfficialNewsViewController::receive);
    BaseScreenSupport::registerSceneOnce(kStoryboardName, kStoryboardIdentifier, [ports] {
        return std::make_shared<OfficialNewsViewController>(ports);
    });
}

OfficialNewsViewController::OfficialNewsViewController(NewsPorts ports)
    : ports_(std::move(ports)), oldReadedData_(std::make_unique<Json>(Json::array())) {}

// Defined here, not in the header, because `unique_ptr` needs the full `Json` type to delete it
// and the header has only its forward declaration.
OfficialNewsViewController::~OfficialNewsViewController() = default;

// Null outside the list, as for the spinner's section, whose index equals the number of notices.
std::shared_ptr<OfficialNew> OfficialNewsViewController::noticeIn(long section) const {
    auto& list = ports_.officialNotices->officialNews();
    if (section < 0 || section >= static_cast<long>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(section)];
}

void OfficialNewsViewController::receive(const OfficialNewsHandOver& handOver) {
    setOpenType(handOver.openType);
    setLinkCompletion(handOver.linkCompletion);
}

void OfficialNewsViewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(graphics::Color::rgb255(246, 246, 248));
    const double width = root->bounds().width();
    auto header =
        std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, kHeaderTop + kHeaderHeight});
    header->setBackgroundColor(graphics::Color::rgb255(236, 92, 130));
    header->setImage(BaseScreenSupport::navigationBarBackgroundImage());
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    header->setUserInteractionEnabled(true);
    root->addSubview(header);
    titleLabel_ =
        BaseScreenSupport::navigationTitleLabel(foundation::localizedString("ETC_OFFICIAL_NEWS"));
    // y = 20 + 22 = 42, the middle of the header below its top 20 points; the back button, at 22
    // and 40 high, has the same centre.
    titleLabel_->setCenter({width / 2, kHeaderTop + kHeaderHeight / 2});
    header->addSubview(titleLabel_);
    // The screen holds the button, so a strong reference in its handler would keep the screen
    // alive for good.
    std::weak_ptr<OfficialNewsViewController> weak = self<OfficialNewsViewController>();
    backButton_ = BaseScreenSupport::closeButton("btn_back.png", [weak] {
        if (auto screen = weak.lock())
            screen->tapBackButton();
    });
    backButton_->setFrame({5, kHeaderTop + 2, 40, 40});
    backButton_->setAccessibilityLabel(std::string("Back"));
    header->addSubview(backButton_);
    const double top = kHeaderTop + kHeaderHeight;
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, top, width, root->bounds().height() - top}, ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                    ui::ViewAutoresizingFlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(graphics::Color::clear());
    root->addSubview(tableView_);
}

void OfficialNewsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // A missing or malformed entry counts as nothing shown yet; later code relies on an array to
    // search and append to.
    auto shown = foundation::UserDefaults::standard().objectForKey(
        NoticeDataManager::shownListKey(officialNewsScreenLanguage()));
    *oldReadedData_ = shown && shown->is_array() ? *shown : Json::array();
    contentCellHeightArray_.clear();
}

void OfficialNewsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // A new web view for each appearance, as wide as the screen since the width decides how the
    // body wraps, and so its height.
    webViewForHeight_ =
        std::make_shared<ui::WebView>(ui::Rect{0, 0, ui::Screen::mainScreen().bounds().width(), 1});
    webViewForHeight_->setDelegate(self<OfficialNewsViewController>());
    pages_.reset();
    // No measurement is pending, so a finished load is ignored until a notice is opened.
    nowOpenContentSection_ = -1;
    std::weak_ptr<OfficialNewsViewController> weak = self<OfficialNewsViewController>();
    ports_.officialNotices->load(
        0,
        [weak] {
            if (auto screen = weak.lock())
                screen->firstPageLoaded(true);
        },
        [weak](const foundation::Error& error) {
            if (auto screen = weak.lock())
                screen->firstPageFailed(error);
        });
}

long OfficialNewsViewController::noticeCount() const {
    return static_cast<long>(ports_.officialNotices->officialNews().size());
}

void OfficialNewsViewController::growHeights() {
    // One height per notice; a notice open before keeps its measured height.
    contentCellHeightArray_.resize(
        std::max(contentCellHeightArray_.size(), static_cast<std::size_t>(noticeCount())), 0);
}

void OfficialNewsViewController::firstPageLoaded(bool save) {
    if (save)
        ports_.officialNotices->save();
    growHeights();
    const long count = noticeCount();
    // `openType_` counts from 1: 3 opens section 2, while 0 or a number past the list opens none.
    const long opening = static_cast<long>(openType_) - 1;
    if (openType_ >= 1 && opening < count) {
        // On a first appearance the table has no data source yet; `webViewDidFinishLoad` gives it
        // one once the height is known, so the list comes up with the notice open.
        openLoadFlg_ = true;
        // Opened afresh even when it was left open on an earlier visit.
        contentCellHeightArray_[static_cast<std::size_t>(opening)] = 0;
        toggleNotice(opening);
    } else {
        // Set before the reload, so that the titles it builds are recorded as shown.
        readedFlg_ = true;
        tableView_->setDelegate(self<OfficialNewsViewController>());
        tableView_->setDataSource(self<OfficialNewsViewController>());
        tableView_->reloadData();
    }
    pages_.firstPageHeld(count);
}

void OfficialNewsViewController::firstPageFailed(const foundation::Error& error) {
    // With notices stored the failure is not reported: the old list is shown instead.
    if (noticeCount() > 0) {
        firstPageLoaded(false);
        return;
    }
    ports_.overlay->showError(error);
    std::weak_ptr<OfficialNewsViewController> weak = self<OfficialNewsViewController>();
    foundation::dispatch::after(kBackAfterFailure, [weak] {
        if (auto screen = weak.lock())
            screen->tapBackButton();
    });
}

void OfficialNewsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // A title that was only shown keeps its new mark during the visit; here the recorded keys
    // become read marks, which the next visit shows.
    for (const auto& notice : ports_.officialNotices->officialNews()) {
        if (holds(*oldReadedData_, keyOf(*notice)))
            notice->setReaded(true);
    }
    ports_.officialNotices->save();
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(*oldReadedData_,
                       NoticeDataManager::shownListKey(officialNewsScreenLanguage()));
    defaults.synchronize();
    // Posted after the defaults are written, so an observer that reads the shown list finds the
    // new keys.
    foundation::NotificationCenter::defaultCenter().post(kBadgeUpdateNotification);
}

void OfficialNewsViewController::tapBackButton() {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// Records a title's key the first time its cell is built and writes the list at once; the notice's
// own read mark waits for `viewWillDisappear`. Until `readedFlg_` is set nothing is recorded.
void OfficialNewsViewController::markShown(long section) {
    auto notice = noticeIn(section);
    if (!readedFlg_ || !notice || holds(*oldReadedData_, keyOf(*notice)))
        return;
    oldReadedData_->push_back(keyOf(*notice));
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(*oldReadedData_,
                       NoticeDataManager::shownListKey(officialNewsScreenLanguage()));
    defaults.synchronize();
    foundation::NotificationCenter::defaultCenter().post(kBadgeUpdateNotification);
}

// Closes an open notice at once, but only starts the opening of a closed one: its height stays 0
// until the web view has finished.
void OfficialNewsViewController::toggleNotice(long section) {
    auto notice = noticeIn(section);
    if (!notice || section >= static_cast<long>(contentCellHeightArray_.size()))
        return;
    auto& height = contentCellHeightArray_[static_cast<std::size_t>(section)];
    if (height > 0) {
        height = 0;
        tableView_->reloadSections({section}, ui::TableViewRowAnimation::None);
        // A load finishing after this finds no section and changes nothing.
        nowOpenContentSection_ = -1;
        return;
    }
    // Opening counts as reading and is saved straight away; the reload that ends the opening then
    // drops the new mark.
    notice->setReaded(true);
    ports_.officialNotices->save();
    nowOpenContentSection_ = section;
    webViewForHeight_->loadHTMLString(
        OfficialNewsContentCell::setStyleToContent(notice->content().value_or("")), std::nullopt);
}

// Completes `toggleNotice`. An answer of "240" is stored as 240; text that is no number gives 0
// from `atol`, which leaves the notice closed.
void OfficialNewsViewController::webViewDidFinishLoad(ui::WebView& webView) {
    if (&webView != webViewForHeight_.get() || nowOpenContentSection_ < 0 ||
        nowOpenContentSection_ >= static_cast<long>(contentCellHeightArray_.size()))
        return;
    const long section = nowOpenContentSection_;
    contentCellHeightArray_[static_cast<std::size_t>(section)] = std::max(
        0L,
        std::atol(
            webView.stringByEvaluatingJavaScriptFromString("document.documentElement.clientHeight;")
                .c_str()));
    if (openLoadFlg_) {
        tableView_->setDelegate(self<OfficialNewsViewController>());
        tableView_->setDataSource(self<OfficialNewsViewController>());
        tableView_->reloadData();
        tableView_->scrollToRowAtIndexPath(ui::IndexPath::indexPathForRow(0, section),
                                           ui::TableViewScrollPosition::Top, false);
        // Set after the reload and the scroll, so titles built while jumping to the notice are not
        // recorded as shown.
        readedFlg_ = true;
        openLoadFlg_ = false;
        return;
    }
    // The offset is put back after the reload, so the list does not jump when the section changes
    // height.
    const ui::Point offset = tableView_->contentOffset();
    tableView_->reloadSections({section}, ui::TableViewRowAnimation::None);
    tableView_->setContentOffset(offset);
}

void OfficialNewsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // In a frame 400 high, content 1000 high ends at offset 600: 600 asks for nothing, 601 does.
    // Content shorter than the frame asks at offset 0 too.
    if (pages_.shouldLoadNext(scrollView.contentOffset().y, scrollView.contentSize().height,
                              scrollView.frame().height()))
        loadNextPage();
}

void OfficialNewsViewController::loadNextPage() {
    // Marks the load before asking, so scroll events arriving meanwhile do not ask for the same
    // page again.
    const long page = pages_.beginNext();
    const long before = noticeCount();
    std::weak_ptr<OfficialNewsViewController> weak = self<OfficialNewsViewController>();
    // Captured apart from the screen, so the page is still saved, or the error shown, when the
    // screen is gone.
    auto notices = ports_.officialNotices;
    auto overlay = ports_.overlay;
    notices->load(
        page,
        [weak, before, notices] {
            notices->save();
            auto screen = weak.lock();
            if (!screen)
                return;
            // 40 before and 60 after go on; 40 and 40 set the limit, and the reload then gives the
            // spinner row no height.
            screen->pages_.nextAnswered(before, screen->noticeCount());
            if (!screen->pages_.isLimited())
                screen->growHeights();
            screen->tableView_->reloadData();
            // Last, so that a scroll event caused by the reload cannot start another load.
            screen->pages_.endLoading();
        },
        [weak, overlay](const foundation::Error& error) {
            overlay->showError(error);
            // The page number has not moved, so the next scroll past the end asks for the same
            // page.
            if (auto screen = weak.lock())
                screen->pages_.endLoading();
        });
}

void OfficialNewsViewController::tapTipsLink(const std::string& URL) {
    InfoMainViewController::presentPushContents(*this, URL, linkCompletion_, ports_);
}

// 20 notices make 21 sections; section 20 holds the spinner's single row.
long OfficialNewsViewController::numberOfSectionsInTableView(ui::TableView&) {
    return noticeCount() + 1;
}

long OfficialNewsViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    return section < noticeCount() ? 2 : 1;
}

double OfficialNewsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section >= noticeCount())
        return pages_.isLimited() ? 0 : kMoreLoadRowHeight;
    if (indexPath.row == 0)
        return kTitleRowHeight;
    const auto index = static_cast<std::size_t>(indexPath.section);
    // A measured 240 gives a row of 241. A notice without an entry yet counts as closed.
    const long height = index < contentCellHeightArray_.size() ? contentCellHeightArray_[index] : 0;
    return height > 0 ? double(height + 1) : 0;
}

std::shared_ptr<ui::TableViewCell> OfficialNewsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section >= noticeCount()) {
        auto cell = std::dynamic_pointer_cast<OfficialNewsMoreLoadCell>(
            tableView.dequeueReusableCellWithIdentifier(
                OfficialNewsMoreLoadCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<OfficialNewsMoreLoadCell>(
                ui::TableViewCellStyle::Default, OfficialNewsMoreLoadCell::kReuseIdentifier);
        if (pages_.isLimited())
            cell->indicator()->stopAnimating();
        else
            cell->indicator()->startAnimating();
        return cell;
    }
    auto notice = noticeIn(indexPath.section);
    // The content row's height tells both rows whether the notice is open.
    const double height = tableViewHeightForRowAtIndexPath(
        tableView, ui::IndexPath::indexPathForRow(1, indexPath.section));
    if (indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<OfficialNewsTitleCell>(
            tableView.dequeueReusableCellWithIdentifier(OfficialNewsTitleCell::kReuseIdentifier));
        if (!cell)
            cell = std::make_shared<OfficialNewsTitleCell>(ui::TableViewCellStyle::Default,
                                                           OfficialNewsTitleCell::kReuseIdentifier);
        cell->setTitleCell(*notice);
        cell->setOpened(height > 0);
        markShown(indexPath.section);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<OfficialNewsContentCell>(
        tableView.dequeueReusableCellWithIdentifier(OfficialNewsContentCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<OfficialNewsContentCell>(ui::TableViewCellStyle::Default,
                                                         OfficialNewsContentCell::kReuseIdentifier,
                                                         ports_.bodyLinks);
        cell->setDelegate(self<OfficialNewsViewController>());
    }
    // A closed row is 0 high, so its cell is not filled.
    if (height > 0) {
        cell->setFrame({0, 0, tableView.frame().width(), height});
        cell->setContentCell(*notice);
    }
    return cell;
}

void OfficialNewsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.section >= noticeCount() || indexPath.row != 0)
        return;
    toggleNotice(indexPath.section);
}
