/*
 * Declares one screen that serves as data source and delegate of its table, and as delegate of the
 * web view it measures bodies with and of its content cells. The notices themselves stay behind
 * `ports_`; the screen adds which titles were shown, which bodies are open and where paging
 * stands. Call `receive` before the first page answers, since the notice to open is read then.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/news/NewsPorts.h"
#include "app/news/OfficialNewsContentCellDelegate.h"
#include "app/news/OfficialNewsHandOver.h"
#include "app/news/OfficialNewsPages.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class WebView;
}  // namespace ui

// The older screen of the official notices: the stored list of the device language with
// several notices open at once, a notice marked read as soon as its title shows, and the
// next page asked for when the list is scrolled past its end.
class OfficialNewsViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::WebViewDelegate,
                                   public OfficialNewsContentCellDelegate {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "OfficialNews";
    static constexpr const char* kBadgeUpdateNotification = "kNotificationNoticeBadgeUpdate";
    // The title cell draws its separator on the last of these points, at y = 77.
    static constexpr double kTitleRowHeight = 78;
    // 12 above the spinner, 20 for it and 12 below; the row is 0 high instead once the pages are
    // limited.
    static constexpr double kMoreLoadRowHeight = 44;
    static constexpr long kPageSize = OfficialNewsPages::kPageSize;

    // Registers the scene (once); each screen it makes gets `ports`.
    static void registerScene(const NewsPorts& ports);
    explicit OfficialNewsViewController(NewsPorts ports);
    ~OfficialNewsViewController() override;
    void receive(const OfficialNewsHandOver& handOver);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void tapBackButton();
    void tapTipsLink(const std::string& URL) override;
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

    const std::function<void()>& linkCompletion() const { return linkCompletion_; }
    void setLinkCompletion(std::function<void()> completion) {
        linkCompletion_ = std::move(completion);
    }
    unsigned long openType() const { return openType_; }
    void setOpenType(unsigned long type) { openType_ = type; }

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    std::shared_ptr<ui::Button> backButton() const { return backButton_; }
    bool isLimited() const { return pages_.isLimited(); }
    bool isLoadding() const { return pages_.isLoading(); }
    bool openLoadFlg() const { return openLoadFlg_; }
    bool readedFlg() const { return readedFlg_; }
    long loadedPage() const { return pages_.loadedPage(); }
    long nowOpenContentSection() const { return nowOpenContentSection_; }
    std::shared_ptr<ui::WebView> webViewForHeight() const { return webViewForHeight_; }
    const Json& oldReadedData() const { return *oldReadedData_; }
    const std::vector<long>& contentCellHeightArray() const { return contentCellHeightArray_; }

  private:
    void firstPageLoaded(bool save);
    void firstPageFailed(const foundation::Error& error);
    void loadNextPage();
    void toggleNotice(long section);
    void markShown(long section);
    void growHeights();
    long noticeCount() const;
    std::shared_ptr<OfficialNew> noticeIn(long section) const;

    NewsPorts ports_;
    // Handed to `InfoMainViewController` with each tapped link; this class does not call it.
    std::function<void()> linkCompletion_;
    // Number of the notice to open on appearing, from 1, or 0 for none. It is kept after use, so a
    // later appearance opens the same position again.
    unsigned long openType_ = 0;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> backButton_;
    OfficialNewsPages pages_;
    // True from the start of the `openType_` opening until its height is measured; the reload of
    // the table waits for that.
    bool openLoadFlg_ = false;
    // Titles are recorded as shown only while this is true; once set it stays so for the screen's
    // life.
    bool readedFlg_ = false;
    // Section last opened, whose body the web view measures, or -1 for none. Other notices may be
    // open as well.
    long nowOpenContentSection_ = -1;
    std::shared_ptr<ui::WebView> webViewForHeight_;
    // Sort keys of the shown notices, kept as an array. Held by pointer because `Json` is only
    // declared here.
    std::unique_ptr<Json> oldReadedData_;
    // Measured body height by section, 0 while closed or still being measured. Entries are added
    // but not removed while the view stays loaded, so open notices stay open.
    std::vector<long> contentCellHeightArray_;
};
