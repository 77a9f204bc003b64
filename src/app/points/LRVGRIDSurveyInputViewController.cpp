/*
 * Runs the survey form as a table whose sections come in pairs: an even identifier takes an input
 * and the next odd one shows its errors. Edits go from a cell into the shared answers object, then
 * through validateInRealTime, which refreshes the error section and the confirm button. Confirming
 * sends the answers for validation; success pushes the review screen, and rejection reloads the
 * table and scrolls to the first invalid answer. Sections are addressed by identifier, because
 * their positions shift when the kana pair is left out. The views must be loaded before the
 * appearance methods run, since those use the table and the keyboard helper unchecked.
 */
#include "app/points/LRVGRIDSurveyInputViewController.h"

#include <algorithm>

#include "app/points/LRVActionButton.h"
#include "app/points/LRVCheckboxInputCell.h"
#include "app/points/LRVDateInputCell.h"
#include "app/points/LRVGRIDSurveyConfirmViewController.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVNameInputCell.h"
#include "app/points/LRVOptionsInputCell.h"
#include "app/points/LRVSurveyScreenLayout.h"
#include "app/points/LRVSurveySectionHeaderView.h"
#include "app/points/LRVSurveyValidationErrorCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/UIBarButtonItem+LRVUtilities.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/KeyboardAvoidance.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

// These identifiers are used twice, to register the cell classes in viewDidLoad and to dequeue
// them later, and the two uses must agree. Each dequeued cell is cast to its class and used
// without a null check, so an identifier must stay tied to that one class.
constexpr const char* kNameCell = "LRVNameInputCell";
constexpr const char* kDateCell = "LRVDateInputCell";
constexpr const char* kOptionsCell = "LRVOptionsInputCell";
constexpr const char* kCheckboxCell = "LRVCheckboxInputCell";
constexpr const char* kErrorCell = "LRVSurveyValidationErrorCell";

// The limit applies to the last and the first name field separately, and the kana fields get the
// larger one.
constexpr long kNameLimit = 40;
constexpr long kKanaLimit = 60;

// The title key of a section identifier, when it has a title.
const char* titleKey(long identifier) {
    // A null result means more than a missing text: the section then gets no header view and no
    // attention mark. That covers the error sections, the two checkbox sections 8 and 10, and the
    // -1 of an unknown section.
    switch (identifier) {
        case 0:
            return "RIDD_SURVEY_NAME";
        case 2:
            return "RIDD_SURVEY_NAMEKANA";
        case 4:
            return "RIDD_SURVEY_BIRTHDATE";
        case 6:
            return "RIDD_SURVEY_GENDER";
        default:
            return nullptr;
    }
}

// Anything other than 8 gets the auto login text, so call this only for the checkbox identifiers 8
// and 10.
const char* checkboxTitleKey(long identifier) {
    return identifier == 8 ? "RIDD_SURVEY_MAILMAGAZINE" : "RIDD_SURVEY_AUTOLOGIN";
}

// Last and first name share one error section, so the same message from both fields is listed
// once. An empty optional adds nothing, and the order of first appearance is kept.
void addMessage(std::vector<std::string>& messages, const std::optional<std::string>& message) {
    if (message && std::find(messages.begin(), messages.end(), *message) == messages.end())
        messages.push_back(*message);
}

}  // namespace

