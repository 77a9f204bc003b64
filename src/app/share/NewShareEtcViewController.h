#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/share/ShareEtcHandOver.h"
#include "app/share/SharePorts.h"
#include "app/uikit/BaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DocumentInteractionControllerDelegate.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
class Button;
class Label;
class TableView;
}  // namespace ui

// The other-services share menu: Instagram, LINE, mail and Weibo, each handed the photo
// and a text made for it from the caption and the share page. Scene "ShareStoryboard" /
// "NewShareEtcViewController", opened by the share screen's segue "segueEtcView".
class NewShareEtcViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::DocumentInteractionControllerDelegate,
                                  public ui::MailComposeViewControllerDelegate {
  public:
    static constexpr const char* kIdentifier = "NewShareEtcViewController";
    static constexpr double kRowHeight = 44;
    static constexpr long kRowCount = 4;

    explicit NewShareEtcViewController(SharePorts ports);
    void receive(const ShareEtcHandOver& handOver);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    const std::optional<std::string>& shareMessage() const { return shareMessage_; }
    void setShareMessage(const std::optional<std::string>& message) { shareMessage_ = message; }
    const std::optional<std::string>& sharePageURL() const { return sharePageURL_; }
    void setSharePageURL(const std::optional<std::string>& url) { sharePageURL_ = url; }
    const graphics::Image& shareImage() const { return shareImage_; }
    void setShareImage(const graphics::Image& image) { shareImage_ = image; }

    // The text for a service: 0 none; 1 the caption, the share page and "\nBy lirvane"
    // (none without a share page); 2 as 1, or the caption and the product's site without
    // the tail; 3 the caption cut to fit `withMaxLength` with the link and "\n#lirvane#".
    // `withMaxLength` -1 means no limit. Cuts never split a character.
    std::optional<std::string> getShareTextWithType(int type, long withMaxLength) const;

    void tapBackBtn(const std::shared_ptr<ui::Button>& sender);
    void tapInstagramBtn();
    void tapLineBtn();
    void tapMailBtn();
    void tapWeiboBtn();

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;

    const std::shared_ptr<ui::DocumentInteractionController>& documentInteractionController()
        const {
        return documentInteractionController_;
    }
    const std::shared_ptr<ui::TableView>& menuTableView() const { return menuTableView_; }

  private:
    void showAlert(const std::optional<std::string>& title, const std::string& message,
                   const std::string& button);

    SharePorts ports_;
    std::optional<std::string> shareMessage_;
    std::optional<std::string> sharePageURL_;
    graphics::Image shareImage_;
    std::shared_ptr<ui::DocumentInteractionController> documentInteractionController_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> backBtn_;
    std::shared_ptr<ui::TableView> menuTableView_;
};
