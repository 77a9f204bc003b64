/*
 * Shows the posts of a source as rows of three photos, and opens a post when its photo is pressed.
 * The source holds the posts and knows whether its last page is reached, while the paged list
 * decides which page to ask it for. Each answer comes back through the paged list's handlers,
 * which redraw the table or show an error, and the table callbacks then read the posts straight
 * from the source. A source has to be set before viewDidLoad, which otherwise falls back to the
 * liked posts. The callbacks use the source and the paged list without a null check, so both must
 * exist from then on.
 */
#include "app/timeline/LikePostViewController.h"

#include <algorithm>

#include "app/service/Post.h"
#include "app/social/LRVPagedList.h"
#include "app/social/LRVPostManagerProtocol.h"
#include "app/social/MoreLoadCell.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVLikePostManager.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/PostViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/ListScreenSupport.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"

namespace {

// Each identifier is used twice, for registering the prototype in loadView and for dequeuing it in
// tableViewCellForRowAtIndexPath, one per table section.
constexpr const char* kBlankCell = "BlankCell";
constexpr const char* kPhotoCell = "Cell";
constexpr const char* kLikedLoadMoreCell = "PrevCell";
constexpr const char* kLikedPostDetailSegue = "PostDetail";

// Rows of three photos for `count` posts.
long rowsForPosts(std::size_t count) {
    // Adding 2 before the division rounds up, so a partly filled row counts: 0 posts give 0 rows,
    // 1 and 3 give 1, and 4 give (4 + 2) / 3 = 2.
    return static_cast<long>((count + 2) / 3);
}

}  // namespace

LikePostViewController::LikePostViewController(std::shared_ptr<UsageLogPort> log,
                                               std::shared_ptr<SignedInMember> member)
    : log_(std::move(log)), member_(std::move(member)) {}

void LikePostViewController::registerScene(std::shared_ptr<UsageLogPort> log,
                                           std::shared_ptr<SignedInMember> member) {
    ScreenHandOver::accept(&LikePostViewController::receive);
    // The factory keeps shared ownership of the log and the member, and hands both to every screen
    // it makes. When the scene is not newly registered the function ends here, so the segue is not
    // registered a second time.
    if (!BaseScreenSupport::registerSceneOnce(
            kStoryboardName, kStoryboardIdentifier,
            [log, member] { return std::make_shared<LikePostViewController>(log, member); }))
        return;
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kStoryboardIdentifier,
        {{kLikedPostDetailSegue, PostViewController::kStoryboardIdentifier}});
}

// A hand-over without a hashtag leaves the source as it is. If none was set, viewDidLoad then
// chooses the liked posts.
void LikePostViewController::receive(const LikePostHandOver& handOver) {
    if (handOver.hashtag)
        setPostManager(LRVHashTagManager::initWithHashTag(*handOver.hashtag));
}

std::shared_ptr<LikePostViewController> LikePostViewController::newFromStoryboad() {
    return BaseScreenSupport::instantiate<LikePostViewController>(kStoryboardName,
                                                                  kStoryboardIdentifier);
}

void LikePostViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    // Below the status bar and the navigation bar.
    auto table = ListScreenSupport::makeTable(*root, kTableTop, graphics::Color::clear());
    table->registerPrototype(kBlankCell, [] {
        auto cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kBlankCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(graphics::Color::clear());
        return cell;
    });
    table->registerPrototype(kPhotoCell, [] {
        return std::make_shared<NewsViewCell>(ui::TableViewCellStyle::Default, kPhotoCell);
    });
    table->registerPrototype(kLikedLoadMoreCell, [] {
        return std::make_shared<MoreLoadCell>(ui::TableViewCellStyle::Default, kLikedLoadMoreCell);
    });
    root->addSubview(table);
    // Only a weak reference is kept, as the root view owns the table. Code that may run late, such
    // as doneLoadingTableViewData, therefore has to check tableView() for null.
    tableView_ = table;
}

void LikePostViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The flag records whether the screen made its own source here. It stays false for a source
    // given from outside, which viewWillAppear uses to decide on logging.
    isLikePostManager_ = false;
    if (!postManager_) {
        postManager_ = LRVLikePostManager::create(member_);
        isLikePostManager_ = true;
    }
    // The paged list must be in place before the first viewWillAppear, which refreshes through it.
    makePagedList();
    setTransNavi(true);
    setTitle(postManager_->title());
    auto table = tableView();
    auto self = this->self<LikePostViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    if (!refreshHeaderView())
        refreshHeaderView_ =
            ListScreenSupport::addRefreshHeader(*table, view()->frame().width(), self);
}

void LikePostViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (!ignoreReload())
        reloadTableViewDataSource();
    // The request to skip a reload holds for one appearance only; the next one loads the list
    // again unless it is asked anew.
    setIgnoreReload(false);
    if (auto tabs = MainTabNavigation::of(*this))
        tabs->setTabBarHidden(true);
    // Stamped at each appearance, but only for a source that was given to the screen; the member's
    // own liked posts are not logged.
    if (!isLikePostManager_ && log_)
        log_->stamp(UsageEvent::HashtagResultsShown, Json{{"hashtag", postManager_->title()}});
}

void LikePostViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    // The overlay is shared through static calls rather than owned by this screen, so an error
    // still showing would otherwise stay over the next one.
    ui::ProgressOverlay::dismiss();
}

void LikePostViewController::makePagedList() {
    // The screen owns the paged list and the paged list keeps these closures. Capturing the screen
    // strongly would make a cycle, and neither would be released.
    std::weak_ptr<LikePostViewController> weak = self<LikePostViewController>();
    // The source keeps its own end and drops its own superseded answers.
    pagedList_ = LRVPagedList::create(
        {}, [weak](LRVPagedList::Page page, const LRVPagedList::Ticket& ticket) {
            auto self = weak.lock();
            if (!self)
                return;
            // The answer is read from the source that was asked, even if the screen's source has
            // been replaced in the meantime.
            auto source = self->postManager_;
            // The reload keeps the screen until its answer; a further page does not.
            std::shared_ptr<LikePostViewController> keep =
                page == LRVPagedList::Page::First ? self : nullptr;
            // isLastPage is read when the answer arrives, not when the request goes out, so it
            // takes the page just loaded into account. The ticket gets true while more pages
            // remain.
            auto success = [ticket, source, keep] { ticket.answer(!source->isLastPage()); };
            auto failure = [ticket, keep](const foundation::Error& error) { ticket.fail(error); };
            if (page == LRVPagedList::Page::First)
                source->reloadPhotos(success, failure);
            else
                source->getPostsNextPage(success, failure);
        });
    // The first page and further pages are handled alike. Success redraws the whole table; failure
    // leaves the rows as they are and shows a message for the error's code. Both end in
    // doneLoadingTableViewData, so the list leaves its loading state either way.
    pagedList_->setHandlers(
        {[weak](LRVPagedList::Page) {
             auto self = weak.lock();
             if (!self)
                 return;
             ui::ProgressOverlay::dismiss();
             if (auto table = self->tableView())
                 table->reloadData();
             self->doneLoadingTableViewData();
         },
         [weak](LRVPagedList::Page, const foundation::Error& error) {
             auto self = weak.lock();
             if (!self)
                 return;
             ui::ProgressOverlay::showErrorWithStatus(
                 ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
             self->doneLoadingTableViewData();
         }});
}

void LikePostViewController::reloadTableViewDataSource() {
    pagedList_->refresh();
}

void LikePostViewController::loadNextTableViewDataSource() {
    // Further pages are not requested while the source is busy, for example with a reload started
    // by a pull.
    if (postManager_->isLoading())
        return;
    pagedList_->loadNextPage();
}

void LikePostViewController::doneLoadingTableViewData() {
    auto table = tableView();
    if (!table)
        return;
    // The header may be gone or not yet added, in which case a null pointer is passed.
    ListScreenSupport::finishLoading(*table, refreshHeaderView().get());
}

long LikePostViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // Only the middle section depends on the posts. The blank row above and the load-more row
    // below are there even for an empty list.
    if (section == 1)
        return rowsForPosts(postManager_->posts().size());
    return 1;
}

