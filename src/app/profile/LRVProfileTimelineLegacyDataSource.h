#pragma once

#include "app/profile/LRVProfileTimelineDataSource.h"

// An ordinary user's profile, whatever the tab: one row per post and the load-more row;
// the counts and the follow button are in the table's header, whose delegate this is.
// It starts empty (the disk cache is not read) and the first page fills it.
class LRVProfileTimelineLegacyDataSource : public LRVProfileTimelineDataSource {
  public:
    using LRVProfileTimelineDataSource::LRVProfileTimelineDataSource;

    bool initWithUser(const std::shared_ptr<User>& user,
                      const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
                      ui::TableView& inTableView) override;

    void clearCell(ui::TableViewCell& cell) override;
    double heightForCellAtIndex(unsigned long index) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void postViewCellDidChangeLike(LRVPostViewCell& cell, bool didChangeLike) override;

  protected:
    unsigned long postRowOffset() const override { return 0; }
    void didLoadFirstPage() override { reloadTableAnimated(true); }
    long firstPostRow() const override { return 0; }
    void didDeletePost() override;
};
