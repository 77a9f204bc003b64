/*
 * Shows one post with its comments in a three-section table (post, load-more row, comments) above
 * a comment bar, and passes what the user does to a PostThread, which decides what follows.
 * ThreadScreen is the way back: the thread calls it to reload, show older comments, open the
 * sign-up or ask for confirmation. `receive` takes the post or its identifier, `loadView` attaches
 * ThreadScreen and builds table and bar, and `viewDidAppear` starts the thread. Comment rows are
 * counted from the post's own comment list, so that list and the table have to change together.
 */
#include "app/timeline/PostViewController.h"

#include <algorithm>

#include "app/service/Comment.h"
#include "app/service/MemberSession.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/Post.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/PostTweetSheet.h"
#include "app/social/PreviewImageView.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PostAlerts.h"
#include "app/timeline/PostCommentCell.h"
#include "app/timeline/PostLikeToggle.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/URLLinkManager.h"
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
constexpr double kPostCommentBarHeight = PostViewController::kCommentBarHeight;

// Builds the row that loads older comments. It clips to its bounds because its height becomes 0
// once no older page is left, and the label would otherwise still be drawn over its neighbours.
// The cell provider finds the label and the indicator again by their tags.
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
    // Centred in the 320 by 28 row: 150 plus half of 20 is 160, and 4 points above and below the
    // 20-point indicator make 28.
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(150, 4, 20, 20));
    indicator->setTag(kPostIndicatorTag);
    cell->contentView()->addSubview(indicator);
    return cell;
}

}  // namespace

// Carries out what the thread decides; the notices and the progress overlay outlive the
// screen.
class PostViewController::ThreadScreen final : public PostThread::Screen {
  public:
    // Until this has run the weak pointer is empty, so the calls that need the controller do
    // nothing or return a default value.
    void attach(const std::shared_ptr<PostViewController>& screen) { screen_ = screen; }
    PreviousControllerType previousControllerType() override {
        auto screen = screen_.lock();
        return screen ? screen->previousControllerType() : PreviousControllerType{};
    }
    PreviousActionType previousActionType() override {
        auto screen = screen_.lock();
        return screen ? screen->previousActionType() : PreviousActionType{};
    }
    // A screen that has been released counts as not shown, just like one without a navigation
    // controller.
    bool isShown() override {
        auto screen = screen_.lock();
        return screen && screen->navigationController();
    }
    void showProgress() override { ui::ProgressOverlay::show(); }
    void dismissProgress() override { ui::ProgressOverlay::dismiss(); }
    void showError(const foundation::Error& error) override { PostAlerts::showError(error); }
    void showNotice(PostThread::Notice notice) override { PostAlerts::showNotice(notice); }
    // Answers can arrive after the screen has gone, so a missing controller, one that is no longer
    // living or a missing table ends the call quietly.
    void reload() override {
        auto screen = screen_.lock();
        if (!screen || !screen->isLiving())
            return;
        if (auto table = screen->tableView())
            table->reloadData();
    }
    void showOlder(std::size_t count, bool limited) override {
        if (auto screen = screen_.lock())
            screen->showOlder(count, limited);
    }
    void openKeyboard() override {
        if (auto screen = screen_.lock())
            screen->startKeyboardOpen();
    }
    // The table counts section 2 from the post's comments, so the comment must already be out of
    // that list when this is called. Otherwise the deleted row and the row count would disagree.
    void removeCommentRow(long row) override {
        auto screen = screen_.lock();
        auto table = screen ? screen->tableView() : nullptr;
        if (!table)
            return;
        table->deleteRowsAtIndexPaths({{2, row}}, ui::TableViewRowAnimation::Fade);
        // The post's comment button shows the lowered count.
        table->reloadRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
    }
    void leave() override {
        auto screen = screen_.lock();
        if (auto navigation = screen ? screen->navigationController() : nullptr)
            navigation->popViewControllerAnimated(true);
    }
    // The sign-up is presented from the tab bar controller where there is one, and from this
    // screen otherwise. If the screen has already gone, nothing opens and `then` is dropped
    // without being run.
    void signUp(long viewType, std::function<void()> then) override {
        auto screen = screen_.lock();
        if (!screen)
            return;
        std::shared_ptr<ui::ViewController> from = screen->tabBarController();
        if (!from)
            from = screen;
        LRVRegistrationNavigationController::showFromViewController(from, viewType,
                                                                    std::move(then));
    }
    // The alert gets both callbacks directly and needs no controller, so a confirmation can still
    // be answered after the screen has gone.
    void confirm(PostThread::Confirmation confirmation, std::function<void()> ok,
                 std::function<void()> cancel) override {
        PostAlerts::confirm(confirmation, std::move(ok), std::move(cancel));
    }
    void showCommentLimit() override {
        auto alert = KVTCustomAlertView::alertViewWithTitle(
            std::nullopt, foundation::localizedString("SHARE_TEXTVIEW_CHAR_LIMIT"));
        alert->addButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"),
                                  [](KVTCustomAlertView&) {});
        alert->show();
    }
    // Puts the text back as the user typed it, not in its wire form. Without a screen or a reply
    // view the text is dropped.
    void restoreComment(const std::string& typed) override {
        auto screen = screen_.lock();
        if (screen && screen->replyTextView())
            screen->replyTextView()->setText(typed);
    }
    void clearComment() override {
        if (auto screen = screen_.lock())
            screen->commentBar_->clear();
    }
    void setSendingEnabled(bool enabled) override {
        if (auto screen = screen_.lock())
            screen->setSendingCommentEnabled(enabled);
    }
    void tweet() override {
        auto screen = screen_.lock();
        if (screen && screen->post())
            PostTweetSheet::present(screen, *screen->post(), nullptr);
    }

  private:
    // Weak, because the controller owns the thread and the thread owns this object through its
    // ports. A shared pointer here would close that ring and keep the three alive for good.
    std::weak_ptr<PostViewController> screen_;
};

