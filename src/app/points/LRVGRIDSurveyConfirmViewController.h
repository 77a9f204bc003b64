/*
 * Declares the last step of the survey, a screen that is data source and delegate of its own
 * table. The input form hands it the product, the answers and two callbacks, then pushes it on the
 * navigation stack. The answers object is shared with the form, not copied, so both screens look
 * at the same state. Strong members carry the data and two cached views, while the table, the link
 * view and the button are held through weak pointers.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/points/PointsPorts.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class BarButtonItem;
class Button;
class TableView;
}  // namespace ui
class LRVActionButton;
class LRVGRIDSurveyAnswers;
class LRVHookProduct;
class LRVSurveyAnswerReviewCell;
class LRVSurveySectionHeaderView;
class LRVTermsOfUseAndPrivacyPolicyLinkView;

// The questionnaire's review: the answers as the service accepted them, the terms and
// privacy links, and the button that sends them and applies for the product.
class LRVGRIDSurveyConfirmViewController : public ui::ViewController,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
  public:
    using Completion = std::function<void(const std::shared_ptr<LRVHookProduct>& product)>;
    using ValidationFailure = std::function<void()>;

    // The form passes on its own completion and adds a failure callback that pops the navigation
    // stack back to the form. Both are std::function values and can be empty; calling an empty one
    // throws.
    LRVGRIDSurveyConfirmViewController(std::shared_ptr<LRVHookProduct> product,
                                       std::shared_ptr<LRVGRIDSurveyAnswers> surveyAnswers,
                                       Completion completion, ValidationFailure validationFailure,
                                       const PointsPorts& ports);
    ~LRVGRIDSurveyConfirmViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void configureCell(LRVSurveyAnswerReviewCell& cell, long forSection);
    void confirmButtonTouchUpInside(const std::shared_ptr<ui::Button>& sender);
    void backBarButtonTapped(ui::BarButtonItem& sender);

    const std::shared_ptr<LRVHookProduct>& product() const { return product_; }
    const std::shared_ptr<LRVGRIDSurveyAnswers>& answers() const { return answers_; }
    const std::vector<long>& tableViewSections() const { return tableViewSections_; }
    const Completion& completionOrNil() const { return completionOrNil_; }
    // Locks a weak pointer, so the result is null until a table has been assigned and again once
    // that table is destroyed. The accessors for the link view and the button work the same way.
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> termsOfUseAndPrivacyPolicyLinkView()
        const {
        return linkView_.lock();
    }
    std::shared_ptr<LRVActionButton> confirmButton() const { return confirmButton_.lock(); }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    // Holds for whatever section is asked about, so a section number alone tells which answer a
    // row shows.
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override {
        return 1;
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;

  private:
    // Held by value, so the screen does not depend on the lifetime of the reference given to the
    // constructor.
    PointsPorts ports_;
    const char* titleKeyForSection(long section) const;

    std::shared_ptr<LRVHookProduct> product_;
    std::shared_ptr<LRVGRIDSurveyAnswers> answers_;
    Completion completionOrNil_;
    ValidationFailure validationFailureOrNil_;
    std::vector<long> tableViewSections_;
    std::shared_ptr<LRVSurveySectionHeaderView> cachedHeaderView_;
    std::shared_ptr<LRVSurveyAnswerReviewCell> measuringCell_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<LRVTermsOfUseAndPrivacyPolicyLinkView> linkView_;
    std::weak_ptr<LRVActionButton> confirmButton_;
};
