/*
 * Declares the screen for one inquiry, which is its own table's data source and delegate and also
 * receives the results of both composers. It is built with its ports and then given an inquiry
 * through receive, which has to happen before its view loads. No rows are stored, since details()
 * reads them from the inquiry each time.
 */
#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/account/InquiryHandOver.h"
#include "app/account/LRVSupportMail.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/MessageComposeViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class TableView;
}  // namespace ui
class LRVInquiry;

// The detail lines of one inquiry category; a line opens a mail (or, without mail, a
// text message) to support with the prepared body. A sent inquiry closes the whole flow.
class LRVInquiryDetailsViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::MailComposeViewControllerDelegate,
                                        public ui::MessageComposeViewControllerDelegate {
  public:
    // Takes the ports by value, and the screen keeps that copy for its whole life.
    explicit LRVInquiryDetailsViewController(AccountPorts ports);
    ~LRVInquiryDetailsViewController() override;

    // The support address of every mail to the support team: the setting
    // "support.mailAddress".
    static std::string supportMailAddress();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void tapBackButton(ui::BarButtonItem& sender);
    // An empty detail is allowed and means the category as a whole.
    void sendInquiryWithDetail(const std::string& detail);

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // Both composer callbacks hand their result to composerFinished, so a change to what follows a
    // message belongs there.
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult didFinishWithResult,
                               const std::optional<foundation::Error>& error) override;
    void messageComposeViewController(ui::MessageComposeViewController& controller,
                                      ui::MessageComposeResult didFinishWithResult) override;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
    const std::shared_ptr<LRVInquiry>& inquiry() const { return inquiry_; }
    // Only stores the pointer: a title or table already on screen is not refreshed.
    void setInquiry(const std::shared_ptr<LRVInquiry>& inquiry) { inquiry_ = inquiry; }
    void receive(const InquiryHandOver& handOver) { setInquiry(handOver.inquiry); }
    // The detail lines that are text, in order.
    std::vector<std::string> details() const;

  private:
    AccountPorts ports_;
    void composerFinished(ui::ViewController& composer, LRVSupportMail::Outcome outcome);

    std::shared_ptr<ui::TableView> tableView_;
    // While this is null, the table shows its single general row and the mail gets an empty
    // category.
    std::shared_ptr<LRVInquiry> inquiry_;
};
