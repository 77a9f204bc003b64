#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/account/AccountPorts.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/TableViewDataSource.h"

class Celebrity;

// The follow suggestions of a new member: loads them (every one ticked), is the table's
// data source, and follows the ticked ones in one request.
class LRVCelebrityDataSource : public ui::TableViewDataSource,
                               public std::enable_shared_from_this<LRVCelebrityDataSource> {
  public:
    using CompleteHandler = std::function<void()>;
    using FailHandler = std::function<void(const foundation::Error& error)>;

    static constexpr const char* kCellIdentifier = "Cell";

    // The member's token, the follow reward and its stamp come through `ports`.
    explicit LRVCelebrityDataSource(AccountPorts ports);

    // GET "/follows/getCandidateList/v1/<token>/iOS<system version>": the answer's
    // "candidates" replace the list; entries that are not objects or have no identifier
    // are left out.
    void loadWithCompleteHandler(CompleteHandler completeHandler, FailHandler failHandler);
    // The suggestions of an answer, every one ticked: "candidates" that is no list gives
    // none; entries that are not objects or have no identifier are left out.
    static std::vector<std::shared_ptr<Celebrity>> celebritiesFromAnswer(const Json& answer);
    // Follows the ticked suggestions (none: no request), then grants the follow reward
    // once.
    void sendFollowsWithCompleteHandler(CompleteHandler completeHandler, FailHandler failHandler);

    const std::vector<std::shared_ptr<Celebrity>>& celebrityList() const { return celebrityList_; }
    void setCelebrityList(std::vector<std::shared_ptr<Celebrity>> list) {
        celebrityList_ = std::move(list);
    }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    AccountPorts ports_;
    std::vector<std::shared_ptr<Celebrity>> celebrityList_;
};