// `usageLog` and `member` are copied here because the body moves the same two ports into the
// thread, while this class goes on using them for the cells, the comment bar and likes.
// `threadScreen_` is shared with the thread, so it lives as long as either of them needs it.
PostViewController::PostViewController(TimelinePorts ports)
    : timeline_(std::move(ports.home)),
      usageLog_(ports.usageLog),
      member_(ports.member),
      pictures_(std::move(ports.pictures)),
      threadScreen_(std::make_shared<ThreadScreen>()) {
    thread_ = std::make_shared<PostThread>(PostThread::Ports{
        std::move(ports.threadService), std::move(ports.member), std::move(ports.usageLog),
        std::move(ports.ratingPrompt), std::move(ports.threadStatus),
        std::move(ports.threadHashtags), threadScreen_});
}

// The two previous types are replaced only when the opener gives them. The other values are taken
// as they come, so a hand-over without a post clears the one set before, and the thread then has
// just the identifier to load from.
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
    // Attached here and not in the constructor, since no shared pointer to the controller exists
    // while it is being constructed.
    threadScreen_->attach(self<PostViewController>());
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
    // The cell factories capture the log and the pictures by value instead of the controller. The
    // table keeps these factories and the controller keeps the table, so a strong capture of the
    // controller would form a cycle.
    table->registerPrototype(kSinglePostCell, [log = usageLog_] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, kSinglePostCell,
                                                  log);
    });
    table->registerPrototype(kPostLoadMoreCell, postLoadMoreCell);
    table->registerPrototype(kCommentCell, [pictures = pictures_] {
        return std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, kCommentCell,
                                                 pictures);
    });
    root->addSubview(table);
    tableView_ = table;
    // The bar belongs to this controller and stores the callback, so the callback holds the
    // controller weakly.
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    // While the bar reports `shown`, the cells take no touches. When it reports the opposite they
    // are enabled again, and the thread counts the event if the post was opened from the news.
    commentBar_ = PostCommentBar::create(root, table, member_, [weak](bool shown) {
        if (auto self = weak.lock()) {
            self->setEnableCells(!shown);
            if (!shown)
                self->thread_->countSignificantEventIfFromNews();
        }
    });
    commentBar_->writeButton()->addTarget(this, &PostViewController::pressWriteButton,
                                          ui::ControlEventTouchUpInside);
}

void PostViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto table = tableView();
    auto self = this->self<PostViewController>();
    table->setDataSource(self);
    table->setDelegate(self);
    // One cell of each kind is kept aside to measure with. The height callback asks these two for
    // the height of a post or comment, so they must exist before the table is laid out.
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
    // Drops the comments left from an earlier showing, including one before a pushed screen.
    // Section 2 then has no rows until the thread, started in `viewDidAppear`, has loaded the
    // first page again.
    if (post())
        post()->setComments(std::nullopt);
    // Paired with `stopObservingSystem` in `viewDidDisappear`, so the bar follows system events
    // just while this screen is up.
    commentBar_->observeSystem();
    setSendingCommentEnabled(true);
}

void PostViewController::viewDidAppear(bool animated) {
    SNSBaseViewController::viewDidAppear(animated);
    // The bar gets its resting frame before the thread starts, because the thread can answer with
    // `openKeyboard`, and that moves the focus into the bar's text view.
    commentBar_->setRestingFrame(view()->frame());
    thread_->appeared();
}

void PostViewController::viewWillDisappear(bool animated) {
    SNSBaseViewController::viewWillDisappear(animated);
    thread_->disappearing();
}

void PostViewController::viewDidDisappear(bool animated) {
    SNSBaseViewController::viewDidDisappear(animated);
    commentBar_->stopObservingSystem();
}

// Called once `count` older comments stand at the front of the list. After the reload their rows
// lie above the ones being read, so the offset grows by the sum of their heights. Two older
// comments of 50 and 70 points move it down by 120.
void PostViewController::showOlder(std::size_t count, bool limited) {
    auto table = tableView();
    if (!table)
        return;
    table->reloadData();
    // The comments that were on screen stay where they were.
    double added = 0;
    for (std::size_t row = 0; row < count; ++row)
        added += tableViewHeightForRowAtIndexPath(*table, {2, static_cast<long>(row)});
    // With `limited` the load-more row above the comments collapses to height 0, so the content
    // moves up and the offset has to grow by less.
    if (limited)
        added -= 30;
    const auto offset = table->contentOffset();
    table->setContentOffset({offset.x, offset.y + added});
}

void PostViewController::startKeyboardOpen() {
    // The request to open the keyboard is used up here, so a later call scrolls without raising
    // the keyboard again. This comes before the check for comments, because a post without
    // comments can still open with the keyboard up.
    if (thread_->keyboardIsOpen()) {
        thread_->setKeyboardIsOpen(false);
        if (replyTextView())
            replyTextView()->textView()->becomeFirstResponder();
    }
    if (thread_->commentCount() == 0)
        return;
    auto table = tableView();
    if (!table)
        return;
    // The reload brings the table's counts up to date before they are read. With 3 sections and 10
    // comments the target is section 2, row 9, which is the newest comment at the bottom.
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

// The post and the load-more row are held back while the screen is to open at the bottom and the
// comments are not loaded yet, so the top of the post does not show first. Without a post no
// section has rows, which is why the cell code can use `post()` unchecked.
long PostViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (section == 2)
        return post() && post()->comments() ? static_cast<long>(post()->comments()->size()) : 0;
    if (!post() || (isScrollToBottom() && !isCommentLoad()))
        return 0;
    return 1;
}

