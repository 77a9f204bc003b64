/*
 * Feeds the table of a profile's timeline: the info cell, one row per post and a load-more row.
 * The posts come from the profiles port, first from its cache and then page by page through a
 * paged list. Building the load-more cell is what asks for the next page, and a finished page
 * reloads the table. The same object is the delegate of its info and post cells, whose taps end in
 * segues, pushed screens, alerts or, for someone who is not a member, the sign-up flow. Closures
 * made here that run later hold this object weakly or not at all.
 */
#include "app/profile/LRVProfileTimelineDataSource.h"

#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileInfoCell.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfileOpenings.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVLikeButton.h"
#include "app/social/LRVPagedList.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/MoreLoadCell.h"
#include "app/social/PostTweetSheet.h"
#include "app/social/ReportManager.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/ViewController.h"

namespace {

using namespace LRVProfileSupport;

// A reused cell of the class, else a new one woken as the table's prototype cells are:
// the cells finish their set-up (the like button's delegate among it) on waking.
template <class Cell, class... Arguments>
std::shared_ptr<Cell> dequeuePrototype(ui::TableView& table, const std::string& subIdentifier = {},
                                       const Arguments&... arguments) {
    // The closure takes the arguments by reference, so it may run only during this call. A cell's
    // constructor has to accept the style, the identifier and then these arguments: the info cell
    // gets the ports, the other cells get none.
    return std::dynamic_pointer_cast<Cell>(LRVUtilities::dequeueReusableCell(
        table, LRVUtilities::className<Cell>(), subIdentifier,
        [&arguments...](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
            auto cell =
                std::make_shared<Cell>(ui::TableViewCellStyle::Default, identifier, arguments...);
            cell->awakeFromNib();
            return cell;
        }));
}

}  // namespace

LRVProfileTimelineDataSource::LRVProfileTimelineDataSource(ProfilePorts ports)
    : ports_(std::move(ports)) {}

bool LRVProfileTimelineDataSource::initWithUser(
    const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
    ui::TableView& inTableView) {
    // The base class goes first. If it refuses, no posts are looked up and the caller gets false.
    if (!LRVBaseProfileTableViewDataSource::initWithUser(user, forContainer, inTableView))
        return false;
    // The cached posts give the table something to show before the first load answers.
    if (user)
        posts_ = ports_.profiles->cachedPosts(user->identifier());
    return true;
}

// Built on first use and not in the constructor, because the loader needs a weak pointer to this
// object, and shared_from_this works only once a shared_ptr owns it. Later calls return the same
// list.
LRVPagedList& LRVProfileTimelineDataSource::pagedList() {
    if (pagedList_)
        return *pagedList_;
    std::weak_ptr<LRVProfileTimelineDataSource> weak =
        std::static_pointer_cast<LRVProfileTimelineDataSource>(shared_from_this());
    // The source holds the list and the list holds this loader, so a strong pointer to the source
    // in here would keep both alive for good.
    pagedList_ = LRVPagedList::create({}, [weak](LRVPagedList::Page page,
                                                 const LRVPagedList::Ticket& ticket) {
        auto self = weak.lock();
        const auto identifier = self && self->user() ? self->user()->identifier() : std::nullopt;
        if (!identifier)
            return;
        const bool first = page == LRVPagedList::Page::First;
        // The first page is asked for with 0, a next page with the identifier of the last post
        // held: with posts 90, 80 and 70 that is 70. back() needs a post to be there, which
        // loadDataSourceForNextPageWithCompletion checks before it asks for a page.
        const std::int64_t last = first ? 0 : self->posts_->back()->identifier().value_or(0);
        self->ports_.profiles->loadPosts(
            *identifier, last,
            [weak, ticket](const Posts& posts, bool hasMore) {
                auto self = weak.lock();
                // An answer to an outdated request must not overwrite newer posts, so only a
                // current ticket changes them. The list is replaced, not appended to: what the
                // port hands over is all the table shows next. Both fields are set before the
                // ticket is answered, so code run by the answer sees the new rows.
                if (self && ticket.current()) {
                    self->hasNext_ = hasMore;
                    self->posts_ = posts;
                }
                ticket.answer(hasMore);
            },
            [ticket](const foundation::Error& error) { ticket.fail(error); },
            [ticket] { return ticket.current(); });
    });
    // Only the first page is passed on to didLoadFirstPage. After a next page, the completion
    // given to loadNextPage does the work.
    pagedList_->setHandlers({[weak](LRVPagedList::Page page) {
                                 auto self = weak.lock();
                                 if (self && page == LRVPagedList::Page::First)
                                     self->didLoadFirstPage();
                             },
                             nullptr});
    return *pagedList_;
}

