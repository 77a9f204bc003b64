#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/profile/LRVPostViewCellDelegate.h"
#include "app/profile/ProfilePorts.h"
#include "app/social/LRVBaseProfileTableViewDataSource.h"

class LRVPagedList;
class LRVProfileViewController;
class Post;

// A seller's timeline tab: an information row, one row per post, and a load-more row that
// fetches the next page when the table asks for it. It is also the delegate of the
// header, the information row and every post cell, and opens what they ask for through
// its owner's screen.
class LRVProfileTimelineDataSource : public LRVBaseProfileTableViewDataSource,
                                     public LRVPostViewCellDelegate {
  public:
    using Posts = std::vector<std::shared_ptr<Post>>;
    static constexpr double kLoadMoreHeight = 44;

    explicit LRVProfileTimelineDataSource(ProfilePorts ports);

    bool initWithUser(const std::shared_ptr<User>& user,
                      const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
                      ui::TableView& inTableView) override;

    // Tab data source.
    void reloadDataAsynchronouslyWithCompletion(Completion completion, Failure failure) override;
    bool isLoadingData() const override;
    void clearCell(ui::TableViewCell& cell) override;
    void tableViewDidScroll() override {}
    double heightForCellAtIndex(unsigned long index) override;

    // Table.
    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void loadDataSourceForNextPageWithCompletion(Completion completion, Failure failure);
    bool canLoadNext() const;
    void reloadTableAnimated(bool animated);
    void actionCommentWithPost(const std::shared_ptr<Post>& post);
    // Each asks for confirmation first.
    void reportPost(const std::shared_ptr<Post>& post, Completion withCompletion, Failure failure);
    void deletePost(const std::shared_ptr<Post>& post);

    const std::optional<Posts>& posts() const { return posts_; }
    void setPosts(std::optional<Posts> posts) { posts_ = std::move(posts); }
    bool hasNext() const { return hasNext_; }
    void setHasNext(bool hasNext) { hasNext_ = hasNext; }

    // Header and information row.
    void profileInfoDidSelectHashtag(const std::string& hashtag) override;
    void profileInfoDidTapPhotoCountButton() override;
    void profileInfoDidTapFollowCountButton() override;
    void profileInfoDidTapFollowerCountButton() override;
    void profileInfoDidTapLikedPhotoButton() override;
    void profileInfoDidTapEditProfile() override;
    bool profileInfoDidTapFollowButtonWithCompletion(std::function<void()> completion) override;

    // Post cells.
    void postViewCellDidSelectPost(const std::shared_ptr<Post>& post) override;
    void postViewCellDidSelectMentionUserIdentifier(std::int64_t identifier) override;
    void postviewCellDidSelectHashtag(const std::string& hashtag) override;
    void postViewCellDidSelectCommentButton(const std::shared_ptr<Post>& post) override;
    void postViewCellDidSelectOtherMenu(const std::shared_ptr<Post>& post) override;
    void postViewCell(LRVPostViewCell& cell,
                      const std::shared_ptr<LRVLikeButton>& needsLoginForButton,
                      bool changeLike) override;
    void postViewCellDidChangeLike(LRVPostViewCell& cell, bool didChangeLike) override;
    void postViewCellDidSelectLikeUsers(LRVPostViewCell& cell,
                                        const std::shared_ptr<Post>& post) override;
    void postViewCellDidSelectCommentUsers(LRVPostViewCell& cell,
                                           const std::shared_ptr<Post>& post) override;

  protected:
    // Rows before the first post (the information row here).
    virtual unsigned long postRowOffset() const { return 1; }
    // The first page has arrived and was stored.
    virtual void didLoadFirstPage() { reloadTableAnimated(false); }
    // The row the photo count scrolls to.
    virtual long firstPostRow() const { return 1; }
    // A post was deleted and the list and the user's count follow.
    virtual void didDeletePost() { reloadTableAnimated(true); }
    // Performs the screen's segue `identifier`, about `post` when it opens one.
    void performSegue(const char* identifier, std::shared_ptr<Post> post = nullptr);
    std::size_t postCount() const { return posts_ ? posts_->size() : 0; }
    std::shared_ptr<ui::TableViewCell> loadMoreCell(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath);
    std::shared_ptr<ui::TableViewCell> postCell(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath,
                                                const std::shared_ptr<Post>& post);
    bool isMemberUser() const;
    // Opens sign-up over the screen's tab bar; `then` runs when the user became a member.
    void signUp(long previousViewType, std::function<void()> then);

  private:
    // The screen the tab is shown in, which performs its segues.
    std::shared_ptr<LRVProfileViewController> profileScreen() const;
    // The paging of the posts: one page in flight, a first page supersedes a further one.
    LRVPagedList& pagedList();

    ProfilePorts ports_;
    std::optional<Posts> posts_;
    bool hasNext_ = false;
    std::shared_ptr<LRVPagedList> pagedList_;
};
