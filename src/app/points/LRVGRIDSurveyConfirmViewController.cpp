/*
 * Shows the survey answers for a last look and, on confirmation, sends them and applies for the
 * product. The constructor fixes the list of section identifiers, and the table methods translate
 * a section index through it before choosing a title or text. Confirming runs two requests in a
 * row: the answers are sent first, and only their success starts the subscription, whose success
 * pushes the completion screen. Rejected answers go back through the validation callback, while
 * other failures are shown in the progress overlay. The callbacks hold the screen weakly and so
 * must cope with its being gone.
 */
#include "app/points/LRVGRIDSurveyConfirmViewController.h"

#include <algorithm>

#include "app/points/LRVActionButton.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVProductSubscriptionCompleteViewController.h"
#include "app/points/LRVShopManager.h"
#include "app/points/LRVSurveyAnswerReviewCell.h"
#include "app/points/LRVSurveyLegalPages.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/points/LRVSurveySectionHeaderView.h"
#include "app/points/LRVTermsOfUseAndPrivacyPolicyLinkView.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

constexpr const char* kReviewCell = "LRVSurveyAnswerReviewCell";

// "label：value" lines (full-width colons).
std::string namePair(const char* lastKey, const std::optional<std::string>& last,
                     const char* firstKey, const std::optional<std::string>& first) {
    // A missing name leaves nothing after its colon, but both lines are still there, so the row
    // keeps its two-line form.
    return localizedString(lastKey) + "\uFF1A" + last.value_or("") + "\n" +
           localizedString(firstKey) + "\uFF1A" + first.value_or("");
}

}  // namespace

LRVGRIDSurveyConfirmViewController::LRVGRIDSurveyConfirmViewController(
    std::shared_ptr<LRVHookProduct> product, std::shared_ptr<LRVGRIDSurveyAnswers> surveyAnswers,
    Completion completion, ValidationFailure validationFailure, const PointsPorts& ports)
    : ports_(ports),
      product_(std::move(product)),
      answers_(std::move(surveyAnswers)),
      completionOrNil_(std::move(completion)),
      validationFailureOrNil_(std::move(validationFailure)) {
    // Identifier 2, the kana names, is left out for other languages. The list is then 0, 1, 3, 4,
    // 5, 6, so section 2 means identifier 3, the birthdate; in Japanese index and identifier
    // agree. A switch must therefore be on the identifier, not on the section.
    const bool japanese = ports_.system->deviceLanguageCode() == "ja";
    for (long identifier = 0; identifier <= 6; ++identifier) {
        if (identifier == 2 && !japanese)
            continue;
        tableViewSections_.push_back(identifier);
    }
    setTitle(localizedString("RIDD_SURVEY_TITLE"));
    // The system's button gives way to the one viewDidLoad puts on the left.
    navigationItem()->setHidesBackButton(true);
}

LRVGRIDSurveyConfirmViewController::~LRVGRIDSurveyConfirmViewController() = default;

void LRVGRIDSurveyConfirmViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::rgb255(240, 240, 240));
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    // The rows are for reading only; changes are made by going back.
    table->setAllowsSelection(false);
    root->addSubview(table);
    tableView_ = table;

    // Below the answers: the link sentence and the button.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 150});
    footer->setBackgroundColor(std::nullopt);
    auto links = std::make_shared<LRVTermsOfUseAndPrivacyPolicyLinkView>(ui::Rect{15, 16, 290, 40});
    links->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // Called by hand because the view is made in code and not loaded from a nib, which would
    // otherwise make this call.
    links->awakeFromNib();
    auto button = std::make_shared<LRVActionButton>(ui::Rect{25, 66, 270, 50});
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                ui::ViewAutoresizingFlexibleRightMargin);
    button->addTarget(this, &LRVGRIDSurveyConfirmViewController::confirmButtonTouchUpInside,
                      ui::ControlEventTouchUpInside);
    footer->addSubview(links);
    footer->addSubview(button);
    table->setTableFooterView(footer);
    // The members are weak, so they are set from locals that the view tree already shares.
    linkView_ = links;
    confirmButton_ = button;
}

void LRVGRIDSurveyConfirmViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto me = self<LRVGRIDSurveyConfirmViewController>();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightBackBarButtonItemWithTarget(
        me, &LRVGRIDSurveyConfirmViewController::backBarButtonTapped));
    auto table = tableView();
    table->registerClass<LRVSurveyAnswerReviewCell>(kReviewCell);
    // The cached header and the measuring cell are never put on screen; they only work out
    // heights. They are made before the table gets its delegate, because the height methods use
    // them without a null check.
    cachedHeaderView_ = std::make_shared<LRVSurveySectionHeaderView>();
    measuringCell_ =
        std::make_shared<LRVSurveyAnswerReviewCell>(ui::TableViewCellStyle::Default, kReviewCell);
    table->setDataSource(me);
    table->setDelegate(me);
    LRVSurveyLegalPages::connect(*termsOfUseAndPrivacyPolicyLinkView(), me);
    auto button = confirmButton();
    const std::string title = localizedString("RIDD_SURVEYCONFIRM_DONEBUTTON");
    button->setTitle(title);
    button->setAccessibilityLabel(title);
    // Lets a long title wrap, which is why viewDidLayoutSubviews has to fit the button's height.
    button->setIsMultiline(true);
    // Seller 0 stands for a screen without a product, here and in confirmButtonTouchUpInside.
    ports_.stampSeller(UsageEvent::ShopSurveyConfirmShown,
                       product_ ? product_->sellerSNSIdentifier() : 0);
}

void LRVGRIDSurveyConfirmViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The content starts below the bars.
    if (auto content = tableView())
        content->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    auto button = confirmButton();
    auto table = tableView();
    if (!button || !table)
        return;
    const ui::Rect f = button->frame();
    const double height = button->heightForText();
    // Stops here once the button fits, so the footer is not set again on each layout pass.
    if (height == f.height())
        return;
    button->setFrame({f.x(), f.y(), f.width(), height});
    if (auto footer = table->tableFooterView()) {
        const ui::Rect ff = footer->frame();
        // The footer ends 30 below the button: a button at 66 that grows to 70 ends at 136, giving
        // a footer of 166.
        footer->setFrame({ff.x(), ff.y(), ff.width(), button->frame().maxY() + 30});
        // Set again because a table takes the footer's height when it is assigned, not when its
        // frame changes later.
        table->setTableFooterView(footer);
    }
}

// Returns nullptr for the introduction, mail magazine and automatic login sections as well as for
// an index out of range. Both header methods ask here, so a section's height and view agree on
// whether it has a title.
const char* LRVGRIDSurveyConfirmViewController::titleKeyForSection(long section) const {
    if (section < 0 || section >= long(tableViewSections_.size()))
        return nullptr;
    switch (tableViewSections_[std::size_t(section)]) {
        case 1:
            return "RIDD_SURVEY_NAME";
        case 2:
            return "RIDD_SURVEY_NAMEKANA";
        case 3:
            return "RIDD_SURVEY_BIRTHDATE";
        case 4:
            return "RIDD_SURVEY_GENDER";
        default:
            return nullptr;
    }
}

// Fills both the cells on screen and the measuring cell, so a row is measured with exactly the
// text it will show. An index out of range leaves the cell as it was, which for a reused cell
// means its former text.
void LRVGRIDSurveyConfirmViewController::configureCell(LRVSurveyAnswerReviewCell& cell,
                                                       long forSection) {
    if (forSection < 0 || forSection >= long(tableViewSections_.size()))
        return;
    // Dereferenced without a check, so the constructor must be given answers.
    const LRVGRIDSurveyAnswers& a = *answers_;
    switch (tableViewSections_[std::size_t(forSection)]) {
        case 0:
            cell.setText(localizedString("RIDD_SURVEYCONFIRM_MESSAGE"), false);
            break;
        case 1:
            cell.setText(namePair("RIDD_SURVEY_LASTNAME", a.lastName(), "RIDD_SURVEY_FIRSTNAME",
                                  a.firstName()),
                         false);
            break;
        case 2:
            cell.setText(namePair("RIDD_SURVEY_LASTNAMEKANA", a.lastNameKana(),
                                  "RIDD_SURVEY_FIRSTNAMEKANA", a.firstNameKana()),
                         false);
            break;
        case 3: {
            foundation::DateFormatter formatter;
            formatter.setCalendar(foundation::Calendar::gregorian());
            formatter.setDateStyle(foundation::DateFormatter::Style::Long);
            formatter.setTimeStyle(foundation::DateFormatter::Style::None);
            // An unset birthdate gives an empty optional, not a formatted default.
            cell.setText(a.birthdate()
                             ? std::optional<std::string>(formatter.stringFromDate(*a.birthdate()))
                             : std::nullopt,
                         false);
            break;
        }
        case 4:
            // The comparison is with an optional, so an unset gender equals neither 0 nor 1 and
            // shows no text, like other numbers.
            cell.setText(a.gender() == 0   ? std::optional(localizedString("RIDD_SURVEY_MALE"))
                         : a.gender() == 1 ? std::optional(localizedString("RIDD_SURVEY_FEMALE"))
                                           : std::nullopt,
                         false);
            break;
        case 5: {
            // Unset counts as off and every number but 0 as on.
            const bool on = a.mailMagazineSubscription().value_or(0) != 0;
            cell.setText(localizedString(on ? "RIDD_SURVEYCONFIRM_MAILMAGAZINE_ON"
                                            : "RIDD_SURVEYCONFIRM_MAILMAGAZINE_OFF"),
                         on);
            break;
        }
        case 6: {
            // Only 1 counts as on, so a 2 would be off here but on for the mail magazine above.
            // Unset is off as well.
            const bool on = a.autoLogin() == 1;
            cell.setText(localizedString(on ? "RIDD_SURVEYCONFIRM_AUTOLOGIN_ON"
                                            : "RIDD_SURVEYCONFIRM_AUTOLOGIN_OFF"),
                         on);
            break;
        }
        default:
            break;
    }
}