void LRVProfileTimelineDataSource::reloadDataAsynchronouslyWithCompletion(Completion completion,
                                                                          Failure failure) {
    const auto identifier = user() ? user()->identifier() : std::nullopt;
    // Without an identifier there is nothing to load, which counts as done and not as a failure:
    // the completion runs at once, so a caller waiting for it can go on.
    if (!identifier) {
        if (completion)
            completion();
        return;
    }
    pagedList().refresh(std::move(completion), std::move(failure));
}

bool LRVProfileTimelineDataSource::isLoadingData() const {
    // loadMoreCell looks at this same state of the port before it starts a page.
    return ports_.profiles->isLoading();
}

void LRVProfileTimelineDataSource::clearCell(ui::TableViewCell& cell) {
    // The info cell loses its user, the post cell its post and its delegate. Other cells, such as
    // the load-more cell, are left as they are.
    if (auto* info = dynamic_cast<LRVProfileInfoCell*>(&cell)) {
        info->setUser(nullptr);
    } else if (auto* post = dynamic_cast<LRVPostViewCell*>(&cell)) {
        post->setPost(nullptr);
        post->setDelegate(nullptr);
    }
}

// Splits the rows as tableViewCellForRowAtIndexPath does, and the two must change together. With 3
// posts, index 0 is the info cell, 1 to 3 are posts 0 to 2, and 4 is the load-more row. Without a
// table there is no width to measure with, and the height is 0.
double LRVProfileTimelineDataSource::heightForCellAtIndex(unsigned long index) {
    auto table = tableView();
    if (!table)
        return 0;
    if (index == 0)
        return LRVProfileInfoCell::preferredHeightForUser(user());
    // Posts are measured for the table's width less 20, so 300 in a table 320 wide.
    if (index <= postCount())
        return LRVPostViewCell::heightForPost(*(*posts_)[index - 1], table->bounds().width() - 20);
    return kLoadMoreHeight;
}

long LRVProfileTimelineDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The 2 stands for the info row and the load-more row, which are there even when the timeline
    // has no posts.
    return static_cast<long>(postCount() + 2);
}

std::shared_ptr<ui::TableViewCell> LRVProfileTimelineDataSource::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row == 0) {
        // The sub-identifier sets the info cell of the member's own profile apart from that of
        // another user.
        auto cell = dequeuePrototype<LRVProfileInfoCell>(
            tableView, isMemberUser() ? "ForMySelf" : "ForUser", ports_);
        // The info cell holds its delegate weakly, so it does not keep this source alive.
        // shared_from_this returns a base type here, hence the cast.
        cell->setDelegate(std::dynamic_pointer_cast<LRVProfileInfoDelegate>(shared_from_this()));
        cell->setUser(user());
        return cell;
    }
    if (row <= postCount())
        return postCell(tableView, indexPath, (*posts_)[row - 1]);
    return loadMoreCell(tableView, indexPath);
}

std::shared_ptr<ui::TableViewCell> LRVProfileTimelineDataSource::postCell(
    ui::TableView& tableView, const ui::IndexPath&, const std::shared_ptr<Post>& post) {
    auto cell = dequeuePrototype<LRVPostViewCell>(tableView);
    // Post, member and delegate are set on each pass, because a reused cell may come from another
    // row or may have been emptied by clearCell.
    cell->setPost(post);
    cell->likeButton()->setMember(ports_.member);
    cell->setDelegate(std::dynamic_pointer_cast<LRVPostViewCellDelegate>(shared_from_this()));
    return cell;
}

