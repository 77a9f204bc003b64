/*
 * Serves the table as one row per post followed by a single load-more row, with no information
 * row, so a row number is directly an index into posts(). The row count, height and cell methods
 * share that split and have to change together.
 */
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"

#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/social/LRVProfileBaseView.h"
#include "platform/ui/TableView.h"

// Calls the base of the timeline class directly, which passes over whatever that class does in its
// own initWithUser.
bool LRVProfileTimelineLegacyDataSource::initWithUser(
    const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
    ui::TableView& inTableView) {
    // Unlike the seller's timeline, nothing is read from the disk cache here.
    return LRVBaseProfileTableViewDataSource::initWithUser(user, forContainer, inTableView);
}

void LRVProfileTimelineLegacyDataSource::clearCell(ui::TableViewCell& cell) {
    // The load-more cell fails this cast and is left as it is.
    if (auto* post = dynamic_cast<LRVPostViewCell*>(&cell)) {
        post->setPost(nullptr);
        post->setDelegate(nullptr);
    }
}

double LRVProfileTimelineLegacyDataSource::heightForCellAtIndex(unsigned long index) {
    auto table = tableView();
    if (!table)
        return 0;
    // The comparison also guards the dereference, since postCount() is 0 while posts() is empty.
    // With 3 posts, indexes 0 to 2 are measured and index 3 gets kLoadMoreHeight.
    if (index < postCount())
        return LRVPostViewCell::heightForPost(*(*posts())[index], table->bounds().width() - 20);
    return kLoadMoreHeight;
}

long LRVProfileTimelineLegacyDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Before the first page arrives this gives 1, the load-more row alone.
    return static_cast<long>(postCount() + 1);
}

std::shared_ptr<ui::TableViewCell>
LRVProfileTimelineLegacyDataSource::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < postCount())
        return postCell(tableView, indexPath, (*posts())[row]);
    return loadMoreCell(tableView, indexPath);
}

void LRVProfileTimelineLegacyDataSource::postViewCellDidChangeLike(LRVPostViewCell&, bool) {
    // Reloads section 0 as a whole, the table's single section, not just the changed cell.
    if (auto table = tableView())
        table->reloadSections({0}, ui::TableViewRowAnimation::None);
}

void LRVProfileTimelineLegacyDataSource::didDeletePost() {
    auto table = tableView();
    if (!table)
        return;
    // The header's post count follows the deletion.
    if (auto header = std::dynamic_pointer_cast<LRVProfileBaseView>(table->tableHeaderView()))
        header->setUser(user());
    reloadTableAnimated(true);
}