LRVGRIDSurveyInputViewController::LRVGRIDSurveyInputViewController(
    std::shared_ptr<LRVHookProduct> product, Completion completion, bool isNewUser,
    const PointsPorts& ports)
    : ports_(ports),
      isNewUser_(isNewUser),
      product_(std::move(product)),
      completionOrNil_(std::move(completion)) {
    // The one language code feeds both the answers object and the choice of sections below.
    const std::string language = ports_.system->deviceLanguageCode();
    answers_ = LRVGRIDSurveyAnswers::initWithLanguageCode(language);
    // With "ja" there are 12 sections and each position equals its identifier. With another
    // language 2 and 3 are left out, which leaves 10 sections and puts identifier 4 at position 2.
    // Dropping both halves of the pair keeps an error section right behind its input.
    for (long identifier = 0; identifier <= 11; ++identifier) {
        if (language != "ja" && (identifier == 2 || identifier == 3))
            continue;
        tableViewSections_.push_back(identifier);
    }
    setTitle(localizedString("RIDD_SURVEY_TITLE"));
    // Leaving goes through the close button set in viewDidLoad, which reports to the completion.
    navigationItem()->setHidesBackButton(true);
}

LRVGRIDSurveyInputViewController::~LRVGRIDSurveyInputViewController() = default;

std::shared_ptr<LRVGRIDSurveyInputViewController>
LRVGRIDSurveyInputViewController::initForNewUserWithProduct(std::shared_ptr<LRVHookProduct> product,
                                                            Completion completion,
                                                            const PointsPorts& ports) {
    // The form has to be owned by a shared pointer, because self() is later turned into the weak
    // pointers that the callbacks hold.
    return std::make_shared<LRVGRIDSurveyInputViewController>(std::move(product),
                                                              std::move(completion), true, ports);
}

std::shared_ptr<LRVGRIDSurveyInputViewController>
LRVGRIDSurveyInputViewController::initForOldUserWithProduct(std::shared_ptr<LRVHookProduct> product,
                                                            Completion completion,
                                                            const PointsPorts& ports) {
    return std::make_shared<LRVGRIDSurveyInputViewController>(std::move(product),
                                                              std::move(completion), false, ports);
}

void LRVGRIDSurveyInputViewController::loadView() {
    auto root = LRVSurveyScreenLayout::makeRootView(*this, graphics::Color::rgb255(240, 240, 240));

    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    root->addSubview(table);
    tableView_ = table;

    // The header: title, message, and the required-items note in the bottom margin.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 118});
    header->setBackgroundColor(std::nullopt);
    // These frames are also the source of the spacing in layoutHeader. The title ends at 38 and
    // the message starts at 46, a gap of 8; the message ends at 82 in a header of 118, a bottom
    // margin of 36. Changing a frame here changes the spacing there.
    auto title = std::make_shared<ui::Label>(ui::Rect{15, 16, 290, 22});
    title->setFont(graphics::Font::boldSystemFont(17));
    title->setTextColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    title->setNumberOfLines(0);
    auto message = std::make_shared<ui::Label>(ui::Rect{15, 46, 290, 36});
    message->setFont(graphics::Font::systemFont(13));
    message->setTextColor(graphics::Color::rgb255(48, 48, 48));
    message->setNumberOfLines(0);
    auto attention = std::make_shared<ui::Label>(ui::Rect{15, 90, 290, 18});
    attention->setFont(graphics::Font::systemFont(12));
    attention->setTextColor(LirvaneColor::lirvaneColorForBrandPinkColor());
    for (const auto& label : {title, message, attention}) {
        label->setBackgroundColor(std::nullopt);
        header->addSubview(label);
    }
    table->setTableHeaderView(header);
    titleLabel_ = title;
    messageLabel_ = message;
    attentionLabel_ = attention;

    // The confirm button closes the form, below the last answer.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 96});
    footer->setBackgroundColor(std::nullopt);
    auto button = std::make_shared<LRVActionButton>(ui::Rect{25, 20, 270, 50});
    // The button leaves 25 points on both sides of the 320 wide footer, and the two flexible
    // margins keep it centred when the footer is wider.
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                ui::ViewAutoresizingFlexibleRightMargin);
    button->addTarget(this, &LRVGRIDSurveyInputViewController::confirmButtonTouchUpInside,
                      ui::ControlEventTouchUpInside);
    footer->addSubview(button);
    table->setTableFooterView(footer);
    confirmButton_ = button;
}

void LRVGRIDSurveyInputViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setLeftBarButtonItem(LRVUtilities::lightCloseBarButtonItemWithTarget(
        self<LRVGRIDSurveyInputViewController>(),
        &LRVGRIDSurveyInputViewController::closeBarButtonTapped));
    auto table = tableView();
    // The classes are registered before the table gets its data source, so that a cell request
    // finds them.
    table->registerClass<LRVNameInputCell>(kNameCell);
    table->registerClass<LRVDateInputCell>(kDateCell);
    table->registerClass<LRVOptionsInputCell>(kOptionsCell);
    table->registerClass<LRVCheckboxInputCell>(kCheckboxCell);
    table->registerClass<LRVSurveyValidationErrorCell>(kErrorCell);
    // These three views are never shown. The height methods fill them with a row's or header's
    // text and ask them for the height it needs.
    cachedHeaderView_ = std::make_shared<LRVSurveySectionHeaderView>();
    measuringCheckboxCell_ =
        std::make_shared<LRVCheckboxInputCell>(ui::TableViewCellStyle::Default, kCheckboxCell);
    measuringErrorCell_ =
        std::make_shared<LRVSurveyValidationErrorCell>(ui::TableViewCellStyle::Default, kErrorCell);
    auto me = self<LRVGRIDSurveyInputViewController>();
    table->setDataSource(me);
    table->setDelegate(me);
    // Created once per loaded view, then started and stopped with each appearance.
    keyboardAvoidance_ = std::make_unique<ui::KeyboardAvoidance>(table);

    auto title = titleLabel();
    // The missing title is stored as no text at all, which layoutHeader takes as a height of 0.
    // The hidden flag alone would leave its space in the header.
    if (isNewUser_) {
        title->setText(localizedString("RIDD_SURVEY_NEWUSERTITLE"));
        title->setHidden(false);
        messageLabel()->setText(localizedString("RIDD_SURVEY_NEWUSERMESSAGE"));
    } else {
        title->setText(std::nullopt);
        title->setHidden(true);
        messageLabel()->setText(localizedString("RIDD_SURVEY_OLDUSERMESSAGE"));
    }
    attentionLabel()->setText(localizedString("RIDD_FORM_LABEL_ATTENTION_MUST"));
    auto button = confirmButton();
    button->setTitle(localizedString("RIDD_SURVEY_DONEBUTTON"));
    button->setAccessibilityLabel(localizedString("RIDD_SURVEY_DONEBUTTON"));
    // Counted when the view loads, so coming back from the review does not count again. Without a
    // product the seller is given as 0.
    ports_.stampSeller(UsageEvent::ShopSurveyShown, product_ ? product_->sellerSNSIdentifier() : 0);
}

void LRVGRIDSurveyInputViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The content starts below the bars.
    if (auto content = tableView())
        content->setFrame(LRVUtilities::boundsBelowTopBars(*this));
    // Comes after the table has its new frame, and runs on each layout pass, so layoutHeader has
    // to give the same result when repeated.
    layoutHeader();
}