std::shared_ptr<ui::TableViewCell> LRVProfileTimelineDataSource::loadMoreCell(
    ui::TableView& tableView, const ui::IndexPath&) {
    auto cell = dequeuePrototype<MoreLoadCell>(tableView);
    // A timeline loaded without a post says so where the posts would be.
    const bool empty = posts_ && posts_->empty();
    // The note is written on each pass, as an empty string when there are posts, because a reused
    // cell could still show it. While posts_ is null nothing has been loaded yet, and the note
    // stays empty too.
    auto note = cell->textLabel();
    note->setText(empty ? foundation::localizedString("NO_PHOTO_TEXT") : std::string());
    note->setTextAlignment(graphics::TextAlignment::Center);
    note->setTextColor(graphics::Color::rgb255(143, 143, 148));
    note->setFont(graphics::Font::systemFont(14));
    auto indicator = cell->indicator();
    // Undoes what a reused cell may still show. If a load is already running, the indicator stays
    // hidden.
    indicator->setHidden(true);
    indicator->stopAnimating();
    // Building this row triggers the next page, and the check for a running load keeps a rebuilt
    // row from asking twice. Success reloads the table without the fade, which puts this row below
    // the added posts. A failure shows its message in the overlay.
    if (canLoadNext() && !ports_.profiles->isLoading()) {
        indicator->startAnimating();
        indicator->setHidden(false);
        std::weak_ptr<LRVProfileTimelineDataSource> weak =
            std::static_pointer_cast<LRVProfileTimelineDataSource>(shared_from_this());
        loadDataSourceForNextPageWithCompletion(
            [weak] {
                if (auto self = weak.lock())
                    self->reloadTableAnimated(false);
            },
            showError);
    }
    return cell;
}

void LRVProfileTimelineDataSource::loadDataSourceForNextPageWithCompletion(Completion completion,
                                                                           Failure failure) {
    // A refused call ends silently: neither completion nor failure runs, so callers must not count
    // on one of them.
    if (!hasNext_ || postCount() == 0 || !user() || !user()->identifier())
        return;
    // The end is this source's own flag (callers may set it); the paging follows it.
    auto& paging = pagedList();
    paging.setIsLastPage(false);
    paging.loadNextPage(std::move(completion), std::move(failure));
}

bool LRVProfileTimelineDataSource::canLoadNext() const {
    // An empty timeline has no last post to continue from, so it cannot load more even while
    // hasNext_ is set.
    return hasNext_ && postCount() > 0;
}

void LRVProfileTimelineDataSource::reloadTableAnimated(bool animated) {
    // Does nothing once the table is gone, so callbacks that arrive late need no check of their
    // own.
    auto table = tableView();
    if (!table)
        return;
    table->reloadData();
    if (animated)
        table->layer().addAnimation(ui::Transition{}, "fade");
}

std::shared_ptr<LRVProfileViewController> LRVProfileTimelineDataSource::profileScreen() const {
    // Null when the screen is of another class, and performSegue then does nothing.
    return std::dynamic_pointer_cast<LRVProfileViewController>(viewController());
}

void LRVProfileTimelineDataSource::performSegue(const char* identifier,
                                                std::shared_ptr<Post> post) {
    if (auto screen = profileScreen())
        screen->performSegueWithPost(identifier, std::move(post));
}

bool LRVProfileTimelineDataSource::isMemberUser() const {
    return ports_.member->isSelf(identifierJSON(user()));
}

// Opens the registration flow and runs the given action only if the person is a member when the
// flow calls back, so giving up drops the action. The callback holds the member port and not this
// source. An action that needs the source has to capture it weakly itself.
void LRVProfileTimelineDataSource::signUp(long previousViewType, std::function<void()> then) {
    auto screen = viewController();
    if (!screen)
        return;
    std::shared_ptr<ui::ViewController> over = screen->tabBarController();
    LRVRegistrationNavigationController::showFromViewController(
        over ? over : screen, previousViewType, [member = ports_.member, then] {
            if (member->isMember() && then)
                then();
        });
}

