/*
 * Feeds a suggestion table from one of two lists: users in a vector, or hashtags in a stored
 * result set. A search sets the mode first, fills the matching list and then reports, so the table
 * callbacks, which branch on the mode, read the list that belongs to it. A user search fills its
 * list in two steps, local candidates at once and the service's answer later, both into the same
 * vector. A pick goes to a weakly held delegate and sets a flag that silences the late completion.
 */
#include "app/social/LRVShareMentionUsersDataSource.h"

#include "app/service/LRVUser.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/CustomReplyManager.h"
#include "app/social/LRVHashTagInputCell.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVShareMentionUsersDataSourceDelegate.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewHeaderFooterView.h"

namespace {

// Both users need an identifier for a match. A user without one equals nobody, not even itself, so
// it never counts as already listed or already mentioned.
bool sameIdentifier(const User& a, const User& b) {
    return a.identifier() && b.identifier() && *a.identifier() == *b.identifier();
}

// Null entries are stepped over, so the lists passed in may contain them.
bool holds(const LRVShareMentionUsersDataSource::Users& users, const User& user) {
    for (const auto& other : users) {
        if (other && sameIdentifier(*other, user))
            return true;
    }
    return false;
}

}  // namespace

LRVShareMentionUsersDataSource::LRVShareMentionUsersDataSource() = default;

// The source has to live in a shared pointer: startSearchUsers takes a weak pointer to itself, and
// without an owner that pointer would be empty and the service's answers would be dropped.
std::shared_ptr<LRVShareMentionUsersDataSource> LRVShareMentionUsersDataSource::create(
    std::shared_ptr<SignedInMember> member) {
    auto source = std::make_shared<LRVShareMentionUsersDataSource>();
    source->member_ = std::move(member);
    return source;
}

// The identifiers and cell classes must stay in step with tableViewCellForRowAtIndexPath, which
// casts to exactly these classes. A different class under an identifier makes the cast null and
// leaves the row unfilled.
void LRVShareMentionUsersDataSource::registerCellPrototypes(ui::TableView& tableView) {
    tableView.registerPrototype(kUserCellIdentifier, [] {
        return std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default,
                                                             kUserCellIdentifier);
    });
    tableView.registerPrototype(kHashtagCellIdentifier, [] {
        return std::make_shared<LRVHashTagInputCell>(ui::TableViewCellStyle::Default,
                                                     kHashtagCellIdentifier);
    });
}

// Mode and lists are reset together: in user mode the row count comes from the user list, so the
// table has no rows afterwards.
void LRVShareMentionUsersDataSource::resetDatasource() {
    searchType_ = kSearchTypeUser;
    hashtags_.reset();
    searchResult_ = Users();
}

void LRVShareMentionUsersDataSource::startSearchUsers(
    const std::string& query, std::optional<std::int64_t> withCommentIdentifier,
    const Users& ignoreUsersList, Completion completion, Failure failure) {
    searchType_ = kSearchTypeUser;
    // The flag belongs to one search. Clearing it lets this search's late completion through even
    // if a row was picked in the previous one.
    isSelected_ = false;
    const std::int64_t commentIdentifier = withCommentIdentifier.value_or(0);
    // Emptied before the candidates are added, so rows of an earlier query don't mix with the new
    // ones.
    searchResult_ = Users();
    for (const auto& candidate : LRVUser::objectsWithPrefix(query))
        searchResult_.push_back(User::newWithLRVUser(candidate));
    // Without local candidates the caller hears nothing yet; the first completion then comes with
    // the service's answer.
    if (!searchResult_.empty() && completion)
        completion();

    // The callbacks carry a copy of this number and compare it with the current one. Typing "a"
    // and then "ab" gives searches 1 and 2: the answer for "a" finds 1 against 2 and returns
    // without touching the list or calling back.
    const std::uint64_t generation = ++searchGeneration_;
    // A weak pointer, so a request on its way doesn't keep the source alive after its screen has
    // let it go.
    std::weak_ptr<LRVShareMentionUsersDataSource> weak = weak_from_this();
    // The session is read here, at the moment of the search, and is null when the source has no
    // member. A missing comment identifier goes out as 0.
    CustomReplyManager::searchUserForComment(
        member_ ? member_->session() : nullptr, commentIdentifier, query,
        [weak, generation, ignoreUsersList, completion](const Json& JSON) {
            auto self = weak.lock();
            if (!self || generation != self->searchGeneration_)
                return;
            // The answer is merged even after a pick; only the completion is held back then.
            self->mergeServerAnswer(JSON, ignoreUsersList);
            if (completion && !self->isSelected_)
                completion();
        },
        [weak, generation, failure](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self || generation != self->searchGeneration_)
                return;
            // The local candidates stay listed when the service fails.
            if (failure)
                failure(&error);
        });
}