// Fits the header to its texts by measuring the labels and keeping the distances found in their
// current frames. Take a title 22 high and a message that grows to 50: the message stays at 46 and
// ends at 96, the note moves to 104 and the header becomes 132 high. A second pass finds the same
// gap of 8 and margin of 36, so nothing drifts.
void LRVGRIDSurveyInputViewController::layoutHeader() {
    auto table = tableView();
    auto header = table ? table->tableHeaderView() : nullptr;
    auto title = titleLabel();
    auto message = messageLabel();
    if (!header || !title || !message)
        return;
    // Both distances must be read before the first setFrame below, since they describe the
    // previous layout.
    const double gap = message->frame().y() - title->frame().maxY();
    const double bottomMargin = header->frame().height() - message->frame().maxY();
    const ui::Rect titleFrame = title->frame();
    // The height of 1e9 stands for no limit, so a text wraps at the label's width and takes the
    // lines it needs.
    const double titleHeight =
        title->text() ? title->sizeThatFits({titleFrame.width(), 1e9}).height : 0;
    title->setFrame({titleFrame.x(), titleFrame.y(), titleFrame.width(), titleHeight});
    // Without a title the message moves up to the title's own top, 16, and the gap is not used.
    const double messageY = isNewUser_ ? title->frame().maxY() + gap : titleFrame.y();
    const ui::Rect messageFrame = message->frame();
    const double messageHeight = message->sizeThatFits({messageFrame.width(), 1e9}).height;
    message->setFrame({titleFrame.x(), messageY, messageFrame.width(), messageHeight});
    // The note lies inside the bottom margin: 8 points of space, 18 of label and 10 below make up
    // the 36.
    if (auto attention = attentionLabel()) {
        const ui::Rect f = attention->frame();
        attention->setFrame({f.x(), message->frame().maxY() + 8, f.width(), f.height()});
    }
    const ui::Rect headerFrame = header->frame();
    const double height = message->frame().maxY() + bottomMargin;
    // The header is handed to the table again only when its height changed, so the table takes up
    // the new size while a pass with unchanged texts leaves it alone.
    if (height != headerFrame.height()) {
        header->setFrame({headerFrame.x(), headerFrame.y(), headerFrame.width(), height});
        table->setTableHeaderView(header);
    }
}

void LRVGRIDSurveyInputViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    keyboardAvoidance_->start();
    // The form stays on the stack under the review screen, which holds the same answers, so rows
    // and button are brought up to date on each return.
    tableView()->reloadData();
    updateConfirmButton();
}

void LRVGRIDSurveyInputViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Uses the view only if it is loaded, so leaving never creates it. Editing ends first, while
    // the keyboard helper is still running.
    if (auto* root = viewIfLoaded())
        root->endEditing(true);
    keyboardAvoidance_->stop();
}

// Turns a table position into an identifier. The -1 for a position out of range matches no case in
// the switches, so such a section has no title and no errors.
long LRVGRIDSurveyInputViewController::identifierForSection(long section) const {
    if (section < 0 || section >= long(tableViewSections_.size()))
        return -1;
    return tableViewSections_[std::size_t(section)];
}

// The reverse lookup. Without the kana pair, identifier 5 is found at position 3 and identifier 3
// gives no value, so callers must check the result.
std::optional<long> LRVGRIDSurveyInputViewController::sectionForIdentifier(long identifier) const {
    auto it = std::find(tableViewSections_.begin(), tableViewSections_.end(), identifier);
    if (it == tableViewSections_.end())
        return std::nullopt;
    return long(it - tableViewSections_.begin());
}

// The answers object decides alone; the button is enabled only while it reports all answers valid.
void LRVGRIDSurveyInputViewController::updateConfirmButton() {
    if (auto button = confirmButton())
        button->setEnabled(answers_->areAllAnswersValid());
}

// Both halves of a pair give the same messages. The error cell, its measured height and the
// comparison in validateInRealTime all draw on this method, so what is shown, measured and
// compared stays in step.
std::vector<std::string> LRVGRIDSurveyInputViewController::validationErrorsForSection(
    long section) const {
    std::vector<std::string> messages;
    switch (identifierForSection(section)) {
        case 0:
        case 1:
            addMessage(messages, answers_->errorStringForLastName());
            addMessage(messages, answers_->errorStringForFirstName());
            break;
        case 2:
        case 3:
            addMessage(messages, answers_->errorStringForLastNameKana());
            addMessage(messages, answers_->errorStringForFirstNameKana());
            break;
        case 4:
        case 5:
            addMessage(messages, answers_->errorStringForBirthdate());
            break;
        case 6:
        case 7:
            addMessage(messages, answers_->errorStringForGender());
            break;
        case 8:
        case 9:
            addMessage(messages, answers_->errorStringForMailMagazineSubscription());
            break;
        case 10:
        case 11:
            addMessage(messages, answers_->errorStringForAutoLogin());
            break;
        default:
            break;
    }
    return messages;
}