void LRVProfileTimelineDataSource::actionCommentWithPost(const std::shared_ptr<Post>& post) {
    // view_type is 1 on the member's own profile and 2 on another one. The post menu and the
    // report use the same two numbers but go by the post's author.
    ports_.log->stamp(UsageEvent::ProfileCommentsOpened,
                      Json{{"view_type", isMemberUser() ? 1 : 2}});
    performSegue(ProfileOpenings::kCommentSegue, post);
}

void LRVProfileTimelineDataSource::profileInfoDidSelectHashtag(const std::string& hashtag) {
    auto screen = viewController();
    if (!screen || hashtag.empty())
        return;
    auto list = BaseScreenSupport::instantiate(TimelineScenes::kStoryboardName,
                                               TimelineScenes::kLikePostIdentifier);
    auto navigation = screen->navigationController();
    if (!list || !navigation)
        return;
    // The hashtag is handed over before the push, so the list has it by the time it is shown. List
    // and navigation controller are both checked first, so nothing is handed over without a push.
    ScreenHandOver::give(*list, LikePostHandOver{.hashtag = hashtag});
    navigation->pushViewController(list, true);
}

void LRVProfileTimelineDataSource::profileInfoDidTapPhotoCountButton() {
    auto table = tableView();
    // Without posts there is no row to scroll to, and the tap leaves no stamp either.
    if (!table || postCount() == 0)
        return;
    UsageLogPort& log = *ports_.log;
    // This stamp comes in addition to the one below, not in its place. The photo count is sent as
    // text, and a missing count as 0.
    if (user()->snsUserType() == 2) {
        log.stamp(UsageEvent::CelebrityProfilePhotoCountTapped,
                  Json{{"user_id", identifierJSON(user())},
                       {"photo_count", std::to_string(user()->photosCount().value_or(0))}});
    }
    log.stamp(isMemberUser() ? UsageEvent::OwnProfilePhotoCountTapped
                             : UsageEvent::UserProfilePhotoCountTapped,
              Json());
    table->scrollToRowAtIndexPath({0, firstPostRow()}, ui::TableViewScrollPosition::Top, true);
}

void LRVProfileTimelineDataSource::profileInfoDidTapFollowCountButton() {
    performSegue(ProfileOpenings::kFollowListSegue);
}

void LRVProfileTimelineDataSource::profileInfoDidTapFollowerCountButton() {
    performSegue(ProfileOpenings::kFollowerListSegue);
}

void LRVProfileTimelineDataSource::profileInfoDidTapLikedPhotoButton() {
    performSegue(ProfileOpenings::kLikePostListSegue);
}

void LRVProfileTimelineDataSource::profileInfoDidTapEditProfile() {
    performSegue(ProfileOpenings::kSettingProfileSegue);
}

bool LRVProfileTimelineDataSource::profileInfoDidTapFollowButtonWithCompletion(
    std::function<void()> completion) {
    // For someone who is not a member the completion waits for a successful sign-up. For a member
    // it is not called here, and the result is true in both cases.
    if (!ports_.member->isMember())
        signUp(6, std::move(completion));
    return true;
}

void LRVProfileTimelineDataSource::postViewCellDidSelectPost(const std::shared_ptr<Post>& post) {
    performSegue(ProfileOpenings::kPhotoSegue, post);
}

void LRVProfileTimelineDataSource::postViewCellDidSelectMentionUserIdentifier(
    std::int64_t identifier) {
    auto screen = viewController();
    if (!screen)
        return;
    auto profile = LRVProfileViewController::defaultViewController();
    BaseScreenSupport::setTransNavi(*profile, true);
    // A mention carries only an identifier, so the new screen starts from a user built from that
    // alone. It is prepared before it is pushed.
    profile->prepareWithUser(User::initWithDictionary({{"identifier", identifier}}));
    if (auto navigation = screen->navigationController())
        navigation->pushViewController(profile, true);
}

void LRVProfileTimelineDataSource::postviewCellDidSelectHashtag(const std::string& hashtag) {
    profileInfoDidSelectHashtag(hashtag);
}

