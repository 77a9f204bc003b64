#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/points/LRVPointItemAPIManager.h"
#include "app/points/PointsPorts.h"
#include "platform/foundation/Error.h"

class LRVPoint;
class LRVPointItem;

// The point offers one offers screen shows: loaded page by page, only the offers that may
// be shown, with the collectable ones marked; hands every balance the service reports to
// the balance manager. Main thread; answers for a manager that is gone change nothing of
// it.
class LRVPointItemListManager : public std::enable_shared_from_this<LRVPointItemListManager> {
  public:
    using Item = std::shared_ptr<LRVPointItem>;
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // The offers are asked for as `member`; `system` says which applications are installed.
    static std::shared_ptr<LRVPointItemListManager> create(
        std::shared_ptr<SignedInMember> member, std::shared_ptr<PointsPorts::System> system);

    void reloadPointItems(Completion completion, Failure failure);
    void getPointItemsNextPage(Completion completion, Failure failure);
    void checkCanGetPointItmes(Completion completion, Failure failure);
    void getPoint(const Item& item, Completion completion, Failure failure);
    void checkPointItemStatus(const Item& item, std::function<void(const LRVPoint&)> completion,
                              Failure failure);
    // Marks collectable the offers whose application is installed now or whose id the
    // service listed; got offers never change, collectable ones never go back.
    void changeStatusToCanGetPoint();

    const std::vector<Item>& pointItems() const { return pointItems_; }
    void setPointItems(std::vector<Item> items) { pointItems_ = std::move(items); }
    long pageIndex() const { return pageIndex_; }
    void setPageIndex(long index) { pageIndex_ = index; }
    bool isLastPage() const { return isLastPage_; }
    void setIsLastPage(bool last) { isLastPage_ = last; }
    const std::vector<Item>& canPointGetItems() const { return canPointGetItems_; }
    void setCanPointGetItems(std::vector<Item> items) { canPointGetItems_ = std::move(items); }

  private:
    LRVPointItemListManager() = default;
    LRVPointItemAPIManager::Asker asker() const;
    bool canOpenURL(const std::string& url) const;

    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<PointsPorts::System> system_;

    std::vector<Item> pointItems_;
    long pageIndex_ = 0;
    bool isLastPage_ = false;
    std::vector<Item> canPointGetItems_;
};