std::shared_ptr<ui::TableViewCell> LikePostViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return tableView.dequeueReusableCellWithIdentifier(kBlankCell, indexPath);
    if (indexPath.section == 2) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kLikedLoadMoreCell, indexPath);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (auto more = std::dynamic_pointer_cast<MoreLoadCell>(cell)) {
            auto indicator = more->indicator();
            // Both branches set the full state, because a reused cell may come with the indicator
            // hidden or running.
            if (postManager_->isLastPage()) {
                indicator->setHidden(true);
                indicator->stopAnimating();
            } else {
                indicator->setHidden(false);
                indicator->startAnimating();
            }
        }
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kPhotoCell, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto photos = std::dynamic_pointer_cast<NewsViewCell>(cell);
    if (!photos)
        return cell;
    const auto& posts = postManager_->posts();
    // Row 2 starts at post 6. With 8 posts the loop stops at min(9, 8) and passes posts 6 and 7,
    // and setPosts hides the third button.
    const std::size_t first = static_cast<std::size_t>(indexPath.row) * 3;
    std::vector<std::shared_ptr<Post>> row;
    for (std::size_t i = first; i < std::min(first + 3, posts.size()); ++i)
        row.push_back(posts[i]);
    // Passing the index of the row's first post makes each button's tag an index into the whole
    // list, which is what postForSender expects.
    photos->setPosts(row, indexPath, static_cast<long>(first));
    for (const auto& button : photos->photoImageButtons()) {
        // A reused cell may already carry this target from an earlier row. Removing it before
        // adding leaves a single registration, so one tap calls the handler once.
        button->removeTarget(this, &LikePostViewController::pressPhotoButton,
                             ui::ControlEventTouchUpInside);
        button->addTarget(this, &LikePostViewController::pressPhotoButton,
                          ui::ControlEventTouchUpInside);
    }
    return cell;
}

double LikePostViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
        case 0:
            return 2;
        case 1:
            return kRowHeight;
        default:
            return kLoadMoreHeight;
    }
}

void LikePostViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidScroll(scrollView);
    // The threshold is the offset at which the load-more row begins to show. With a content height
    // of 1106 and a frame of 500 it is 1106 - 500 - 44 = 562, while the end of the list lies at
    // 606. For content shorter than the frame it is negative, so a scroll event at offset 0
    // already passes it.
    const double threshold =
        scrollView.contentSize().height - scrollView.frame().height() - kLoadMoreHeight;
    // An empty list is left to the reload, since there is no page yet to continue from. The other
    // checks keep the many scroll events from asking again at the end of the list or when the
    // paged list does not allow a further page.
    if (scrollView.contentOffset().y > threshold && !postManager_->posts().empty() &&
        !postManager_->isLastPage() && pagedList_->canLoadNextPage())
        loadNextTableViewDataSource();
}

void LikePostViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto header = refreshHeaderView())
        header->refreshScrollViewDidEndDragging(scrollView);
}

void LikePostViewController::refreshTableHeaderDidTriggerRefresh(ui::RefreshTableHeaderView&) {
    reloadTableViewDataSource();
}

bool LikePostViewController::refreshTableHeaderDataSourceIsLoading(ui::RefreshTableHeaderView&) {
    // The header's loading state comes from the source itself, the same flag that holds back
    // loadNextTableViewDataSource.
    return postManager_->isLoading();
}

std::optional<double> LikePostViewController::refreshTableHeaderDataSourceLastUpdated(
    ui::RefreshTableHeaderView&) {
    return foundation::Clock::current().now();
}

std::shared_ptr<Post> LikePostViewController::postForSender(const ui::SegueSender& sender) const {
    const auto& posts = postManager_->posts();
    const auto tag = sender.tag();
    // A reload empties the list while the old grid is still shown: its photos open nothing.
    if (!tag || *tag < 0 || static_cast<std::size_t>(*tag) >= posts.size())
        return nullptr;
    return posts[static_cast<std::size_t>(*tag)];
}

void LikePostViewController::pressPhotoButton(const std::shared_ptr<ui::Button>& sender) {
    // Checked before the segue starts, because prepareForSegue can only leave the hand-over out,
    // not stop the push; the detail screen would open without a post.
    if (!postForSender(sender))
        return;
    performSegueWithIdentifier(kLikedPostDetailSegue, sender);
}

void LikePostViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                             const ui::SegueSender& sender) {
    if (segue->identifier() != kLikedPostDetailSegue)
        return;
    auto destination = segue->destinationViewController();
    // The segue carries only the button, so the post is looked up again from its tag.
    auto post = postForSender(sender);
    if (!destination || !post)
        return;
    ScreenHandOver::give(*destination,
                         PostHandOver{.post = post,
                                      .previousControllerType = PreviousControllerType::OwnProfile,
                                      .isScrollToBottom = false,
                                      .keyboardIsOpen = false});
}

void LikePostViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
