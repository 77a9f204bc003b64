#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/PointsPorts.h"
#include "app/social/LRVBaseProfileTableViewDataSource.h"

class LRVHookProduct;

// The limited-products tab of a seller's profile: one product cell per product of the
// seller's list (an empty-state row without products), and every action on a product:
// apply (point check, version check, the product's decision and its road), spending
// points with its alerts and the tweet, use of a bought product, the guideline page,
// hashtags and getting points. It owns nothing on disk; the list belongs to the shop
// manager.
class LRVHookProductsDataSource : public LRVBaseProfileTableViewDataSource,
                                  public LRVHookProductListObserver,
                                  public LRVHookItemCellDelegate,
                                  public LRVRewardPointViewDelegate {
  public:
    using Product = std::shared_ptr<LRVHookProduct>;

    static constexpr double kBlankCellHeight = 200;
    static constexpr const char* kBlankCellIdentifier = "BlankCell";

    explicit LRVHookProductsDataSource(PointsPorts ports);
    ~LRVHookProductsDataSource() override;

    // Attaches the seller's list, which starts its reload.
    bool initWithUser(const std::shared_ptr<User>& user,
                      const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
                      ui::TableView& inTableView) override;

    const std::shared_ptr<LRVHookProductList>& hookProductList() const { return hookProductList_; }
    // Another list (by identity) is observed instead; a different seller's list reloads.
    void setHookProductList(const std::shared_ptr<LRVHookProductList>& list);

    // Table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForCellAtIndex(unsigned long index) override;
    void clearCell(ui::TableViewCell& cell) override;
    void reloadDataAsynchronouslyWithCompletion(Completion completion, Failure failure) override;
    bool isLoadingData() const override { return false; }
    void tableViewDidScroll() override {}

    void hookProductListDidUpdateList(LRVHookProductList& list) override;

    // Cells.
    void hookCellDidSelectGuidelineURL(const std::string& url) override;
    void hookCellDidSelectHashTag(const std::string& hashtag) override;
    void hookCellDidSelectApply(const Product& product) override;
    void hookCellDidSelectUse(const Product& product) override;
    void hookCellDidChangeLayout(LRVHookItemCell& cell) override;
    // The shop header.
    void profileInfoDidSelectHashtag(const std::string& hashtag) override;
    // The balance strip the profile shows under this tab: its "get points" opens the point
    // offers, as the shortage alert's button does.
    void rewardPointViewDidTapPointGetButton() override;

    // The steps of the flows.
    void subscribeToProduct(const Product& product);
    void purchaseRewardProduct(const Product& product);
    void purchaseRewardProductStartTransaction(const Product& product);
    void showAfterPurchasedAlertView(const Product& product);
    void openPointGetView();
    void showWallParperDownloadPopUp(const Product& product);
    void downloadWallParper(const Product& product);
    void showNeedUpdatePopUp(const Product& product);

    // The stamp attributes: the viewer and the seller, and a product with the balance
    // (the short form without the two statuses).
    nlohmann::json userStatusAttributes() const;
    nlohmann::json productAttributes(const LRVHookProduct& product, bool shortForm = false) const;
    // The product's page on the service's site, for the tweet.
    std::string productPageURL(const LRVHookProduct& product) const;

  private:
    std::shared_ptr<LRVHookProductsDataSource> selfPointer() {
        return std::static_pointer_cast<LRVHookProductsDataSource>(shared_from_this());
    }
    bool isSellerProfile() const;
    void showShortageAlert(double missing, bool afterTransaction, const Product& product);
    // Sends a device-only user to sign-up first; `then` runs for members.
    void openPointGetViewForMembers();
    void tweetProduct(const Product& product);
    // The questionnaire road's screens, each in a light navigation controller presented by
    // the profile screen; their completion dismisses them.
    void presentEmailStart(const Product& product);
    void presentWrapped(const std::shared_ptr<ui::ViewController>& screen);
    std::function<void(const Product&)> dismissingCompletion();

    PointsPorts ports_;
    std::shared_ptr<LRVHookProductList> hookProductList_;
    // Measured row heights, per product and table width, until the product's row changes
    // (a list update, its picture arriving, a failed spending).
    struct MeasuredHeight {
        std::weak_ptr<LRVHookProduct> product;
        double width = 0;
        double height = 0;
    };
    std::unordered_map<const LRVHookProduct*, MeasuredHeight> heights_;
};
