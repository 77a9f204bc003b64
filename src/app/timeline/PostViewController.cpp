#include "app/timeline/PostViewController.h"

#include <algorithm>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/Comment.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LikeManager.h"
#include "app/social/PostTweetSheet.h"
#include "app/social/PreviewImageView.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/ReportManager.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/timeline/CommentPostDataManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostCommentCell.h"
#include "app/timeline/PostLikeToggle.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogTimer.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kSinglePostCell = "Cell";
constexpr const char* kPostLoadMoreCell = "PrevCell";
constexpr const char* kCommentCell = "CommentCell";
constexpr long kLabelTag = 1;
constexpr long kPostIndicatorTag = 2;
constexpr double kPostTableTop = 64;
constexpr double kPostLoadMoreHeight = 28;
// Comment menus are told apart from the post menu by their tag.
constexpr long kCommentMenuTag = 1000;
// The custom alert over a black mask; the overlay's mask that only blocks touches.
constexpr unsigned long kPostBlackMask = 1;
// Why the sign-up was opened: a like, a comment, another action.
constexpr long kLikeViewType = 7;
constexpr long kCommentViewType = 17;
constexpr long kOtherActionViewType = 16;
constexpr double kPostCommentBarHeight = PostViewController::kCommentBarHeight;

Json postNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

std::shared_ptr<ui::TableViewCell> postLoadMoreCell() {
    auto cell =
        std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kPostLoadMoreCell);
    cell->setFrame({0, 0, 320, kPostLoadMoreHeight});
    cell->setClipsToBounds(true);
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, kPostLoadMoreHeight));
    label->setTextAlignment(graphics::TextAlignment::Center);
    label->setFont(graphics::Font::systemFont(12));
    label->setTextColor(graphics::Color::white(0.6));
    label->setTag(kLabelTag);
    cell->contentView()->addSubview(label);
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(150, 4, 20, 20));
    indicator->setTag(kPostIndicatorTag);
    cell->contentView()->addSubview(indicator);
    return cell;
}

}  // namespace

void PostViewController::registerScene() {
    ScreenHandOver::accept(&PostViewController::receive);
    if (!BaseScreenSupport::registerSceneOnce<PostViewController>(kStoryboardName,
                                                                  kStoryboardIdentifier))
        return;
    BaseScreenSupport::registerPushSegues(kStoryboardName, kStoryboardIdentifier,
                                          {{"PostProfile", ProfileScenes::kProfileIdentifier},
                                           {"MentionProfile", ProfileScenes::kProfileIdentifier},
                                           {"LikeList", ProfileScenes::kUsersIdentifier},
                                           {"CommentLikeList", ProfileScenes::kUsersIdentifier}});
}

void PostViewController::receive(const PostHandOver& handOver) {
    if (handOver.previousControllerType)
        setPreviousControllerType(*handOver.previousControllerType);
    if (handOver.previousActionType)
        setPreviousActionType(*handOver.previousActionType);
    setPost(handOver.post);
    setIdentifier(handOver.identifier);
    setIsScrollToBottom(handOver.isScrollToBottom);
    setKeyboardIsOpen(handOver.keyboardIsOpen);
    setIsFromNotificationView(handOver.isFromNotificationView);
    setDeleteCompleteHandler(handOver.deleteCompleteHandler);
}

void PostViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kPostTableTop, bounds.width(),
                 bounds.height() - kPostTableTop - kPostCommentBarHeight),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerPrototype(kSinglePostCell, [] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, kSinglePostCell);
    });
    table->registerPrototype(kPostLoadMoreCell, postLoadMoreCell);
    table->registerPrototype(kCommentCell, [] {
        return std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, kCommentCell);
    });
    root->addSubview(table);
    tableView_ = table;
    loadCommentBar();
}

void PostViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto table = tableView();
    auto self = this->self<PostViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    timeCellForHeight_ = std::dynamic_pointer_cast<TimelineViewCell>(
        table->dequeueReusableCellWithIdentifier(kSinglePostCell));
    postCellForHeight_ = std::dynamic_pointer_cast<PostCommentCell>(
        table->dequeueReusableCellWithIdentifier(kCommentCell));
    isCellsEnable_ = true;
    setTitle(foundation::localizedString("SNS_PHOTO_TITLE"));
}

void PostViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto tabs = MainTabNavigation::of(*this); tabs && !tabs->tabBarHidden())
        tabs->setTabBarHidden(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (post_)
        post_->setComments(std::nullopt);
    observeSystem();
    setSendingCommentEnabled(true);
}

void PostViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    defaultRect_ = view()->frame();
    isCommentLoad_ = false;
    if (!post_) {
        loadPost();
        return;
    }
    loadFirstComments();
    const auto author = post_->user() ? post_->user()->identifier() : std::nullopt;
    auto& status = LRVLogUserStatus::sharedObject();
    const auto& account = LRVAccountManager::currentAccount();
    std::string stayed;
    if (auto celebrity = status.logCelebrityWithUserIdentifier(author);
        celebrity && celebrity->logTimer())
        stayed = celebrity->logTimer()->stayedTimeTypeString();
    Json attributes = {
        {"root", root()},
        {"user_type", LRVUserLog::accountLevelForUserLog(account)},
        {"user_id", account.SNSIdentifier().value_or(0)},
        {"target_id", postNumberOrNull(author)},
        {"target_segment", post_->user() ? post_->user()->accountSegmentTypeForUserLog() : -1},
        {"stayed_time", stayed}};
    attributes.update(status.logAttributes());
    UserLogManager::sharedManager().stamp(UsageEvent::PostShown, attributes);
}

void PostViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    isFromNotificationView_ = false;
    isScrollToBottom_ = false;
}

void PostViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    stopObservingSystem();
}

Json PostViewController::root() const {
    return std::to_string(static_cast<unsigned long>(previousControllerType()));
}

void PostViewController::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

// Loading

void PostViewController::loadPost() {
    const auto& account = LRVAccountManager::currentAccount();
    const long long identifier = identifier_.value_or(0);
    const std::string path = account.isSNSUser()
                                 ? foundation::format("/timelines/feed/v2/%@/%lld",
                                                      account.SNSToken().value_or(""), identifier)
                                 : foundation::format("/timelines/feed/v2r/%lld", identifier);
    ui::ProgressOverlay::show();
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path},
        [weak](const Json& JSON) {
            ui::ProgressOverlay::dismiss();
            auto self = weak.lock();
            if (!self)
                return;
            const Json* posts = foundation::json::get(JSON, "posts");
            if (!posts || !posts->is_array() || posts->empty())
                return;
            auto post = Post::initWithDictionary(posts->front());
            if (!post)
                return;
            self->post_ = std::move(post);
            self->loadFirstComments();
        },
        [weak](const foundation::Error& error) {
            if (auto self = weak.lock()) {
                if (auto navigation = self->navigationController())
                    navigation->popViewControllerAnimated(true);
            }
            // The message follows once the screen has gone.
            foundation::dispatch::after(0.5, [error] {
                ui::ProgressOverlay::showErrorWithStatus(
                    ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
            });
        });
}

void PostViewController::loadFirstComments() {
    if (!post_)
        return;
    isLoading_ = true;
    isLoadLimited_ = false;
    if (isScrollToBottom_)
        ui::ProgressOverlay::show();
    // The request keeps the screen until it answers.
    auto self = this->self<PostViewController>();
    auto post = post_;
    CommentsDataManager::loadCommentsWithIdentifier(
        post->identifier().value_or(0), 0,
        [self, post](std::optional<CommentsDataManager::Comments> page) {
            self->isCommentLoad_ = true;
            self->isLoading_ = false;
            Post::Comments comments(page ? page->rbegin() : Post::Comments::reverse_iterator(),
                                    page ? page->rend() : Post::Comments::reverse_iterator());
            const bool last = static_cast<long>(comments.size()) < kCommentPageSize;
            post->setComments(std::move(comments));
            if (last)
                self->isLoadLimited_ = true;
            ui::ProgressOverlay::dismiss();
            if (self->navigationController()) {
                if (auto table = self->tableView())
                    table->reloadData();
            }
            if (self->isScrollToBottom_)
                self->startKeyboardOpen();
        },
        [self](const foundation::Error& error) {
            self->isLoading_ = false;
            self->showError(error);
        });
}

