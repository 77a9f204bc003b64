#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/account/AccountPorts.h"
#include "app/account/NetworkLinkFlow.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Error.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Switch;
class TableView;
class View;
}  // namespace ui

// What protects and connects a member account: the e-mail address (behind the
// identification step), the Facebook, Twitter and mixi links, logout, account refresh,
// the mail magazine for members who finished the shop questionnaire, and the public ID.
// The link data are reloaded from the service at every appearance; every change goes to
// the service (or to the mixi authorisation) at once; any change of the device account
// redraws the table.
class SettingSNSAccountViewController : public SNSBaseViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public SignedInMemberObserver,
                                        public NetworkRows {
  public:
    static constexpr const char* kStoryboardName = "SettingAccountStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingSNSAccount";
    static constexpr const char* kNavigationIdentifier = "GatewayAccountNavi";
    // Segues to the e-mail pages and the public ID screen, named as their scenes.
    static constexpr const char* kMailRegisterSegue = "SettingMailRegister";
    static constexpr const char* kMailChangerSegue = "SettingMailChanger";
    static constexpr const char* kLirvaneIDSegue = "SettingLirvaneID";
    // Sections of the table.
    static constexpr long kMailSection = 0;
    static constexpr long kNetworkSection = 1;
    static constexpr long kLogoutSection = 2;
    static constexpr long kRefreshSection = 3;
    static constexpr long kMailMagazineSection = 4;
    static constexpr long kPublicIDSection = 6;

    explicit SettingSNSAccountViewController(AccountPorts ports) : ports_(std::move(ports)) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void tapCloseBtn(const std::shared_ptr<ui::Object>& sender) override;
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    void signedInMemberDidUpdate() override;

    void tapSettingMail();
    void tapRefresh();
    void tapLogout();
    void showLogoutAlert();
    void showLogoutAlertForNotAccountUser();
    void logoutButtonTouchUpInside();
    void tapLirvaneID();
    void linkFacebookAccount();
    void unlinkFacebookAccount();
    void linkTwitterAccount();
    void unlinkTwitterAccount();
    void linkMixiAccount();
    void unlinkMixiAccount();
    void reloadSNSInfoAtRow(long row);

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::optional<std::string>& emailAddress() const { return emailAddress_; }
    bool isMailMagazineChecked() const { return isMailMagazineChecked_; }
    bool isCompleteGRIDSurvey() const { return isCompleteGRIDSurvey_; }

    // What tells the Facebook and Twitter rows apart.
    struct NetworkRow;

  private:
    void buildDescriptionView(double width);
    void loadAccount();
    void readMailMagazine();
    void loadingFailed(const foundation::Error& error);
    void mailMagazineChanged(ui::Switch& toggle);
    void configureNetworkCell(ui::TableViewCell& cell, ui::Switch& toggle, long row);
    void networkSwitchChanged(ui::Switch& toggle, long row);
    // Facebook and Twitter: the member is asked before the link goes.
    void unlinkNetwork(const NetworkRow& network);
    void reloadMailMagazineRow();
    void reloadTable();
    // The e-mail check under the black overlay; the address or nullopt goes to `then`.
    void checkEmail(std::function<void(SettingSNSAccountViewController& screen,
                                       const std::optional<std::string>& address)>
                        then);

    AccountPorts ports_;
    // The member's links, made with the table.
    std::shared_ptr<NetworkLinkFlow> links_;
    std::shared_ptr<NetworkLinkFlow::Screen> linksScreen_;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> descriptionView_;
    std::optional<std::string> emailAddress_;
    bool isMailMagazineChecked_ = false;
    bool isCompleteGRIDSurvey_ = false;
};