std::shared_ptr<ui::TableViewCell> PostViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto self = this->self<PostViewController>();
    using Action = void (PostViewController::*)(const std::shared_ptr<ui::Button>&);
    // Cells are reused, so a button may still carry the target from an earlier row. Removing it
    // before adding it again keeps one tap from running the action twice.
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
        cell->setPost(post(), indexPath, true);
        // The tag -1 marks the post's author. `prepareForSegue` reads tags from 0 upwards as
        // comment rows, so the two cannot be mixed up.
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
            // The label stays hidden until at least one comment is there, and again once no older
            // page is left. A fresh screen therefore does not offer to load more before its first
            // page has come.
            const bool none = !post()->comments() || post()->comments()->empty();
            label->setHidden(isLoadLimited() || none);
            label->setText(foundation::localizedString("SNS_POST_COMMENTS_LOAD_MORE"));
        }
    } else {
        auto cell = std::dynamic_pointer_cast<PostCommentCell>(
            table.dequeueReusableCellWithIdentifier(kCommentCell, indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setComment((*post()->comments())[indexPath.row], indexPath);
        connect(cell->iconImageButton(), &PostViewController::pressUserButton);
        connect(cell->userNameButton(), &PostViewController::pressUserButton);
        connect(cell->commentLikeListButton(), &PostViewController::pressCommentLikeListButton);
        connect(cell->likeButton(), &PostViewController::pressCommentLikeButton);
        cell->iconImageButton()->setTag(indexPath.row);
        cell->commentLikeListButton()->setTag(indexPath.row);
        cell->setUrlLinkDelegate(self);
        result = cell;
    }
    // Cells that come into view while the comment bar is up take the current state from this flag,
    // since `setEnableCells` reaches just the cells visible at that moment.
    result->setUserInteractionEnabled(isCellsEnable_);
    return result;
}

double PostViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                            const ui::IndexPath& indexPath) {
    if (indexPath.section == 0)
        return post() ? timeCellForHeight_->heightForPost(*post()) : 0;
    if (indexPath.section == 1)
        return isLoadLimited() ? 0 : kPostLoadMoreHeight;
    // `showOlder` also calls this directly for the rows it adds up, so a row beyond the list
    // counts as 0 points instead of reading past the end.
    if (!post() || !post()->comments() ||
        indexPath.row >= static_cast<long>(post()->comments()->size()))
        return 0;
    return postCellForHeight_->heightForComment(*(*post()->comments())[indexPath.row]);
}

void PostViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                          const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // The load-more row works as a button: it asks for the older page, redraws the table and
    // stamps the tap. A tap on a comment opens its menu, and a tap on the post's own row just
    // clears the selection.
    if (indexPath.section == 1) {
        loadNextComments();
        table.reloadData();
        thread_->stamp(UsageEvent::PostMoreCommentsTapped, {{"root", thread_->root()}});
    } else if (indexPath.section == 2) {
        showCommentMenu(indexPath.row);
    }
}

// Cells

void PostViewController::pressImageViewBtn(const std::shared_ptr<ui::Button>&) {
    if (!post())
        return;
    // The preview is opened with the photo at index 1, so a post with fewer than two photos, or
    // with none at that place, opens nothing. The picture already in the cell is passed along with
    // it, so the cell must be on screen and have its image loaded.
    const auto& photos = post()->photos();
    if (!photos || photos->size() < 2 || !(*photos)[1])
        return;
    auto table = tableView();
    auto cell =
        table ? std::dynamic_pointer_cast<TimelineViewCell>(table->cellForRowAtIndexPath({0, 0}))
              : nullptr;
    if (!cell || cell->photoImageView()->image().empty())
        return;
    PreviewImageView::showWithImages({cell->photoImageView()->image()}, {*(*photos)[1]});
    thread_->stamp(UsageEvent::PostPhotoOpened, {{"root", thread_->root()}});
}

