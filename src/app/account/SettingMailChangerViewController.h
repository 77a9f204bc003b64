/*
 * Declares the menu from which a member starts changing the address or the password. The class is
 * data source and delegate of two tables at once, and the table that was tapped determines the
 * flag handed to the identification screen. The address it shows is the one stored in the base
 * class, which receive fills before the screen appears.
 */
#pragma once

#include <memory>

#include "app/account/MailSettingHandOver.h"
#include "app/account/SettingMailBaseViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {
// Used here only by pointer and reference, so the full definitions can stay out of this header.
class Label;
class TableView;
}  // namespace ui

// The member's e-mail address, with the way to change it and the way to change the
// password; either goes through the identification first.
class SettingMailChangerViewController : public SettingMailBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
  public:
    static constexpr const char* kStoryboardIdentifier = "SettingMailChanger";
    // Used both for the table frames in loadView and for the height callback; the two have to
    // agree, as the tables do not scroll.
    static constexpr double kRowHeight = 44;
    // The mail table's second row, under the current address.
    static constexpr double kAddressRowHeight = 66;

    explicit SettingMailChangerViewController(AccountPorts ports);
    ~SettingMailChangerViewController() override;
    void receive(const MailSettingHandOver& handOver);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Runs for the segue that a selected row performs, and reads the sender to learn which table
    // it was.
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                         const ui::SegueSender& sender) override;

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::TableView> mailTableView() const { return mailTableView_; }
    std::shared_ptr<ui::TableView> passTableView() const { return passTableView_; }
    std::shared_ptr<ui::Label> mailLabel1() const { return mailLabel1_; }
    std::shared_ptr<ui::Label> mailLabel2() const { return mailLabel2_; }

  private:
    // Created in loadView and null until then; the callbacks compare against this pointer to
    // recognize the mail table.
    std::shared_ptr<ui::TableView> mailTableView_;
    std::shared_ptr<ui::TableView> passTableView_;
    // Labels of the root view, not of a cell: they lie over the second row of the mail table.
    std::shared_ptr<ui::Label> mailLabel1_;
    std::shared_ptr<ui::Label> mailLabel2_;
};
