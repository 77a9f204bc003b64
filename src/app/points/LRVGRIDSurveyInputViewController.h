/*
 * The controller is its own table's data source and delegate, and the answers live in one shared
 * LRVGRIDSurveyAnswers object that callers can reach through answers(). Two numberings of sections
 * meet here: the table calls in with positions, while the content is keyed by the identifiers
 * listed in tableViewSections_, and a pair of private helpers converts between them. The views are
 * held weakly, so their accessors may hand back null. The end of the flow is reported through the
 * stored completion.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/points/PointsPorts.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Button;
class KeyboardAvoidance;
class Label;
class TableView;
}  // namespace ui
class LRVActionButton;
class LRVCheckboxInputCell;
class LRVGRIDSurveyAnswers;
class LRVHookProduct;
class LRVSurveySectionHeaderView;
class LRVSurveyValidationErrorCell;

// The shop questionnaire's form: names (and their kana readings in Japanese), birthdate,
// gender and two yes/no answers, each checked while typed, then checked by the service;
// a valid form goes on to the review. It never closes itself: its completion tells the
// presenter that the flow ended (with the product after an application, nil when closed).
class LRVGRIDSurveyInputViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;

    // The ports come by const reference but are kept as a copy in ports_, so the caller's object
    // need not outlive the controller.
    LRVGRIDSurveyInputViewController(std::shared_ptr<LRVHookProduct> product, Completion completion,
                                     bool isNewUser, const PointsPorts& ports);
    // Defined out of line because keyboardAvoidance_ is a unique_ptr to a class only
    // forward-declared here; a defaulted destructor in the class would need the full type wherever
    // this header is included.
    ~LRVGRIDSurveyInputViewController() override;
    static std::shared_ptr<LRVGRIDSurveyInputViewController> initForNewUserWithProduct(
        std::shared_ptr<LRVHookProduct> product, Completion completion, const PointsPorts& ports);
    static std::shared_ptr<LRVGRIDSurveyInputViewController> initForOldUserWithProduct(
        std::shared_ptr<LRVHookProduct> product, Completion completion, const PointsPorts& ports);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    bool isNewUser() const { return isNewUser_; }
    const std::shared_ptr<LRVGRIDSurveyAnswers>& answers() const { return answers_; }
    // The section identifiers shown, in order: table section n shows the n-th.
    const std::vector<long>& tableViewSections() const { return tableViewSections_; }
    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }
    // May hold an empty function; calling it then throws std::bad_function_call, so test it first.
    const Completion& completionOrNil() const { return completionOrNil_; }

    // Refreshes the messages of one error section (an identifier), or of all (nullopt).
    void validateInRealTime(std::optional<long> errorSection);
    std::vector<std::string> validationErrorsForSection(long section) const;
    std::optional<std::string> sectionTitleForSection(long section) const;
    bool isAttentionForSection(long section) const;
    void closeBarButtonTapped(ui::BarButtonItem& sender);
    void confirmButtonTouchUpInside(const std::shared_ptr<ui::Button>& sender);

    // Null while the table does not exist and again once it is gone; callers have to check, as
    // with the four accessors below.
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ui::Label> attentionLabel() const { return attentionLabel_.lock(); }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

    // The table.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    PointsPorts ports_;
    // Takes a table position. With tableViewSections_ holding 3 and 7, say, position 1 stands for
    // identifier 7.
    long identifierForSection(long section) const;
    // The reverse lookup; the optional result leaves room for an identifier that is not on show,
    // so test it before passing a section to the table.
    std::optional<long> sectionForIdentifier(long identifier) const;
    void updateConfirmButton();
    void reloadSection(long section);
    void layoutHeader();

    bool isNewUser_;
    std::shared_ptr<LRVHookProduct> product_;
    Completion completionOrNil_;
    std::shared_ptr<LRVGRIDSurveyAnswers> answers_;
    std::vector<long> tableViewSections_;
    // A strong pointer, like the two measuring cells below, because no superview is sure to keep
    // these alive.
    std::shared_ptr<LRVSurveySectionHeaderView> cachedHeaderView_;
    std::shared_ptr<LRVCheckboxInputCell> measuringCheckboxCell_;
    std::shared_ptr<LRVSurveyValidationErrorCell> measuringErrorCell_;
    std::unique_ptr<ui::KeyboardAvoidance> keyboardAvoidance_;
    // Weak, so the controller does not prolong the life of its views; the strong reference has to
    // come from the hierarchy they are added to.
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<ui::Label> attentionLabel_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