std::optional<std::string> LRVGRIDSurveyInputViewController::sectionTitleForSection(
    long section) const {
    const char* key = titleKey(identifierForSection(section));
    if (!key)
        return std::nullopt;
    return localizedString(key);
}

// A section with a title is also one marked as required, so the two follow the same table of keys.
bool LRVGRIDSurveyInputViewController::isAttentionForSection(long section) const {
    return titleKey(identifierForSection(section)) != nullptr;
}

void LRVGRIDSurveyInputViewController::reloadSection(long section) {
    if (auto table = tableView())
        table->reloadSections({section}, ui::TableViewRowAnimation::Automatic);
}

// Takes the identifier of an error section, not its position, and refreshes just that section.
// Without a value the whole table is reloaded. The answer must already be stored when this is
// called, because messages and button state are read from the answers object.
void LRVGRIDSurveyInputViewController::validateInRealTime(std::optional<long> errorSection) {
    auto table = tableView();
    if (!table)
        return;
    if (errorSection) {
        if (auto section = sectionForIdentifier(*errorSection)) {
            // The cell is null when the error row is not on screen, and then the section is
            // reloaded. A visible row is reloaded only if its messages differ, so typing that
            // changes no error does not animate the table. The input row is left alone and keeps
            // the field being edited.
            auto cell = std::dynamic_pointer_cast<LRVSurveyValidationErrorCell>(
                table->cellForRowAtIndexPath({*section, 0}));
            if (!cell || cell->validationErrors() != validationErrorsForSection(*section))
                reloadSection(*section);
            // Measured after the reload, since new messages can change the height. The section
            // before it is the matching input, so joining both areas brings the field and its
            // error into view together.
            ui::Rect area = table->rectForSection(*section);
            if (*section > 0)
                area = graphics::RectUnion(table->rectForSection(*section - 1), area);
            table->scrollRectToVisible(area, true);
        }
    } else {
        std::vector<long> all;
        for (long s = 0; s < long(tableViewSections_.size()); ++s)
            all.push_back(s);
        table->reloadSections(all, ui::TableViewRowAnimation::Automatic);
    }
    updateConfirmButton();
}

long LRVGRIDSurveyInputViewController::numberOfSectionsInTableView(ui::TableView&) {
    return long(tableViewSections_.size());
}

long LRVGRIDSurveyInputViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                      long section) {
    // Gender has a row for each choice; the other sections have one row.
    return identifierForSection(section) == 6 ? 2 : 1;
}