void PostViewController::loadNextComments() {
    if (isLoading_ || !post_ || !post_->comments() || post_->comments()->empty())
        return;
    const auto last = post_->comments()->front()->identifier().value_or(0);
    isLoading_ = true;
    auto self = this->self<PostViewController>();
    auto post = post_;
    CommentsDataManager::loadCommentsWithIdentifier(
        post->identifier().value_or(0), last,
        [self, post](std::optional<CommentsDataManager::Comments> page) {
            self->isLoading_ = false;
            Post::Comments older(page ? page->rbegin() : Post::Comments::reverse_iterator(),
                                 page ? page->rend() : Post::Comments::reverse_iterator());
            const bool limited = static_cast<long>(older.size()) < kCommentPageSize;
            if (limited)
                self->isLoadLimited_ = true;
            auto& comments = post->comments();
            if (!comments)
                comments.emplace();
            comments->insert(comments->begin(), older.begin(), older.end());
            auto table = self->tableView();
            if (!table)
                return;
            table->reloadData();
            // The comments that were on screen stay where they were.
            double added = 0;
            for (std::size_t row = 0; row < older.size(); ++row)
                added +=
                    self->tableViewHeightForRowAtIndexPath(*table, {2, static_cast<long>(row)});
            if (limited)
                added -= 30;
            const auto offset = table->contentOffset();
            table->setContentOffset({offset.x, offset.y + added});
        },
        [self](const foundation::Error& error) {
            self->isLoading_ = false;
            self->showError(error);
        });
}

void PostViewController::startKeyboardOpen() {
    if (keyboardIsOpen_) {
        keyboardIsOpen_ = false;
        if (textView_)
            textView_->textView()->becomeFirstResponder();
    }
    if (!post_ || !post_->comments() || post_->comments()->empty())
        return;
    auto table = tableView();
    if (!table)
        return;
    table->reloadData();
    const long sections = table->numberOfSections();
    const long rows = table->numberOfRowsInSection(sections - 1);
    if (rows > 0)
        table->scrollToRowAtIndexPath({sections - 1, rows - 1}, ui::TableViewScrollPosition::Bottom,
                                      false);
}

// Table

long PostViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 3;
}

long PostViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (section == 2)
        return post_ && post_->comments() ? static_cast<long>(post_->comments()->size()) : 0;
    if (!post_ || (isScrollToBottom_ && !isCommentLoad_))
        return 0;
    return 1;
}

std::shared_ptr<ui::TableViewCell> PostViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto self = this->self<PostViewController>();
    using Action = void (PostViewController::*)(const std::shared_ptr<ui::Button>&);
    auto connect = [this](const std::shared_ptr<ui::Button>& button, Action action) {
        button->removeTarget(this, action, ui::ControlEventTouchUpInside);
        button->addTarget(this, action, ui::ControlEventTouchUpInside);
    };
    std::shared_ptr<ui::TableViewCell> result;
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            table.dequeueReusableCellWithIdentifier(kSinglePostCell, indexPath));
        cell->setDelegate(self);
        cell->setUrlLinkDelegate(self);
        cell->setPost(post_, indexPath, true);
        cell->userIconImageButton()->setTag(-1);
        cell->userNameButton()->setTag(-1);
        cell->commentButton()->setTag(0);
        cell->likeButton()->setTag(0);
        connect(cell->userIconImageButton(), &PostViewController::pressUserButton);
        connect(cell->userNameButton(), &PostViewController::pressUserButton);
        connect(cell->likeCountButton(), &PostViewController::pressLikeCountButton);
        connect(cell->likeButton(), &PostViewController::pressLikeButton);
        connect(cell->commentButton(), &PostViewController::pressCommentButton);
        connect(cell->menuButton(), &PostViewController::pressMenuButton);
        cell->setFromPostViewController(true);
        result = cell;
    } else if (indexPath.section == 1) {
        result = table.dequeueReusableCellWithIdentifier(kPostLoadMoreCell, indexPath);
        result->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
                result->viewWithTag(kPostIndicatorTag))) {
            indicator->stopAnimating();
            indicator->setHidden(true);
        }
        if (auto label = std::dynamic_pointer_cast<ui::Label>(result->viewWithTag(kLabelTag))) {
            const bool none = !post_->comments() || post_->comments()->empty();
            label->setHidden(isLoadLimited_ || none);
            label->setText(foundation::localizedString("SNS_POST_COMMENTS_LOAD_MORE"));
        }
    } else {
        auto cell = std::dynamic_pointer_cast<PostCommentCell>(
            table.dequeueReusableCellWithIdentifier(kCommentCell, indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setComment((*post_->comments())[indexPath.row], indexPath);
        connect(cell->iconImageButton(), &PostViewController::pressUserButton);
        connect(cell->userNameButton(), &PostViewController::pressUserButton);
        connect(cell->commentLikeListButton(), &PostViewController::pressCommentLikeListButton);
        connect(cell->likeButton(), &PostViewController::pressCommentLikeButton);
        cell->iconImageButton()->setTag(indexPath.row);
        cell->commentLikeListButton()->setTag(indexPath.row);
        cell->setUrlLinkDelegate(self);
        result = cell;
    }
    result->setUserInteractionEnabled(isCellsEnable_);
    return result;
}

double PostViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                            const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return post_ ? timeCellForHeight_->heightForPost(*post_) : 0;
    if (indexPath.section == 1)
        return isLoadLimited_ ? 0 : kPostLoadMoreHeight;
    if (!post_ || !post_->comments() ||
        indexPath.row >= static_cast<long>(post_->comments()->size()))
        return 0;
    return postCellForHeight_->heightForComment(*(*post_->comments())[indexPath.row]);
}

void PostViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                          const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1) {
        loadNextComments();
        table.reloadData();
        UserLogManager::sharedManager().stamp(UsageEvent::PostMoreCommentsTapped,
                                              {{"root", root()}});
    } else if (indexPath.section == 2) {
        showCommentMenu(indexPath.row);
    }
}

// Cells

void PostViewController::pressImageViewBtn(const std::shared_ptr<ui::Button>&) {
    if (!post_)
        return;
    const auto& photos = post_->photos();
    if (!photos || photos->size() < 2 || !(*photos)[1])
        return;
    auto table = tableView();
    auto cell =
        table ? std::dynamic_pointer_cast<TimelineViewCell>(table->cellForRowAtIndexPath({0, 0}))
              : nullptr;
    if (!cell || cell->photoImageView()->image().empty())
        return;
    PreviewImageView::showWithImages({cell->photoImageView()->image()}, {*(*photos)[1]});
    UserLogManager::sharedManager().stamp(UsageEvent::PostPhotoOpened, {{"root", root()}});
}

void PostViewController::openURL(const std::string& url) {
    if (foundation::text::hasPrefix(url, "id")) {
        std::string rest = foundation::text::replacingAll(url, "id", "");
        if (rest.find("mention") != std::string::npos) {
            rest = foundation::text::replacingAll(rest, "mention", "");
            UserLogManager::sharedManager().stamp(UsageEvent::PostCommentMentionProfileTapped,
                                                  {{"root", root()}});
        }
        // A link without a number opens nothing.
        if (auto identifier = MentionDisplayText::memberIdentifierOfLink(rest))
            performSegueWithIdentifier("MentionProfile", *identifier);
        return;
    }
    const std::string decoded = foundation::percentEncoding::decoded(url).value_or(url);
    if (foundation::text::hasPrefix(decoded, "#") || foundation::text::hasPrefix(decoded, "＃")) {
        auto list = LikePostViewController::newFromStoryboad();
        if (auto navigation = navigationController(); list && navigation) {
            list->setPostManager(LRVHashTagManager::initWithHashTag(decoded));
            navigation->pushViewController(list, true);
        }
        return;
    }
    URLLinkManager::showURLLinkWebView(self<PostViewController>(), url);
}

void PostViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("PostProfile", sender);
}

void PostViewController::pressLikeCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("LikeList", sender);
}

void PostViewController::pressCommentLikeListButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("CommentLikeList", sender);
}

void PostViewController::countSignificantEventIfFromNews() const {
    if (isFromNotificationView_)
        Rovinel::userDidSignificantEvent(true);
}

void PostViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    countSignificantEventIfFromNews();
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (stack.size() >= 2) {
            if (auto below =
                    std::dynamic_pointer_cast<SNSBaseViewController>(stack[stack.size() - 2]))
                below->setIgnoreReload(true);
        }
    }
    UserLogManager::sharedManager().stamp(UsageEvent::PostCloseTapped, {{"root", root()}});
    const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
    if (author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author)))
        UserLogManager::sharedManager().stamp(UsageEvent::OwnPostCloseTapped);
    SNSBaseViewController::tapCloseBtn(sender);
}

PreviousControllerType PostViewController::usersPreviousControllerType() const {
    switch (previousControllerType()) {
        case PreviousControllerType::Timeline:
            return PreviousControllerType::TimelinePost;
        case PreviousControllerType::PopularTab:
            return PreviousControllerType::PopularTabPost;
        case PreviousControllerType::OwnProfile:
            return PreviousControllerType::OwnPost;
        case PreviousControllerType::UserProfile: {
            const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
            return author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author))
                       ? PreviousControllerType::OwnPost
                       : PreviousControllerType::UserPost;
        }
        case PreviousControllerType::LatestTab:
            return PreviousControllerType::LatestTabPost;
        default:
            return PreviousControllerType::Other;
    }
}

void PostViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                         const ui::SegueSender& sender) {
    countSignificantEventIfFromNews();
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    const long tag = sender.tag().value_or(0);
    if (identifier == "PostProfile") {
        std::shared_ptr<User> user;
        if (tag == -1) {
            user = post_ ? post_->user() : nullptr;
            const bool own =
                user && user->identifier() &&
                LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*user->identifier()));
            UserLogManager::sharedManager().stamp(UsageEvent::PostAuthorProfileTapped,
                                                  {{"type", own ? "1" : "2"}});
        } else {
            if (post_ && post_->comments() && tag >= 0 &&
                tag < static_cast<long>(post_->comments()->size()))
                user = (*post_->comments())[tag]->user();
            UserLogManager::sharedManager().stamp(UsageEvent::PostCommenterProfileTapped,
                                                  {{"root", root()}});
        }
        if (destination)
            ScreenHandOver::give(*destination, ProfileHandOver{.user = user, .transNavi = true});
    } else if (identifier == "MentionProfile") {
        UserLogManager::sharedManager().stamp(UsageEvent::PostMentionProfileTapped,
                                              {{"root", root()}});
        if (destination) {
            ScreenHandOver::give(
                *destination,
                ProfileHandOver{.user = User::initWithDictionary(
                                    Json{{"identifier", sender.number().value_or(0)}}),
                                .transNavi = true,
                                .previousControllerType = PreviousControllerType::Timeline});
        }
    } else if (identifier == "LikeList") {
        UserLogManager::sharedManager().stamp(UsageEvent::PostLikersTapped, {{"root", root()}});
        if (destination)
            ScreenHandOver::give(
                *destination,
                UsersHandOver{.type = UsersHandOver::kTypeLikes,
                              .identifier = post_ ? post_->identifier() : std::nullopt,
                              .previousControllerType = usersPreviousControllerType()});
    } else if (identifier == "CommentLikeList") {
        if (destination) {
            const long row = std::max(tag, 0L);
            std::optional<std::int64_t> comment;
            if (post_ && post_->comments() && row < static_cast<long>(post_->comments()->size()))
                comment = (*post_->comments())[row]->identifier();
            ScreenHandOver::give(
                *destination,
                UsersHandOver{.type = UsersHandOver::kTypeCommentLikes,
                              .identifier = comment,
                              .previousControllerType = usersPreviousControllerType()});
        }
        UserLogManager::sharedManager().stamp(UsageEvent::PostCommentLikersTapped,
                                              {{"root", root()}});
    }
}

// Actions

bool PostViewController::isOwnPost() const {
    const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
    return author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author));
}

bool PostViewController::isOwnComment(const Comment& comment) const {
    const auto author = comment.user() ? comment.user()->identifier() : std::nullopt;
    return author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author));
}

void PostViewController::reloadIfLiving() {
    if (!isLiving())
        return;
    if (auto table = tableView())
        table->reloadData();
}

void PostViewController::runAsMember(long previousViewType,
                                     std::function<void(PostViewController&)> action) {
    if (LRVAccountManager::currentAccount().isSNSUser()) {
        action(*this);
        return;
    }
    // The sign-up comes first; the action runs only for whoever is a member afterwards.
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    std::shared_ptr<ui::ViewController> from = tabBarController();
    if (!from)
        from = self<PostViewController>();
    LRVRegistrationNavigationController::showFromViewController(
        from, previousViewType, [weak, action = std::move(action)] {
            auto self = weak.lock();
            if (self && LRVAccountManager::currentAccount().isSNSUser())
                action(*self);
        });
}

void PostViewController::pressLikeButton(const std::shared_ptr<ui::Button>& sender) {
    if (!post_)
        return;
    // A member's tap counts on its own, and the like it makes counts again.
    if (LRVAccountManager::currentAccount().isSNSUser())
        countSignificantEventIfFromNews();
    runAsMember(kLikeViewType, [sender](PostViewController& self) { self.actionLike(sender); });
}

void PostViewController::actionLike(const std::shared_ptr<ui::Button>& sender) {
    countSignificantEventIfFromNews();
    UserLogManager::sharedManager().stamp(UsageEvent::PostLikeTapped, {{"root", root()}});
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    PostLikeToggle::toggle(post_, sender, [weak] {
        if (auto self = weak.lock())
            self->reloadIfLiving();
    });
}