void LRVProfileTimelineDataSource::postViewCellDidSelectCommentButton(
    const std::shared_ptr<Post>& post) {
    // A member goes straight to the comments. Anyone else signs up first, and the same action
    // follows if that succeeds and this source still exists.
    if (ports_.member->isMember()) {
        actionCommentWithPost(post);
        return;
    }
    std::weak_ptr<LRVProfileTimelineDataSource> weak =
        std::static_pointer_cast<LRVProfileTimelineDataSource>(shared_from_this());
    signUp(17, [weak, post] {
        if (auto self = weak.lock())
            self->actionCommentWithPost(post);
    });
}

void LRVProfileTimelineDataSource::postViewCellDidSelectOtherMenu(
    const std::shared_ptr<Post>& post) {
    auto screen = viewController();
    if (!screen || !post)
        return;
    // Goes by the post's author, not by the profile on show, and decides the entries: the author
    // can delete, another member can report, and someone who is not a member gets only the tweet
    // and cancel entries, without the stamp for an opened menu.
    const bool own = ports_.member->isSelf(identifierJSON(post->user()));
    const int viewType = own ? 1 : 2;
    auto sheet = std::make_shared<ui::ActionSheet>();
    // The entries run later. They hold the screen weakly, so an open sheet does not keep a closed
    // screen alive, but hold the post strongly, so it is still there when one is tapped.
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    auto log = ports_.log;
    sheet->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
        [weakScreen, post, viewType, log] {
            auto screen = weakScreen.lock();
            if (!screen)
                return;
            log->stamp(UsageEvent::ProfilePostMenuTweetTapped, Json{{"view_type", viewType}});
            const auto& author = post->user();
            // The identifiers are copied out as JSON, null when missing, so the closure for the
            // outcome needs neither the post nor its author.
            const Json author_id =
                author && author->identifier() ? Json(*author->identifier()) : Json(nullptr);
            const Json photo_id = post->identifier() ? Json(*post->identifier()) : Json(nullptr);
            PostTweetSheet::present(screen, *post, [viewType, author_id, photo_id, log](bool sent) {
                if (sent)
                    log->stamp(UsageEvent::ProfilePostMenuTweetSent, Json{{"view_type", viewType},
                                                                          {"photo_id", photo_id},
                                                                          {"user_id", author_id}});
                else
                    log->stamp(UsageEvent::ProfilePostMenuTweetNotSent, Json());
            });
        });
    std::weak_ptr<LRVProfileTimelineDataSource> weak =
        std::static_pointer_cast<LRVProfileTimelineDataSource>(shared_from_this());
    if (own) {
        log->stamp(UsageEvent::ProfilePostMenuOpened, Json{{"view_type", 1}});
        sheet->addButtonWithTitle(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4"),
                                  [weak, post] {
                                      if (auto self = weak.lock())
                                          self->deletePost(post);
                                  });
    } else if (ports_.member->isMember()) {
        log->stamp(UsageEvent::ProfilePostMenuOpened, Json{{"view_type", 2}});
        sheet->addButtonWithTitle(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_2"),
                                  [weak, post] {
                                      if (auto self = weak.lock())
                                          self->reportPost(post, nullptr, nullptr);
                                  });
    }
    // The number of entries before this one varies, so the cancel index is taken from the call
    // that adds it and not written as a constant.
    sheet->setCancelButtonIndex(
        sheet->addButtonWithTitle(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1")));
    auto tabs = screen->tabBarController();
    if (tabs)
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(screen->view());
}

void LRVProfileTimelineDataSource::postViewCell(LRVPostViewCell&,
                                                const std::shared_ptr<LRVLikeButton>& button,
                                                bool changeLike) {
    if (!viewController() || !button || !button->post())
        return;
    // The cell may be reused for another post by the time sign-up ends: the like goes
    // only while the button still shows the post noted now.
    const auto noted = button->post()->identifier();
    std::weak_ptr<LRVLikeButton> weakButton = button;
    // The closure carries the wanted state to the button. If the button is gone by then, or the
    // person did not become a member, nothing is set.
    signUp(7, [weakButton, noted, changeLike] {
        auto button = weakButton.lock();
        if (!button || !button->post() || button->post()->identifier() != noted)
            return;
        button->setOn(changeLike);
    });
}

void LRVProfileTimelineDataSource::postViewCellDidChangeLike(LRVPostViewCell&, bool) {
    // A full reload also measures the row heights again, which a change in one cell alone would
    // not do.
    reloadTableAnimated(true);
}

void LRVProfileTimelineDataSource::postViewCellDidSelectLikeUsers(
    LRVPostViewCell&, const std::shared_ptr<Post>& post) {
    performSegue(ProfileOpenings::kLikeListSegue, post);
}

void LRVProfileTimelineDataSource::postViewCellDidSelectCommentUsers(
    LRVPostViewCell&, const std::shared_ptr<Post>& post) {
    performSegue(ProfileOpenings::kOtherSegue, post);
}

// Asks first and sends the report on confirmation. The confirm button's closure has copies of all
// it needs, the log and member ports among them, so the report goes out even if this source is
// gone by then. Both callbacks may be empty: the post menu passes null for both.
void LRVProfileTimelineDataSource::reportPost(const std::shared_ptr<Post>& post,
                                              Completion withCompletion, Failure failure) {
    if (!post || !post->identifier())
        return;
    const int viewType = ports_.member->isSelf(identifierJSON(post->user())) ? 1 : 2;
    const Json author = identifierJSON(post->user());
    const std::int64_t identifier = *post->identifier();
    auto alert = std::make_shared<KVTCustomAlertView>(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_2"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_OK"),
        [viewType, author, identifier, withCompletion, failure, log = ports_.log,
         member = ports_.member](KVTCustomAlertView&) {
            ui::ProgressOverlay::show();
            // Stamped when the report is sent and not when it succeeds, so a failed report is
            // stamped as well.
            log->stamp(UsageEvent::ProfilePostReported,
                       Json{{"view_type", viewType}, {"user_id", author}});
            ReportManager::sendReportWithPostIdentifier(
                member->session(), identifier,
                [withCompletion] {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_COMPLETE"));
                    if (withCompletion)
                        withCompletion();
                },
                [failure](const foundation::Error& error) {
                    // The progress display is ended before the same overlay shows the error.
                    ui::ProgressOverlay::dismiss();
                    showError(error);
                    if (failure)
                        failure(error);
                });
        });
    alert->showWithMaskType(1);
    // Marks that the alert was opened, so it is stamped even if the person then cancels.
    // ProfilePostReported needs the confirmation.
    ports_.log->stamp(UsageEvent::ProfilePostMenuReportTapped, Json{{"view_type", viewType}});
}

