#include "app/timeline/PostViewController.h"

#include <algorithm>
#include <charconv>

#include "app/profile/LRVProfileViewController.h"
#include "app/service/APIManager.h"
#include "app/service/Comment.h"
#include "app/service/ErrorManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/LRVLogCelebrity.h"
#include "app/shell/LRVLogTimer.h"
#include "app/shell/LRVLogUserStatus.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/LRVUserAccount+LRVUserLog.h"
#include "app/shell/UserLogManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/timeline/PostCommentCell.h"
#include "app/timeline/PreviewImageView.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kPostCell = "Cell";
constexpr const char* kLoadMoreCell = "PrevCell";
constexpr const char* kCommentCell = "CommentCell";
constexpr const char* kProfileIdentifier = "LRVProfileViewController";
constexpr const char* kUsersIdentifier = "UsersViewController";
constexpr long kLabelTag = 1;
constexpr long kIndicatorTag = 2;
constexpr double kTableTop = 64;
constexpr double kLoadMoreHeight = 28;

Json numberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

std::shared_ptr<ui::TableViewCell> loadMoreCell() {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kLoadMoreCell);
    cell->setFrame({0, 0, 320, kLoadMoreHeight});
    cell->setClipsToBounds(true);
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 320, kLoadMoreHeight));
    label->setTextAlignment(graphics::TextAlignment::Center);
    label->setFont(graphics::Font::systemFont(12));
    label->setTextColor(graphics::Color::white(0.6));
    label->setTag(kLabelTag);
    cell->contentView()->addSubview(label);
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(150, 4, 20, 20));
    indicator->setTag(kIndicatorTag);
    cell->contentView()->addSubview(indicator);
    return cell;
}

}  // namespace

void PostViewController::registerScene() {
    if (ui::Storyboard::hasScene(kStoryboardName, kStoryboardIdentifier))
        return;
    ui::Storyboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                  [] { return std::make_shared<PostViewController>(); });
    for (auto [segue, destination] :
         {std::pair{"PostProfile", kProfileIdentifier}, std::pair{"MentionProfile", kProfileIdentifier},
          std::pair{"LikeList", kUsersIdentifier}, std::pair{"CommentLikeList", kUsersIdentifier}})
        ui::Storyboard::registerSegue(kStoryboardName, kStoryboardIdentifier, segue, destination,
                                      ui::SegueKind::Push);
}

void PostViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kTableTop, bounds.width(), bounds.height() - kTableTop),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerPrototype(
        kPostCell, [] { return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default,
                                                                  kPostCell); });
    table->registerPrototype(kLoadMoreCell, loadMoreCell);
    table->registerPrototype(kCommentCell, [] {
        return std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, kCommentCell);
    });
    root->addSubview(table);
    tableView_ = table;
}

void PostViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto table = tableView();
    auto self = this->self<PostViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    timeCellForHeight_ =
        std::dynamic_pointer_cast<TimelineViewCell>(table->dequeueReusableCellWithIdentifier(kPostCell));
    postCellForHeight_ = std::dynamic_pointer_cast<PostCommentCell>(
        table->dequeueReusableCellWithIdentifier(kCommentCell));
    isCellsEnable_ = true;
    setTitle(foundation::localizedString("SNS_PHOTO_TITLE"));
}

void PostViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    if (auto tabs = std::dynamic_pointer_cast<LRVMainTabBarController>(tabBarController());
        tabs && !tabs->tabBarHidden())
        tabs->setTabBarHidden(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    if (post_)
        post_->setComments(std::nullopt);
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
        {"target_id", numberOrNull(author)},
        {"target_segment", post_->user() ? post_->user()->accountSegmentTypeForUserLog() : -1},
        {"stayed_time", stayed}};
    attributes.update(status.logAttributes());
    UserLogManager::sharedManager().stamp("150000", attributes);
}

void PostViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    isFromNotificationView_ = false;
    isScrollToBottom_ = false;
}

Json PostViewController::root() const {
    return std::to_string(previousControllerType());
}

void PostViewController::showError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

// Loading