void PostViewController::pressCommentLikeButton(const std::shared_ptr<ui::Button>& sender) {
    if (LRVAccountManager::currentAccount().isSNSUser())
        countSignificantEventIfFromNews();
    runAsMember(kLikeViewType,
                [sender](PostViewController& self) { self.actionCommentLike(sender); });
}

void PostViewController::actionCommentLike(const std::shared_ptr<ui::Button>& sender) {
    if (!post_ || !post_->comments())
        return;
    const long row = sender->tag();
    if (row < 0 || row >= static_cast<long>(post_->comments()->size()))
        return;
    countSignificantEventIfFromNews();
    auto comment = (*post_->comments())[row];
    const bool wasLiked = comment->liked();
    comment->setLiked(!wasLiked);
    sender->setUserInteractionEnabled(false);
    auto restyle = [](ui::Button& button, bool liked) {
        button.setImage(graphics::Image::named(liked ? "btn_like03.png" : "btn_like04.png"),
                        ui::ControlStateNormal);
        button.setTitleColor(
            liked ? graphics::Color(0.88, 0.32, 0.43, 1) : graphics::Color::white(0.6),
            ui::ControlStateNormal);
    };
    restyle(*sender, comment->liked());
    UserLogManager::sharedManager().stamp(UsageEvent::PostCommentLikeTapped, {{"root", root()}});
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    std::weak_ptr<ui::Button> weakButton = sender;
    LikeManager::sendLike(
        comment->liked(), post_, comment->identifier().value_or(0),
        [weak, weakButton, comment](bool liked, std::optional<std::int64_t> count) {
            comment->setLiked(liked);
            if (count)
                comment->setLikeCount(count);
            if (auto button = weakButton.lock())
                button->setUserInteractionEnabled(true);
            if (auto self = weak.lock())
                self->reloadIfLiving();
        },
        [weak, weakButton, comment, wasLiked, restyle](const foundation::Error& error) {
            // The comment goes back to what the service still holds.
            comment->setLiked(wasLiked);
            if (auto button = weakButton.lock()) {
                restyle(*button, wasLiked);
                button->setUserInteractionEnabled(true);
            }
            if (auto self = weak.lock())
                self->showError(error);
        });
}

void PostViewController::pressCommentButton(const std::shared_ptr<ui::Button>&) {
    runAsMember(kCommentViewType, [](PostViewController& self) {
        UserLogManager::sharedManager().stamp(UsageEvent::PostCommentTapped,
                                              {{"root", self.root()}});
        if (self.textView_)
            self.textView_->textView()->becomeFirstResponder();
    });
}

