#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/news/InfoDetailCellDelegate.h"
#include "app/news/NewsPorts.h"
#include "app/service/NoticeDataManagerDelegate.h"
#include "app/uikit/BaseViewController.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/BottomPullToRefreshManager.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/WebViewDelegate.h"

class NoticeDataManager;
namespace ui {
class Label;
class TableView;
class WebView;
}  // namespace ui

// The service's official notices as collapsible rows: a title row with time and the
// new-notice mark, and the body of the one open notice. Opening a notice marks it read;
// older pages load when the list is pulled up at its end.
class InfoMainViewController : public BaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::WebViewDelegate,
                               public ui::BottomPullToRefreshManagerClient,
                               public NoticeDataManagerDelegate,
                               public InfoDetailCellDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "InfoMain";
    static constexpr const char* kNavigationIdentifier = "Notices";
    static constexpr double kTitleRowHeight = 82;
    static constexpr const char* kOldNoticesKey = "ud_notice_oldNotices";

    explicit InfoMainViewController(NewsPorts ports);
    ~InfoMainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;

    // Notices.
    void getServerDataFailed() override;
    void getServerDataSucceed(const Json& notices) override;
    // Pulling at the end.
    void bottomPullToRefreshTriggered(ui::BottomPullToRefreshManager& manager) override;
    // A body link to a push-contents page.
    void tapTipsLink(const std::string& URL) override;
    // The measuring web view.
    void webViewDidFinishLoad(ui::WebView& webView) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Presents the push-contents page of a body link over `from` (an alert when offline);
    // the page runs `linkCompletion`, when given, once it has followed a link. Its showing is
    // stamped through `ports`.
    static void presentPushContents(ui::ViewController& from, const std::string& URL,
                                    std::function<void()> linkCompletion, const NewsPorts& ports);

    // The body as the rows show it.
    static std::string setStyle(const Json& notice);

    const Json& tableItems() const { return *tableItems_; }
    long indexSectionSelected() const { return indexSectionSelected_; }
    long heightSelectedDetailCell() const { return heightSelectedDetailCell_; }
    unsigned long page() const { return page_; }
    const Json& shownItemList() const { return *shownItemList_; }
    std::shared_ptr<ui::TableView> infoTableView() const { return infoTableView_; }
    std::shared_ptr<ui::Label> noMessageLabel() const { return noMessageLabel_; }
    std::shared_ptr<ui::WebView> webviewMeasureHeight() const { return webviewMeasureHeight_; }
    ui::BottomPullToRefreshManager* pullToRefreshManager() const { return pullToRefresh_.get(); }

  private:
    void layoutTable();
    void showPage(const Json& notices);
    void openNotice(long section);
    long storedTotal() const;

    NewsPorts ports_;
    std::shared_ptr<ui::TableView> infoTableView_;
    std::unique_ptr<Json> tableItems_;
    long indexSectionSelected_ = -1;
    long heightSelectedDetailCell_ = 0;
    std::shared_ptr<ui::WebView> webviewMeasureHeight_;
    std::unique_ptr<Json> oldItems_;
    std::unique_ptr<Json> shownItemList_;
    std::unique_ptr<ui::BottomPullToRefreshManager> pullToRefresh_;
    unsigned long page_ = 0;
    std::shared_ptr<NoticeDataManager> noticeDataManager_;
    long prevNewsCnt_ = 0;
    std::shared_ptr<ui::Label> noMessageLabel_;
    // A page that arrived while a body was measured, shown once the measuring ends.
    std::unique_ptr<Json> pendingPage_;
    bool measuring_ = false;
};