// Sorts the links found in texts into three kinds. "id42" and "idmention42" both lead to the
// profile of member 42, the second with a stamp of its own. Text that starts with a hash sign
// opens that hashtag's list, and the rest goes to the web view.
void PostViewController::openURL(const std::string& url) {
    if (foundation::text::hasPrefix(url, "id")) {
        std::string rest = foundation::text::replacingAll(url, "id", "");
        if (rest.find("mention") != std::string::npos) {
            rest = foundation::text::replacingAll(rest, "mention", "");
            thread_->stamp(UsageEvent::PostCommentMentionProfileTapped,
                           {{"root", thread_->root()}});
        }
        // A link without a number opens nothing.
        if (auto identifier = MentionDisplayText::memberIdentifierOfLink(rest))
            performSegueWithIdentifier(kMentionProfileSegue, *identifier);
        return;
    }
    // Decoding comes first because the hash sign may arrive percent-encoded: "%23sky" becomes
    // "#sky". The full-width sign is accepted as well. If decoding fails the raw text is used, and
    // the web view below receives the undecoded address in either case.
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
    performSegueWithIdentifier(kProfileSegue, sender);
}

void PostViewController::pressLikeCountButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier(kLikeListSegue, sender);
}

void PostViewController::pressCommentLikeListButton(const std::shared_ptr<ui::Button>& sender) {
    performSegueWithIdentifier(kCommentLikeListSegue, sender);
}

void PostViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // The screen below sits at `size() - 2`, for example index 1 in a stack of 3. With fewer
        // than two screens there is none to tell, and a screen of another class is passed over.
        if (stack.size() >= 2) {
            if (auto below =
                    std::dynamic_pointer_cast<SNSBaseViewController>(stack[stack.size() - 2]))
                below->setIgnoreReload(true);
        }
    }
    thread_->closing();
    SNSBaseViewController::tapCloseBtn(sender);
}

// Fills in the next screen by segue identifier and stamps the tap. The sender holds either a
// button's tag or, for a mention, the member's number. The stamps do not depend on the
// destination, so they are logged even when there is no screen to hand over to.
void PostViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                         const ui::SegueSender& sender) {
    thread_->countSignificantEventIfFromNews();
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    // A sender without a tag is read as 0, which is the first comment row and not the author's -1.
    const long tag = sender.tag().value_or(0);
    if (identifier == kProfileSegue) {
        std::shared_ptr<User> user;
        if (tag == -1) {
            user = post() ? post()->user() : nullptr;
            // The type is "1" for the member's own post and "2" for the rest, which includes a
            // post whose user or user identifier is missing.
            const bool own = user && user->identifier() && thread_->isOwnPost();
            thread_->stamp(UsageEvent::PostAuthorProfileTapped, {{"type", own ? "1" : "2"}});
        } else {
            // The list may have become shorter since the cell was drawn, so the row is checked
            // again. If it is out of range, the profile screen is handed a null user.
            if (post() && post()->comments() && tag >= 0 &&
                tag < static_cast<long>(post()->comments()->size()))
                user = (*post()->comments())[tag]->user();
            thread_->stamp(UsageEvent::PostCommenterProfileTapped, {{"root", thread_->root()}});
        }
        if (destination)
            ScreenHandOver::give(*destination, ProfileHandOver{.user = user, .transNavi = true});
    } else if (identifier == kMentionProfileSegue) {
        thread_->stamp(UsageEvent::PostMentionProfileTapped, {{"root", thread_->root()}});
        if (destination) {
            // A mention link gives just a number, so the user handed over is built from that
            // identifier alone and has no name or picture yet.
            ScreenHandOver::give(
                *destination,
                ProfileHandOver{.user = User::initWithDictionary(
                                    Json{{"identifier", sender.number().value_or(0)}}),
                                .transNavi = true,
                                .previousControllerType = PreviousControllerType::Timeline});
        }
    } else if (identifier == kLikeListSegue) {
        thread_->stamp(UsageEvent::PostLikersTapped, {{"root", thread_->root()}});
        if (destination)
            ScreenHandOver::give(
                *destination,
                UsersHandOver{.type = UsersHandOver::kTypeLikes,
                              .identifier = post() ? post()->identifier() : std::nullopt,
                              .previousControllerType = thread_->usersPreviousControllerType()});
    } else if (identifier == kCommentLikeListSegue) {
        if (destination) {
            // A negative tag is raised to 0. If the row is not in the list, the identifier stays
            // empty and the list screen is still handed its type.
            const long row = std::max(tag, 0L);
            std::optional<std::int64_t> comment;
            if (post() && post()->comments() && row < static_cast<long>(post()->comments()->size()))
                comment = (*post()->comments())[row]->identifier();
            ScreenHandOver::give(
                *destination,
                UsersHandOver{.type = UsersHandOver::kTypeCommentLikes,
                              .identifier = comment,
                              .previousControllerType = thread_->usersPreviousControllerType()});
        }
        thread_->stamp(UsageEvent::PostCommentLikersTapped, {{"root", thread_->root()}});
    }
}