void PostViewController::pressMenuButton(const std::shared_ptr<ui::Button>&) {
    if (!post_)
        return;
    UserLogManager::sharedManager().stamp(UsageEvent::PostMenuOpened, {{"root", root()}});
    menuIsPost_ = true;
    menuComment_.reset();
    auto sheet = std::make_shared<ui::ActionSheet>(
        std::nullopt, self<PostViewController>(),
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1"), std::nullopt,
        std::vector<std::string>{
            foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
            foundation::localizedString(isOwnPost() ? "SNS_POST_ACTIONSHEET_BUTTON_4"
                                                    : "SNS_POST_ACTIONSHEET_BUTTON_2")});
    sheet->setTag(0);
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void PostViewController::showCommentMenu(long index) {
    if (!post_ || !post_->comments() || index < 0 ||
        index >= static_cast<long>(post_->comments()->size()))
        return;
    auto comment = (*post_->comments())[index];
    const Json ids = {{"com_id", comment->identifier() ? Json(*comment->identifier()) : Json()},
                      {"photo_id", post_->identifier() ? Json(*post_->identifier()) : Json()}};
    const bool ownComment = isOwnComment(*comment);
    UserLogManager::sharedManager().stamp(ownComment    ? UsageEvent::OwnCommentMenuOpened
                                          : isOwnPost() ? UsageEvent::CommentOnOwnPostMenuOpened
                                                        : UsageEvent::OthersCommentMenuOpened,
                                          ids);
    menuIsPost_ = false;
    menuComment_ = comment;
    std::vector<std::string> buttons;
    if (ownComment) {
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_6"));
    } else {
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_7"));
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_5"));
    }
    auto sheet = std::make_shared<ui::ActionSheet>(
        std::nullopt, self<PostViewController>(),
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1"), std::nullopt, buttons);
    sheet->setTag(kCommentMenuTag + index);
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void PostViewController::actionSheet(ui::ActionSheet& sheet, long clickedButtonAtIndex) {
    if (sheet.tag() < kCommentMenuTag) {
        if (menuIsPost_)
            postMenuChoice(clickedButtonAtIndex);
        menuIsPost_ = false;
        return;
    }
    // The comment the menu was opened on, even when rows moved meanwhile.
    auto comment = std::move(menuComment_);
    menuComment_.reset();
    if (!comment)
        return;
    commentMenuChoice(comment, clickedButtonAtIndex);
}

void PostViewController::postMenuChoice(long index) {
    if (index == 0) {
        UserLogManager::sharedManager().stamp(UsageEvent::PostMenuTweetTapped, {{"snsId", "1"}});
        if (post_)
            PostTweetSheet::present(self<PostViewController>(), *post_, nullptr);
    } else if (index == 1 && isOwnPost()) {
        confirmPostDelete();
    } else if (index == 1) {
        runAsMember(kOtherActionViewType, [](PostViewController& self) {
            UserLogManager::sharedManager().stamp(UsageEvent::PostMenuReportTapped,
                                                  {{"root", self.root()}});
            self.confirmPostReport();
        });
    } else {
        UserLogManager::sharedManager().stamp(UsageEvent::PostMenuCancelled, {{"root", root()}});
    }
}

void PostViewController::commentMenuChoice(const std::shared_ptr<Comment>& comment, long index) {
    const bool ownComment = isOwnComment(*comment);
    const long cancel = ownComment ? 1 : 2;
    if (index == cancel || index < 0) {
        UserLogManager::sharedManager().stamp(ownComment ? UsageEvent::OwnCommentMenuCancelled
                                              : isOwnPost()
                                                  ? UsageEvent::CommentOnOwnPostMenuCancelled
                                                  : UsageEvent::OthersCommentMenuCancelled);
        return;
    }
    if (ownComment) {
        confirmCommentDelete(comment);
        return;
    }
    runAsMember(kOtherActionViewType, [comment, index](PostViewController& self) {
        if (index == 0)
            self.replyToCommentAuthor(comment);
        else
            self.confirmCommentReport(comment);
    });
}

void PostViewController::replyToCommentAuthor(const std::shared_ptr<Comment>& comment) {
    // The reply raises the keyboard on the newest comment; the comment bar takes it.
    const auto author = post_ && post_->user() ? post_->user() : nullptr;
    const Json replyUser = comment->user() && comment->user()->identifier()
                               ? Json(*comment->user()->identifier())
                               : Json();
    if (author && author->userType() == 2)
        UserLogManager::sharedManager().stamp(UsageEvent::CelebrityPostReplyTapped,
                                              {{"reply_user_id", replyUser}});
    else if (previousActionType() == PreviousActionType::LatestTab)
        UserLogManager::sharedManager().stamp(UsageEvent::NewPostsReplyTapped,
                                              {{"reply_user_id", replyUser}});
    else if (previousControllerType() == PreviousControllerType::OwnProfile)
        UserLogManager::sharedManager().stamp(UsageEvent::OwnPostReplyTapped,
                                              {{"reply_user_id", replyUser}});
    UserLogManager::sharedManager().stamp(UsageEvent::PostCommentReplyTapped, {{"root", root()}});
    keyboardIsOpen_ = true;
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    foundation::dispatch::after(0.5, [weak] {
        if (auto self = weak.lock())
            self->startKeyboardOpen();
    });
    if (textView_ && comment->user())
        textView_->addUserInfoForBlank(comment->user());
    setSendingCommentEnabled(true);
}

void PostViewController::confirmPostDelete() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    // The deletion keeps the screen until it ends, so the opener always hears of it.
    auto self = this->self<PostViewController>();
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK"), [self](KVTCustomAlertView&) {
            ui::ProgressOverlay::show();
            auto post = self->post_;
            LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
                post->identifier().value_or(0),
                [self, post](std::int64_t) {
                    ui::ProgressOverlay::dismiss();
                    foundation::dispatch::after(0.5, [] {
                        ui::ProgressOverlay::showSuccessWithStatus(
                            foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_COMPLETE"));
                    });
                    if (auto navigation = self->navigationController())
                        navigation->popViewControllerAnimated(true);
                    if (self->deleteCompleteHandler_)
                        self->deleteCompleteHandler_(post);
                },
                [self](const foundation::Error& error) {
                    ui::ProgressOverlay::dismiss();
                    self->showError(error);
                });
        });
    alert->showWithMaskType(kPostBlackMask);
}

