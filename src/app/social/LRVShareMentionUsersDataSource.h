#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/kits/ObjectResults.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class LRVShareMentionUsersDataSourceDelegate;
class SignedInMember;
class User;

// The suggestion table under caption and comment inputs: users to mention (the local
// mention candidates first, then the service's search) or hashtags from the history.
// Data source and delegate of the table; the hosting screen decides when to search,
// when to show the table and what a pick does. Main thread only.
class LRVShareMentionUsersDataSource
    : public ui::TableViewDataSource,
      public ui::TableViewDelegate,
      public std::enable_shared_from_this<LRVShareMentionUsersDataSource> {
  public:
    using Users = std::vector<std::shared_ptr<User>>;
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error* error)>;

    static constexpr unsigned kSearchTypeUser = 0;
    static constexpr unsigned kSearchTypeHashtag = 1;
    static constexpr const char* kUserCellIdentifier = "Cell";
    static constexpr const char* kHashtagCellIdentifier = "Hashtag";

    LRVShareMentionUsersDataSource();
    // `member` is the person typing: the service's search goes out in their sign-in of the moment.
    static std::shared_ptr<LRVShareMentionUsersDataSource> create(
        std::shared_ptr<SignedInMember> member);
    // The host table's two prototypes: the friend row "Cell" and the hashtag row "Hashtag".
    static void registerCellPrototypes(ui::TableView& tableView);

    // Back to an empty user mode.
    void resetDatasource();
    // Users whose name, public ID or introduction begins with `query`: the local
    // candidates at once (completion when there are any), then the service's answer merged
    // in (completion again unless a row was picked meanwhile). Users already mentioned
    // (`ignoreUsersList`) are not suggested from the answer and leave the candidate cache.
    // A newer search supersedes this one: its answers are then dropped.
    void startSearchUsers(const std::string& query,
                          std::optional<std::int64_t> withCommentIdentifier,
                          const Users& ignoreUsersList, Completion completion, Failure failure);
    // Stored hashtags containing `fragment` exactly, newest use first; none is a failure
    // with no error.
    void searchHasttags(const std::string& fragment, Completion completion, Failure failure);

    std::shared_ptr<LRVShareMentionUsersDataSourceDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(const std::shared_ptr<LRVShareMentionUsersDataSourceDelegate>& delegate) {
        delegate_ = delegate;
    }
    Users& searchResult() { return searchResult_; }
    unsigned searchType() const { return searchType_; }
    const std::optional<kits::ObjectResults>& hashtags() const { return hashtags_; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }

    // Table data source and delegate.
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView,
                                                                long section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayHeaderView(ui::TableView& tableView, ui::View& view,
                                        long forSection) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // Takes the users of a search answer ("mentionUserDtoList"): a user already mentioned
    // leaves the candidate cache and is not offered, one already listed is skipped, any
    // other is listed and cached.
    void mergeServerAnswer(const Json& JSON, const Users& ignoreUsersList);

  private:
    std::weak_ptr<LRVShareMentionUsersDataSourceDelegate> delegate_;
    std::shared_ptr<SignedInMember> member_;
    Users searchResult_;
    unsigned searchType_ = kSearchTypeUser;
    std::optional<kits::ObjectResults> hashtags_;
    bool isSelected_ = false;
    // Counts user searches: an answer for an earlier one is dropped.
    std::uint64_t searchGeneration_ = 0;
};