// Actions

void PostViewController::pressLikeButton(const std::shared_ptr<ui::Button>& sender) {
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    // The thread may open the sign-up first and run this much later, so the controller is held
    // weakly and looked up again.
    thread_->likePost([weak, sender] {
        auto self = weak.lock();
        if (!self)
            return;
        // The save callback holds the timeline itself, so a like can still be saved after this
        // screen has gone. The reload callback looks the controller up again, since there is no
        // table left to refresh then.
        PostLikeToggle::toggle(
            self->member_->session(), self->post(), sender,
            [timeline = self->timeline_] { timeline->save(); },
            [weak] {
                if (auto self = weak.lock())
                    self->threadScreen_->reload();
            });
    });
}

void PostViewController::pressCommentLikeButton(const std::shared_ptr<ui::Button>& sender) {
    std::weak_ptr<ui::Button> weakButton = sender;
    // Runs while the like is under way and again after it. The button is held weakly because its
    // cell may be gone by the time the service answers.
    thread_->likeComment(sender->tag(), [weakButton](bool liked, bool busy) {
        auto button = weakButton.lock();
        if (!button)
            return;
        button->setImage(graphics::Image::named(liked ? "btn_like03.png" : "btn_like04.png"),
                         ui::ControlStateNormal);
        button->setTitleColor(
            liked ? graphics::Color(0.88, 0.32, 0.43, 1) : graphics::Color::white(0.6),
            ui::ControlStateNormal);
        // Touches are off while the request runs, so a second tap cannot send another like before
        // the first is answered.
        button->setUserInteractionEnabled(!busy);
    });
}

void PostViewController::pressCommentButton(const std::shared_ptr<ui::Button>&) {
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    // Someone who is not a member gets the sign-up first. The stamp and the keyboard then follow
    // only if they have joined and this screen still exists.
    thread_->runAsMember(PostThread::kCommentViewType, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->thread_->stamp(UsageEvent::PostCommentTapped, {{"root", self->thread_->root()}});
        if (self->replyTextView())
            self->replyTextView()->textView()->becomeFirstResponder();
    });
}

// The thread reads the clicked index by position, so the order of `buttons` must match its menu
// choice methods. The tag tells `actionSheet` which kind of menu was answered.
void PostViewController::showMenu(std::vector<std::string> buttons, long tag) {
    auto sheet = std::make_shared<ui::ActionSheet>(
        std::nullopt, self<PostViewController>(),
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_1"), std::nullopt,
        std::move(buttons));
    sheet->setTag(tag);
    if (auto tabs = tabBarController())
        sheet->showFromTabBar(tabs->tabBar());
    else
        sheet->showInView(view());
}