void LRVShareMentionUsersDataSource::mergeServerAnswer(const Json& JSON,
                                                       const Users& ignoreUsersList) {
    const Json* list = foundation::json::get(JSON, "mentionUserDtoList");
    // An answer without the list, or with something else under its key, leaves the suggestions as
    // they are.
    if (!list || !list->is_array())
        return;
    for (const auto& entry : *list) {
        auto user = User::initWithDictionary(entry);
        if (!user)
            continue;
        // Tested before the duplicate check: a mentioned user who is also a local candidate would
        // otherwise be skipped there and stay in the cache.
        if (holds(ignoreUsersList, *user)) {
            LRVUser::deleteWithUser(*user);
            continue;
        }
        // The list grows during the loop, so this also drops a user the answer names twice. Local
        // candidates keep their places at the top, and new users follow in the answer's order.
        if (holds(searchResult_, *user))
            continue;
        searchResult_.push_back(user);
        LRVUser::createOrUpdateWithUser(*user);
    }
}

// Works synchronously: one of the callbacks, if given, has run before this returns. The mode
// changes even when nothing is found, and the table then has no rows.
void LRVShareMentionUsersDataSource::searchHasttags(const std::string& fragment,
                                                    Completion completion, Failure failure) {
    searchType_ = kSearchTypeHashtag;
    hashtags_ = LRVHashtag::containing(fragment);
    if (hashtags_->count() > 0) {
        if (completion)
            completion();
    } else if (failure) {
        failure(nullptr);
    }
}

long LRVShareMentionUsersDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    if (searchType_ == kSearchTypeHashtag)
        return hashtags_ ? static_cast<long>(hashtags_->count()) : 0;
    return static_cast<long>(searchResult_.size());
}

std::shared_ptr<ui::TableViewCell> LRVShareMentionUsersDataSource::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A negative row turns into a huge unsigned number here and so fails the bounds check on the
    // user list.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (searchType_ == kSearchTypeHashtag) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kHashtagCellIdentifier, indexPath);
        // The list may be unset or the row past its end; the table still gets its cell, only
        // without a new text.
        auto record = hashtags_ ? hashtags_->at(row) : std::nullopt;
        if (auto hashtagCell = std::dynamic_pointer_cast<LRVHashTagInputCell>(cell);
            hashtagCell && record)
            hashtagCell->hashtagLabel()->setText(LRVHashtag::fromRecord(*record).hashtag);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(kUserCellIdentifier, indexPath);
    if (auto friendCell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(cell);
        friendCell && row < searchResult_.size()) {
        friendCell->setUserSearchResultInfo(searchResult_[row], indexPath);
        // The friend row brings a button of its own. Here a pick comes from selecting the row, so
        // the button is hidden.
        if (auto button = friendCell->userBtn())
            button->setHidden(true);
        friendCell->setUserInteractionEnabled(true);
    }
    return cell;
}

std::optional<std::string> LRVShareMentionUsersDataSource::tableViewTitleForHeaderInSection(
    ui::TableView&, long) {
    return searchType_ == kSearchTypeHashtag ? "Hashtag" : "User";
}

double LRVShareMentionUsersDataSource::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return searchType_ == kSearchTypeHashtag ? 36 : 44;
}

void LRVShareMentionUsersDataSource::tableViewWillDisplayHeaderView(ui::TableView&, ui::View& view,
                                                                    long) {
    // Other kinds of header view fail the cast and keep their look.
    if (auto* header = dynamic_cast<ui::TableViewHeaderFooterView*>(&view)) {
        header->textLabel()->setTextColor(graphics::Color::white());
        // White text needs a dark, opaque bar: the list opens over the screen's other
        // controls, which must not show through its header.
        header->contentView()->setBackgroundColor(graphics::Color::rgb255(58, 56, 60));
        header->setBackgroundColor(graphics::Color::rgb255(58, 56, 60));
    }
}

void LRVShareMentionUsersDataSource::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Set before the delegate is looked up, so a service answer arriving after the pick doesn't
    // call the completion, whether or not a delegate is there.
    isSelected_ = true;
    auto delegate = this->delegate();
    if (!delegate)
        return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (searchType_ == kSearchTypeHashtag) {
        // A row past the list (it changed since it was shown) picks nothing.
        auto record = hashtags_ ? hashtags_->at(row) : std::nullopt;
        if (record)
            delegate->didSelectHastag(LRVHashtag::fromRecord(*record).hashtag);
        return;
    }
    // The list may have been replaced since the row was drawn, so an index past its end is
    // ignored.
    if (row < searchResult_.size())
        delegate->mentionUserDataSource(*this, searchResult_[row]);
}