std::shared_ptr<ui::TableViewCell> LRVGRIDSurveyInputViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long identifier = identifierForSection(indexPath.section);
    // The cells belong to the form's own table, so a strong pointer in their callbacks would keep
    // the form alive through its own views. Each callback locks this one and does nothing once the
    // form is gone.
    std::weak_ptr<LRVGRIDSurveyInputViewController> weak = self<LRVGRIDSurveyInputViewController>();
    auto answers = answers_;
    switch (identifier) {
        case 0:
        case 2: {
            auto cell = std::dynamic_pointer_cast<LRVNameInputCell>(
                tableView.dequeueReusableCellWithIdentifier(kNameCell, indexPath));
            const bool kana = identifier == 2;
            if (kana) {
                cell->setLastNamePlaceholder(localizedString("RIDD_SURVEY_LASTNAMEKANA"),
                                             localizedString("RIDD_SURVEY_FIRSTNAMEKANA"));
                cell->setLastName(answers->lastNameKana());
                cell->setFirstName(answers->firstNameKana());
                cell->setIsLastNameValid(answers->isLastNameKanaValid());
                cell->setIsFirstNameValid(answers->isFirstNameKanaValid());
            } else {
                cell->setLastNamePlaceholder(localizedString("RIDD_SURVEY_LASTNAME"),
                                             localizedString("RIDD_SURVEY_FIRSTNAME"));
                cell->setLastName(answers->lastName());
                cell->setFirstName(answers->firstName());
                cell->setIsLastNameValid(answers->isLastNameValid());
                cell->setIsFirstNameValid(answers->isFirstNameValid());
            }
            cell->setMaximumCharactersAllowed(kana ? kKanaLimit : kNameLimit);
            // The errors of a name pair sit one identifier further on: 0 reports to 1 and 2
            // reports to 3.
            const long errorSection = identifier + 1;
            // The text is stored first, because the validity asked for next is that of the stored
            // answer. The cell arrives as an argument, so the callback need not capture it and
            // form a cycle.
            cell->setLastNameChanged(
                [weak, kana, errorSection](LRVNameInputCell& cell, const std::string& text) {
                    auto form = weak.lock();
                    if (!form)
                        return;
                    if (kana) {
                        form->answers_->setLastNameKana(text);
                        cell.setIsLastNameValid(form->answers_->isLastNameKanaValid());
                    } else {
                        form->answers_->setLastName(text);
                        cell.setIsLastNameValid(form->answers_->isLastNameValid());
                    }
                    form->validateInRealTime(errorSection);
                });
            // Works like the last name callback and reports to the same error section, so either
            // field refreshes the messages of both.
            cell->setFirstNameChanged(
                [weak, kana, errorSection](LRVNameInputCell& cell, const std::string& text) {
                    auto form = weak.lock();
                    if (!form)
                        return;
                    if (kana) {
                        form->answers_->setFirstNameKana(text);
                        cell.setIsFirstNameValid(form->answers_->isFirstNameKanaValid());
                    } else {
                        form->answers_->setFirstName(text);
                        cell.setIsFirstNameValid(form->answers_->isFirstNameValid());
                    }
                    form->validateInRealTime(errorSection);
                });
            return cell;
        }
        case 4: {
            auto cell = std::dynamic_pointer_cast<LRVDateInputCell>(
                tableView.dequeueReusableCellWithIdentifier(kDateCell, indexPath));
            // One call sets both ends of the allowed range, the earliest and the latest birthdate.
            cell->setMinDate(answers->minBirthdate(), answers->maxBirthdate());
            if (answers->birthdate())
                cell->setDate(*answers->birthdate());
            cell->setAccessibilityLabel(localizedString("RIDD_SURVEY_BIRTHDATE"));
            cell->setDateChanged([weak](double date) {
                auto form = weak.lock();
                if (!form)
                    return;
                form->answers_->setBirthdate(date);
                form->validateInRealTime(5);
            });
            return cell;
        }
        case 6: {
            auto cell = std::dynamic_pointer_cast<LRVOptionsInputCell>(
                tableView.dequeueReusableCellWithIdentifier(kOptionsCell, indexPath));
            cell->setOptionTitle(
                localizedString(indexPath.row == 0 ? "RIDD_SURVEY_MALE" : "RIDD_SURVEY_FEMALE"));
            // The row number itself is the stored answer, 0 for the first row and 1 for the
            // second. With any other value neither row is checked.
            cell->setIsChecked(answers->gender() == indexPath.row);
            return cell;
        }
        case 8:
        case 10: {
            auto cell = std::dynamic_pointer_cast<LRVCheckboxInputCell>(
                tableView.dequeueReusableCellWithIdentifier(kCheckboxCell, indexPath));
            cell->setOptionTitle(localizedString(checkboxTitleKey(identifier)));
            // An unanswered mail magazine question is shown unchecked, the same as a stored 0.
            // Auto login is checked only for a stored 1.
            cell->setIsChecked(identifier == 8
                                   ? answers->mailMagazineSubscription().value_or(0) != 0
                                   : answers->autoLogin() == 1);
            return cell;
        }
        // Reached by the odd identifiers, whose row shows the messages of the input before it. The
        // list can be empty.
        default: {
            auto cell = std::dynamic_pointer_cast<LRVSurveyValidationErrorCell>(
                tableView.dequeueReusableCellWithIdentifier(kErrorCell, indexPath));
            cell->setValidationErrors(validationErrorsForSection(indexPath.section));
            return cell;
        }
    }
}

double LRVGRIDSurveyInputViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long identifier = identifierForSection(indexPath.section);
    switch (identifier) {
        case 0:
        case 2:
            return LRVNameInputCell::heightForTableView();
        case 4:
        case 6:
            return tableView.rowHeight();
        case 8:
        case 10:
            // The measuring cell must get the same text as the cell in
            // tableViewCellForRowAtIndexPath, or the row height would not fit it.
            measuringCheckboxCell_->setOptionTitle(localizedString(checkboxTitleKey(identifier)));
            return measuringCheckboxCell_->heightForTableView(tableView);
        default:
            measuringErrorCell_->setValidationErrors(validationErrorsForSection(indexPath.section));
            return measuringErrorCell_->heightForTableView(tableView);
    }
}

double LRVGRIDSurveyInputViewController::tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                                           long section) {
    const long identifier = identifierForSection(section);
    if (titleKey(identifier)) {
        // The text and the mark are set before measuring, and they match what
        // tableViewViewForHeaderInSection puts in the visible header.
        cachedHeaderView_->setTitle(sectionTitleForSection(section),
                                    isAttentionForSection(section));
        return cachedHeaderView_->heightForTableView(tableView);
    }
    // The checkboxes carry their text in the row, so their header shrinks to 1 point.
    if (identifier == 8 || identifier == 10)
        return 1;
    return -1;  // the table's own
}

double LRVGRIDSurveyInputViewController::tableViewHeightForFooterInSection(ui::TableView&,
                                                                           long section) {
    const long identifier = identifierForSection(section);
    // The wider space of 10 follows the error sections 1, 3, 5 and 7 and so separates the titled
    // questions. An input keeps 1 point to its own errors, and the checkbox pairs stay close
    // together.
    if (identifier % 2 == 0 || identifier == 9 || identifier == 11)
        return 1;
    return 10;
}

std::shared_ptr<ui::View> LRVGRIDSurveyInputViewController::tableViewViewForHeaderInSection(
    ui::TableView&, long section) {
    if (!titleKey(identifierForSection(section)))
        return nullptr;
    // Built anew for each request, as several headers can be visible at once; the cached one
    // serves only for measuring.
    auto header = std::make_shared<LRVSurveySectionHeaderView>("LRVSurveySectionHeaderView");
    header->setTitle(sectionTitleForSection(section), isAttentionForSection(section));
    return header;
}

void LRVGRIDSurveyInputViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const long identifier = identifierForSection(indexPath.section);
    switch (identifier) {
        case 4: {
            auto cell = tableView.cellForRowAtIndexPath(indexPath);
            if (!cell)
                return;
            // A tap on the date row works as a switch. The first tap gives it the focus and checks
            // nothing yet; a tap while it has the focus, or one where it refuses it, gives the
            // focus up and then validates the birthdate.
            if (cell->isFirstResponder() || !cell->becomeFirstResponder()) {
                cell->resignFirstResponder();
                validateInRealTime(5);
            }
            return;
        }
        case 6:
            // The section is reloaded after storing, since both rows take their check mark from
            // the answer and the old mark has to go.
            answers_->setGender(indexPath.row);
            reloadSection(indexPath.section);
            validateInRealTime(7);
            return;
        case 8:
        case 10: {
            auto cell = std::dynamic_pointer_cast<LRVCheckboxInputCell>(
                tableView.cellForRowAtIndexPath(indexPath));
            if (!cell)
                return;
            // The new value is the opposite of what the cell shows, 0 when checked and 1 when not.
            // An unanswered question looks unchecked, so its first tap stores 1. The cell is read
            // before the reload below can replace it.
            const std::int64_t value = cell->isChecked() ? 0 : 1;
            if (identifier == 8)
                answers_->setMailMagazineSubscription(value);
            else
                answers_->setAutoLogin(value);
            reloadSection(indexPath.section);
            validateInRealTime(identifier + 1);
            return;
        }
        default:
            return;
    }
}