void PostViewController::pressMenuButton(const std::shared_ptr<ui::Button>&) {
    if (!post())
        return;
    thread_->postMenuOpened();
    // Marks the open menu as the post's and drops a comment left from an earlier menu, so the
    // answer cannot be applied to the wrong one.
    menuIsPost_ = true;
    menuComment_.reset();
    showMenu({foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
              foundation::localizedString(thread_->isOwnPost() ? "SNS_POST_ACTIONSHEET_BUTTON_4"
                                                               : "SNS_POST_ACTIONSHEET_BUTTON_2")},
             0);
}

void PostViewController::showCommentMenu(long index) {
    auto comment = thread_->commentAt(index);
    if (!comment)
        return;
    thread_->commentMenuOpened(*comment);
    menuIsPost_ = false;
    menuComment_ = comment;
    std::vector<std::string> buttons;
    // An own comment gets one button and another member's gets two, so the same index means
    // different things. `commentMenuChoice` has to separate the cases by the same ownership.
    if (thread_->isOwnComment(*comment)) {
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_6"));
    } else {
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_7"));
        buttons.push_back(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_5"));
    }
    // Row 3 gives the tag 1003. Starting at 1000 keeps even row 0 apart from the post menu, whose
    // tag is 0.
    showMenu(std::move(buttons), kCommentMenuTag + index);
}

void PostViewController::actionSheet(ui::ActionSheet& sheet, long clickedButtonAtIndex) {
    // Tags below 1000 belong to the post menu. The flag is cleared after the first answer, so a
    // repeated call for the same sheet does nothing. The comment branch gets the same effect by
    // moving `menuComment_` out.
    if (sheet.tag() < kCommentMenuTag) {
        if (menuIsPost_)
            thread_->postMenuChoice(clickedButtonAtIndex);
        menuIsPost_ = false;
        return;
    }
    // The comment the menu was opened on, even when rows moved meanwhile.
    auto comment = std::move(menuComment_);
    menuComment_.reset();
    if (!comment)
        return;
    thread_->commentMenuChoice(comment, clickedButtonAtIndex, replyingTo(comment));
}

// The returned function keeps the comment alive but not the screen. It does nothing if the screen,
// its reply view or the comment's user is missing by the time the reply is chosen.
std::function<void()> PostViewController::replyingTo(const std::shared_ptr<Comment>& comment) {
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    return [weak, comment] {
        auto self = weak.lock();
        if (self && self->replyTextView() && comment->user())
            self->replyTextView()->addUserInfoForBlank(comment->user());
    };
}

// Comment bar

void PostViewController::pressWriteButton(const std::shared_ptr<ui::Button>&) {
    std::weak_ptr<PostViewController> weak = self<PostViewController>();
    thread_->runAsMember(PostThread::kCommentViewType, [weak] {
        if (auto self = weak.lock()) {
            // Editing ends before sending, so the keyboard is already on its way down when the
            // thread takes over. The text stays in the reply view and is read from there next.
            self->view()->endEditing(true);
            self->actionSendComment();
        }
    });
}

void PostViewController::actionSendComment() {
    auto& input = replyTextView();
    if (!input)
        return;
    // A copy of the plain text goes to the thread next to the wire form, because a failed send
    // puts exactly this text back through `restoreComment`.
    const std::string typed = input->text();
    if (typed.empty() || !post())
        return;
    auto hashtags = LRVHastag::hastags(typed);
    // Sorting comes before the two strings are built, so the wire text and the mention JSON are
    // made from the same order of users.
    input->sortUserInfo();
    thread_->sendComment(typed, input->getMustacheString(), input->getMentionUserListJSONString(),
                         hashtags);
}

void PostViewController::setEnableCells(bool enabled) {
    // The flag is stored even without a table, and cells made later read it. The loop brings the
    // cells already on screen to the same state at once.
    isCellsEnable_ = enabled;
    if (auto table = tableView())
        for (const auto& cell : table->visibleCells())
            cell->setUserInteractionEnabled(enabled);
}
