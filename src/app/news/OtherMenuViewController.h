#pragma once

#include <functional>
#include <memory>

#include "app/news/NewsPorts.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

class BaseViewController;
class OtherMenuViewControllerDelegate;
namespace ui {
class Button;
class TableView;
class View;
}  // namespace ui

// The older form of the other tab: one table of a header, a banner, the notices heading
// with its unread count and the first three notices, the official pages, two wallpaper
// offers, two sibling applications, the share settings, support and a footer. Every page
// it opens goes through its host (the delegate).
class OtherMenuViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "OtherMenu";
    static constexpr const char* kOfficialNewsSegue = "OfficialNews";
    static constexpr long kSectionCount = 10;
    // One selection at a time: the table takes touches again this long after a tap.
    static constexpr double kSelectionPause = 0.5;

    explicit OtherMenuViewController(NewsPorts ports);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    void loadFirstOfficialNews();
    void resumeTableView();

    void pressMainBanner(const std::shared_ptr<ui::Button>& sender);
    void pressOfficialFacebook(const std::shared_ptr<ui::Button>& sender);
    void pressOfficialTwitter(const std::shared_ptr<ui::Button>& sender);
    void pressWallPaper(const std::shared_ptr<ui::Button>& sender);
    void pressArtistWallPaper(const std::shared_ptr<ui::Button>& sender);
    void pressAppCollage(const std::shared_ptr<ui::Button>& sender);
    void pressAppAlbum(const std::shared_ptr<ui::Button>& sender);
    void goToSettingPage();
    void goToSupportPage();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    const std::function<void()>& linkCompletion() const { return linkCompletion_; }
    void setLinkCompletion(std::function<void()> completion) {
        linkCompletion_ = std::move(completion);
    }
    std::shared_ptr<OtherMenuViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<OtherMenuViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<ui::View> backgroundView() const { return backgroundView_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  private:
    // The delegate when it takes selections, else null.
    std::shared_ptr<OtherMenuViewControllerDelegate> answeringDelegate() const;
    std::shared_ptr<BaseViewController> host() const;
    void pushFromMainStoryboard(const char* identifier);
    // The title of the notice at `row`; empty beyond the list.
    std::string noticeTitle(long row) const;

    NewsPorts ports_;
    std::function<void()> linkCompletion_;
    std::weak_ptr<OtherMenuViewControllerDelegate> delegate_;
    std::shared_ptr<ui::View> backgroundView_;
    std::weak_ptr<ui::TableView> tableView_;
};