void PostViewController::confirmPostReport() {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_2"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_MESSAGE"));
    alert->addCancelButtonWithTitle(foundation::localizedString("ACTION_SHEET_MENU_CANCEL"),
                                    nullptr);
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    const auto identifier = post_->identifier().value_or(0);
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_OK"),
        [weak, identifier](KVTCustomAlertView&) {
            ui::ProgressOverlay::show();
            ReportManager::sendReportWithPostIdentifier(
                identifier,
                [] {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_COMPLETE"));
                },
                [weak](const foundation::Error& error) {
                    if (auto self = weak.lock())
                        self->showError(error);
                });
        });
    alert->showWithMaskType(kPostBlackMask);
}

void PostViewController::confirmCommentDelete(const std::shared_ptr<Comment>& comment) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_6"),
        foundation::localizedString("SNS_COMMENT_ACTIONSHEET_DELETE_MESSAGE"));
    alert->addCancelButtonWithTitle(
        foundation::localizedString("ACTION_SHEET_MENU_CANCEL"), [](KVTCustomAlertView&) {
            UserLogManager::sharedManager().stamp(UsageEvent::OwnCommentMenuCancelled);
        });
    auto self = this->self<PostViewController>();
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK"),
        [self, comment](KVTCustomAlertView&) {
            auto post = self->post_;
            UserLogManager::sharedManager().stamp(
                UsageEvent::OwnCommentDeleted,
                {{"com_id", comment->identifier() ? Json(*comment->identifier()) : Json()},
                 {"photo_id", post && post->identifier() ? Json(*post->identifier()) : Json()}});
            ui::ProgressOverlay::show();
            std::weak_ptr<PostViewController> weak = self;
            CommentPostDataManager::deleteCommentWithCommentID(
                comment->identifier().value_or(0), std::nullopt,
                [weak, comment, post](std::optional<std::int64_t>,
                                      const std::optional<foundation::Error>& error) {
                    ui::ProgressOverlay::dismiss();
                    auto self = weak.lock();
                    if (!self)
                        return;
                    if (error) {
                        self->showError(*error);
                        return;
                    }
                    auto& comments = post->comments();
                    if (!comments)
                        return;
                    const auto found = std::find(comments->begin(), comments->end(), comment);
                    if (found == comments->end())
                        return;
                    const long at = static_cast<long>(found - comments->begin());
                    comments->erase(found);
                    if (post->commentsCount().value_or(0) > 0)
                        post->setCommentsCount(post->commentsCount().value_or(0) - 1);
                    if (auto table = self->tableView())
                        table->deleteRowsAtIndexPaths({{2, at}}, ui::TableViewRowAnimation::Fade);
                });
        });
    alert->showWithMaskType(kPostBlackMask);
}

void PostViewController::confirmCommentReport(const std::shared_ptr<Comment>& comment) {
    const bool ownPost = isOwnPost();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_5"),
        foundation::localizedString("SNS_POST_ACTIONSHEET_COMMENT_ALERT_MESSAGE"));
    alert->addCancelButtonWithTitle(
        foundation::localizedString("ACTION_SHEET_MENU_CANCEL"), [ownPost](KVTCustomAlertView&) {
            UserLogManager::sharedManager().stamp(ownPost
                                                      ? UsageEvent::CommentOnOwnPostMenuCancelled
                                                      : UsageEvent::OthersCommentMenuCancelled);
        });
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    const auto postIdentifier = post_->identifier().value_or(0);
    alert->addButtonWithTitle(
        foundation::localizedString("SNS_POST_ACTIONSHEET_ALERT_OK"),
        [weak, comment, postIdentifier, ownPost](KVTCustomAlertView&) {
            auto self = weak.lock();
            UserLogManager::sharedManager().stamp(UsageEvent::PostCommentReported,
                                                  {{"root", self ? self->root() : Json("9999")}});
            UserLogManager::sharedManager().stamp(
                ownPost ? UsageEvent::CommentOnOwnPostReported : UsageEvent::OthersCommentReported,
                {{"com_id", comment->identifier() ? Json(*comment->identifier()) : Json()},
                 {"photo_id", postIdentifier}});
            ui::ProgressOverlay::show();
            ReportManager::sendCommentReportWithPostIdentifier(
                postIdentifier, comment->identifier().value_or(0),
                [] {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        foundation::localizedString("SNS_COMMENT_ACTIONSHEET_ALERT_COMPLETE"));
                },
                [weak](const foundation::Error& error) {
                    if (auto self = weak.lock())
                        self->showError(error);
                });
        });
    alert->showWithMaskType(kPostBlackMask);
}