long LRVGRIDSurveyConfirmViewController::numberOfSectionsInTableView(ui::TableView&) {
    return long(tableViewSections_.size());
}

std::shared_ptr<ui::TableViewCell>
LRVGRIDSurveyConfirmViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // The cast relies on viewDidLoad having registered this class under the identifier; the result
    // is used unchecked.
    auto cell = std::dynamic_pointer_cast<LRVSurveyAnswerReviewCell>(
        tableView.dequeueReusableCellWithIdentifier(kReviewCell, indexPath));
    configureCell(*cell, indexPath.section);
    return cell;
}

double LRVGRIDSurveyConfirmViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Overwrites the one measuring cell for each row asked about, so nothing may be kept in it
    // between calls.
    configureCell(*measuringCell_, indexPath.section);
    return measuringCell_->heightForTableView(tableView);
}

double LRVGRIDSurveyConfirmViewController::tableViewHeightForHeaderInSection(
    ui::TableView& tableView, long section) {
    const char* key = titleKeyForSection(section);
    // Goes with the null view that tableViewViewForHeaderInSection returns for the same sections.
    if (!key)
        return -1;
    cachedHeaderView_->setTitle(localizedString(key));
    return cachedHeaderView_->heightForTableView(tableView);
}

std::shared_ptr<ui::View> LRVGRIDSurveyConfirmViewController::tableViewViewForHeaderInSection(
    ui::TableView&, long section) {
    const char* key = titleKeyForSection(section);
    if (!key)
        return nullptr;
    // A new view each time, since several headers can be on screen at once and the cached one
    // serves only for measuring.
    auto header = std::make_shared<LRVSurveySectionHeaderView>("LRVSurveySectionHeaderView");
    header->contentView()->setBackgroundColor(graphics::Color::rgb255(225, 225, 225));
    header->setTitle(localizedString(key));
    return header;
}

void LRVGRIDSurveyConfirmViewController::backBarButtonTapped(ui::BarButtonItem&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void LRVGRIDSurveyConfirmViewController::confirmButtonTouchUpInside(
    const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    // The requests may finish after the user has left, so the callbacks must not keep the screen
    // alive. Product, seller and ports are copied into them and stay usable without it.
    std::weak_ptr<LRVGRIDSurveyConfirmViewController> weak =
        self<LRVGRIDSurveyConfirmViewController>();
    const std::int64_t seller = product_ ? product_->sellerSNSIdentifier() : 0;
    auto product = product_;
    // Shared by both requests. It captures nothing, so it works whether or not the screen still
    // exists.
    auto showError = [](const foundation::Error& error) {
        ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
    };
    LRVAccountManager::answerSNSGRIDSurveyWithAnswers(
        answers_, seller,
        [weak, product, seller, showError, ports = ports_] {
            // The answers are stored; the overlay stays up for the application.
            ports.products->subscribe(
                product,
                [weak, product] {
                    // Comes before the check on the screen, so that the overlay goes away even
                    // when the screen is already gone.
                    ui::ProgressOverlay::dismiss();
                    auto review = weak.lock();
                    if (!review)
                        return;
                    // The completion is handed on to the next screen and not called here.
                    auto complete = std::make_shared<LRVProductSubscriptionCompleteViewController>(
                        product, review->completionOrNil_, review->ports_);
                    if (auto navigation = review->navigationController())
                        navigation->pushViewController(complete, true);
                },
                showError);
            // Recorded once the answers are accepted and the subscription has been started,
            // without waiting for its outcome.
            ports.stampSeller(UsageEvent::ShopRegisterCompleted, seller);
        },
        [weak] {
            // The overlay is taken down first, so that the callback, if there is one, can bring
            // the user back to the form with nothing in the way.
            ui::ProgressOverlay::dismiss();
            auto review = weak.lock();
            if (review && review->validationFailureOrNil_)
                review->validationFailureOrNil_();
        },
        showError);
    // Counts the tap itself, whatever becomes of the requests.
    ports_.stampSeller(UsageEvent::ShopSurveyConfirmTapped, seller);
}