// Asks first, then deletes. The request itself does not depend on this source, which is held
// weakly. If it is gone when the answer comes, the success message still appears and only the
// updates to the list and the count are left out.
void LRVProfileTimelineDataSource::deletePost(const std::shared_ptr<Post>& post) {
    if (!post || !post->identifier())
        return;
    const std::int64_t identifier = *post->identifier();
    std::weak_ptr<LRVProfileTimelineDataSource> weak =
        std::static_pointer_cast<LRVProfileTimelineDataSource>(shared_from_this());
    auto alert = std::make_shared<KVTCustomAlertView>(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK"),
        [weak, post, identifier, member = ports_.member](KVTCustomAlertView&) {
            ui::ProgressOverlay::show();
            LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
                member->session(), identifier,
                [weak, post](std::int64_t) {
                    ui::ProgressOverlay::dismiss();
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_COMPLETE"));
                    auto self = weak.lock();
                    if (!self || !self->user())
                        return;
                    // The port removes the post and returns the list to show, so posts_ is not
                    // edited here.
                    self->posts_ =
                        self->ports_.profiles->removePost(post, self->user()->identifier());
                    const auto count = self->user()->photosCount().value_or(0);
                    // The count is lowered on the user held here and stops at 0: 5 becomes 4,
                    // while 0 or a missing count gives 0. The list and the count change before
                    // didDeletePost, so it finds both up to date.
                    self->user()->setPhotosCount(std::max<std::int64_t>(0, count - 1));
                    self->didDeletePost();
                },
                [](const foundation::Error& error) {
                    ui::ProgressOverlay::dismiss();
                    showError(error);
                });
        });
    alert->showWithMaskType(1);
}