void PostViewController::loadPost() {
    const auto& account = LRVAccountManager::currentAccount();
    const long long identifier = identifier_.value_or(0);
    const std::string path =
        account.isSNSUser()
            ? foundation::format("/timelines/feed/v2/%@/%lld", account.SNSToken().value_or(""),
                                 identifier)
            : foundation::format("/timelines/feed/v2r/%lld", identifier);
    ui::ProgressOverlay::show();
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    APIManager::apiRequest(
        kAPIMethodGET, path,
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
                added += self->tableViewHeightForRowAtIndexPath(*table, {2, static_cast<long>(row)});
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
    keyboardIsOpen_ = false;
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
            table.dequeueReusableCellWithIdentifier(kPostCell, indexPath));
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
        cell->setFromPostViewController(true);
        result = cell;
    } else if (indexPath.section == 1) {
        result = table.dequeueReusableCellWithIdentifier(kLoadMoreCell, indexPath);
        result->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
                result->viewWithTag(kIndicatorTag))) {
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
        return isLoadLimited_ ? 0 : kLoadMoreHeight;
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
        UserLogManager::sharedManager().stamp("150100", {{"root", root()}});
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
    auto cell = table ? std::dynamic_pointer_cast<TimelineViewCell>(
                            table->cellForRowAtIndexPath({0, 0}))
                      : nullptr;
    if (!cell || cell->photoImageView()->image().empty())
        return;
    PreviewImageView::showWithImages({cell->photoImageView()->image()}, {*(*photos)[1]});
    UserLogManager::sharedManager().stamp("150020", {{"root", root()}});
}

void PostViewController::openURL(const std::string& url) {
    if (foundation::text::hasPrefix(url, "id")) {
        std::string rest = foundation::text::replacingAll(url, "id", "");
        if (rest.find("mention") != std::string::npos) {
            rest = foundation::text::replacingAll(rest, "mention", "");
            UserLogManager::sharedManager().stamp("150200", {{"root", root()}});
        }
        std::int64_t identifier = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), identifier);
        // A link without a number opens nothing.
        if (error != std::errc() || end == rest.data())
            return;
        performSegueWithIdentifier("MentionProfile", std::any(identifier));
        return;
    }
    URLLinkManager::showURLLinkWebView(self<PostViewController>(), url);
}

void PostViewController::pressUserButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("PostProfile", std::any(sender));
}

void PostViewController::pressLikeCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("LikeList", std::any(sender));
}

void PostViewController::pressCommentLikeListButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier("CommentLikeList", std::any(sender));
}

void PostViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (stack.size() >= 2) {
            if (auto below = std::dynamic_pointer_cast<SNSBaseViewController>(stack[stack.size() - 2]))
                below->setIgnoreReload(true);
        }
    }
    UserLogManager::sharedManager().stamp("150110", {{"root", root()}});
    const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
    if (author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author)))
        UserLogManager::sharedManager().stamp("3080");
    SNSBaseViewController::tapCloseBtn(sender);
}

unsigned long PostViewController::usersPreviousControllerType() const {
    switch (previousControllerType()) {
    case 0:
        return 10;
    case 1:
        return 11;
    case 4:
        return 13;
    case 5: {
        const auto author = post_ && post_->user() ? post_->user()->identifier() : std::nullopt;
        return author && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*author)) ? 13
                                                                                             : 14;
    }
    case 7:
        return 12;
    default:
        return 9999;
    }
}

void PostViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                         const std::any& sender) {
    const std::string& identifier = segue->identifier();
    auto profile = std::dynamic_pointer_cast<LRVProfileViewController>(
        segue->destinationViewController());
    const auto* button = std::any_cast<std::shared_ptr<ui::Button>>(&sender);
    const long tag = button && *button ? (*button)->tag() : 0;
    if (identifier == "PostProfile") {
        std::shared_ptr<User> user;
        if (tag == -1) {
            user = post_ ? post_->user() : nullptr;
            const bool own = user && user->identifier() &&
                             LRVAccountManager::currentAccount().hasSNSIdentifier(
                                 Json(*user->identifier()));
            UserLogManager::sharedManager().stamp("150010", {{"type", own ? "1" : "2"}});
        } else {
            if (post_ && post_->comments() && tag >= 0 &&
                tag < static_cast<long>(post_->comments()->size()))
                user = (*post_->comments())[tag]->user();
            UserLogManager::sharedManager().stamp("150150", {{"root", root()}});
        }
        if (profile) {
            profile->setTransNavi(true);
            profile->prepareWithUser(user);
        }
    } else if (identifier == "MentionProfile") {
        UserLogManager::sharedManager().stamp("150060", {{"root", root()}});
        if (profile) {
            profile->setTransNavi(true);
            profile->setPreviousControllerType(0);
            const auto* number = std::any_cast<std::int64_t>(&sender);
            profile->prepareWithUser(
                User::initWithDictionary(Json{{"identifier", number ? *number : 0}}));
        }
    } else if (identifier == "LikeList") {
        UserLogManager::sharedManager().stamp("150080", {{"root", root()}});
    } else if (identifier == "CommentLikeList") {
        UserLogManager::sharedManager().stamp("150190", {{"root", root()}});
    }
}