void LRVGRIDSurveyInputViewController::closeBarButtonTapped(ui::BarButtonItem&) {
    // A null product tells the caller that the survey was closed without a result. Closing the
    // screen is left to the completion.
    if (completionOrNil_)
        completionOrNil_(nullptr);
}

void LRVGRIDSurveyInputViewController::confirmButtonTouchUpInside(
    const std::shared_ptr<ui::Button>&) {
    // Shown before the request starts; each of the three callbacks below has to take it down or
    // replace it.
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
    std::weak_ptr<LRVGRIDSurveyInputViewController> weak = self<LRVGRIDSurveyInputViewController>();
    const std::int64_t seller = product_ ? product_->sellerSNSIdentifier() : 0;
    LRVAccountManager::validateSNSGRIDSurveyWithAnswers(
        answers_, seller,
        [weak] {
            // Dismissed before the weak pointer is tested, so the overlay goes away even when the
            // form no longer exists.
            ui::ProgressOverlay::dismiss();
            auto form = weak.lock();
            if (!form)
                return;
            // The review gets the form's own answers object and completion, so a finished survey
            // reports straight to the form's caller. Its failure callback returns to this same
            // form, with the answers still filled in.
            auto review = std::make_shared<LRVGRIDSurveyConfirmViewController>(
                form->product_, form->answers_, form->completionOrNil_,
                [weak] {
                    auto form = weak.lock();
                    if (!form)
                        return;
                    if (auto navigation = form->navigationController())
                        navigation->popToViewController(form, true);
                },
                form->ports_);
            if (auto navigation = form->navigationController())
                navigation->pushViewController(review, true);
        },
        [weak] {
            ui::ProgressOverlay::dismiss();
            auto form = weak.lock();
            if (!form)
                return;
            // Any answer may have been turned down, so all sections are reloaded before the
            // scroll.
            form->validateInRealTime(std::nullopt);
            const auto& answers = *form->answers_;
            // Listed from top to bottom, each under the identifier of its error section, so the
            // first invalid entry is also the highest on the screen. If birthdate and gender both
            // fail, the table goes to identifier 5. Kana names count as valid when they are not
            // required.
            const std::pair<long, bool> pairs[] = {
                {1, answers.isLastNameValid() && answers.isFirstNameValid()},
                {3, !answers.isNameKanaRequired() ||
                        (answers.isLastNameKanaValid() && answers.isFirstNameKanaValid())},
                {5, answers.isBirthdateValid()},
                {7, answers.isGenderValid()},
                {9, answers.isMailMagazineSubscriptionValid()},
                {11, answers.isAutoLoginValid()},
            };
            for (const auto& [identifier, valid] : pairs) {
                if (valid)
                    continue;
                auto section = form->sectionForIdentifier(identifier);
                if (section)
                    form->tableView()->scrollToRowAtIndexPath(
                        {*section, 0}, ui::TableViewScrollPosition::Middle, true);
                // Stops at the first invalid answer, as a later one would scroll the table past
                // it.
                break;
            }
        },
        [](const foundation::Error& error) {
            // A failed request leaves form and answers as they were, so the user can confirm
            // again.
            ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
        });
    // Counts the tap itself, whatever the validation brings.
    ports_.stampSeller(UsageEvent::ShopSurveyTapped, seller);
}
