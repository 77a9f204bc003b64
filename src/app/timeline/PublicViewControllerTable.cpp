// The popular screen's table: rows of the three inner tabs and what a tap on them does.

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/timeline/LRVHashtagViewCell.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/NoDataCell.h"
#include "app/timeline/OfficialViewCell.h"
#include "app/timeline/PublicViewController.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// Turns the flow's current state into table rows and hands taps back to the flow. The selected tab
// drives every step: section count, row counts, heights and the choice of cell builder all branch
// on it, and they have to agree on which rows are bars, placeholders or content. Nothing is cached
// here, so a change in the flow's lists or tab shows only after the table is reloaded. Cells are
// reused, so the builders set their content and replace their tap handlers each time.
constexpr const char* kSectionBar = "LRVCelebritiesSectionBar";
constexpr const char* kLoadingRow = "noData";
constexpr const char* kOfficialRow = "OfficialCell2";
constexpr const char* kHashtagRow = "Hashtag";
constexpr double kSectionBarHeight = 22;
constexpr double kOfficialRowHeight = 92;
constexpr double kPhotoRowHeight = 106;
constexpr double kHashtagRowHeight = 36;

// Rounds up to full rows of three: 6 posts give 2 rows, 7 give 3, and none give 0.
long photoRows(std::size_t posts) {
    return static_cast<long>((posts + 2) / 3);
}

}  // namespace

void PublicViewController::registerCellPrototypes(ui::TableView& table) {
    // The cell sources and the member are copied into the closure, so making a cell later does not
    // reach back into the screen.
    table.registerPrototype(kOfficialRow, [sources = ports_.officialCells, member = ports_.member] {
        return std::make_shared<OfficialViewCell>(ui::TableViewCellStyle::Default, kOfficialRow,
                                                  sources, member);
    });
    table.registerPrototype(kLoadingRow, [] {
        return std::make_shared<NoDataCell>(ui::TableViewCellStyle::Default, kLoadingRow);
    });
    table.registerPrototype(kHashtagRow, [] {
        return std::make_shared<LRVHashtagViewCell>(ui::TableViewCellStyle::Default, kHashtagRow);
    });
    NewsViewCell::registerNib();
}

// Official: a bar and the shop users, then a bar and the ranking users. Latest: the history, then
// the suggestions.
long PublicViewController::numberOfSectionsInTableView(ui::TableView&) {
    switch (flow_->selectedIndex()) {
        case kOfficialTab:
            return 4;
        case kLatestTab:
            return 2;
        default:
            return 1;
    }
}

// With 3 shop users and no ranking users, the official tab's sections have 1, 3, 0 and 0 rows.
long PublicViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (flow_->selectedIndex() == kOfficialTab) {
        switch (section) {
            case 0:
                return flow_->shopUsers().empty() ? 0 : 1;
            // With no celebrities at all, one row remains to carry the loading indicator or the
            // empty message.
            case 1:
                return flow_->numberOfAllCelebrities() == 0
                           ? 1
                           : static_cast<long>(flow_->shopUsers().size());
            case 2:
                return flow_->rankingUsers().empty() ? 0 : 1;
            default:
                return static_cast<long>(flow_->rankingUsers().size());
        }
    }
    // An empty popular tab also keeps one row, for the same placeholder.
    if (flow_->selectedIndex() == kPopularTab)
        return std::max(1L, photoRows(flow_->popularPosts().size()));
    if (section == 0)
        return static_cast<long>(flow_->hashtagCount());
    return static_cast<long>(flow_->suggestedHashtags().size());
}

double PublicViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    if (flow_->selectedIndex() == kOfficialTab) {
        // Sections 0 and 2 are the bars; this test has to match the sections that get a bar as
        // their cell.
        if (indexPath.section == 0 || indexPath.section == 2)
            return kSectionBarHeight;
        // The placeholder fills the whole table. The condition is the one that picks the loading
        // row, so the two must change together.
        if (flow_->numberOfAllCelebrities() == 0)
            return tableView.frame().height();
        return kOfficialRowHeight;
    }
    if (flow_->selectedIndex() == kPopularTab)
        return flow_->popularPosts().empty() ? tableView.frame().height() : kPhotoRowHeight;
    return kHashtagRowHeight;
}

double PublicViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    if (flow_->selectedIndex() == kPopularTab)
        return 2;
    // Only the suggestions get a heading with height; the history section falls through to 0.
    if (flow_->selectedIndex() == kLatestTab && section == 1)
        return kSectionBarHeight;
    return 0;
}

std::shared_ptr<ui::View> PublicViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, long section) {
    if (flow_->selectedIndex() == kLatestTab)
        return sectionBar(tableView, section == 0 ? "History" : "Popular");
    if (flow_->selectedIndex() == kPopularTab)
        return std::make_shared<ui::View>(ui::Rect(0, 0, tableView.frame().width(), 2));
    return nullptr;
}

// Serves both as a header view on the latest tab and as an ordinary row on the official tab. Its
// identifier has no registered prototype, so the cell is made and styled here when none can be
// reused.
std::shared_ptr<ui::TableViewCell> PublicViewController::sectionBar(
    ui::TableView& tableView, const std::optional<std::string>& text) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kSectionBar);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kSectionBar);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto background = std::make_shared<ui::ImageView>(cell->bounds());
        background->setImage(graphics::Image::named("bg_accordion"));
        cell->setBackgroundView(background);
        auto label = cell->textLabel();
        ui::Rect frame = label->frame();
        // Only the left edge changes, to 8; the rest of the label's frame is kept.
        label->setFrame({8, frame.y(), frame.width(), frame.height()});
        label->setFont(graphics::Font::boldSystemFont(17));
        label->setTextColor(graphics::Color::darkGray());
        label->setBackgroundColor(graphics::Color::clear());
    }
    // Set outside the block above because a reused bar still carries its former text; no value is
    // passed on too, for the bar without a title.
    cell->textLabel()->setText(text);
    return cell;
}

// Shared by the popular and official tabs: any tab other than the popular one is treated as
// official.
std::shared_ptr<ui::TableViewCell> PublicViewController::loadingRow(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadingRow, indexPath);
    const bool popular = flow_->selectedIndex() == kPopularTab;
    const long tab = popular ? kPopularTab : kOfficialTab;
    // Until the tab's load is answered the indicator shows and the text is hidden; afterwards it
    // is the other way round.
    const bool waiting = !flow_->answered(tab);
    cell->textLabel()->setHidden(waiting);
    // A tab whose load failed is not known to be empty: it says why it shows nothing.
    cell->textLabel()->setText(flow_->failure(tab).value_or(
        foundation::localizedString(popular ? "NO_PHOTO_TEXT" : "SNS_OFFICIAL_NO_USERS_TEXT")));
    if (auto noData = std::dynamic_pointer_cast<NoDataCell>(cell)) {
        auto indicator = noData->loadingIndicator();
        // Both states are set in full, since a reused cell may come from the opposite one.
        indicator->setHidden(!waiting);
        if (waiting)
            indicator->startAnimating();
        else
            indicator->stopAnimating();
    }
    return cell;
}

// Row r shows the posts from index 3r on. With 8 posts, row 2 starts at 6 and stops at 8, so it
// holds posts 6 and 7.
std::shared_ptr<ui::TableViewCell> PublicViewController::photoRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    auto cell = LRVUtilities::dequeueReusableCellWithClass<NewsViewCell>(tableView);
    const std::size_t first = static_cast<std::size_t>(indexPath.row) * 3;
    Posts row;
    for (std::size_t i = first; i < std::min(first + 3, flow_->popularPosts().size()); ++i)
        row.push_back(flow_->popularPosts()[i]);
    cell->setPosts(row, indexPath, indexPath.row);
    // The handlers stay with the cell's buttons, so they hold the flow weakly and a late tap does
    // nothing once the flow is gone.
    std::weak_ptr<PublicFlow> weak = flow_;
    auto buttons = cell->photoImageButtons();
    // Bounded by both sizes, as the last row can have fewer posts than the cell has buttons.
    for (std::size_t k = 0; k < buttons.size() && k < row.size(); ++k) {
        // A reused button still has the handler of its former post; without this, one tap would
        // report both.
        buttons[k]->removeEventHandlersForControlEvents(ui::ControlEventTouchUpInside);
        buttons[k]->addEventHandler(
            [weak, post = row[k], position = first + k](ui::Control&) {
                if (auto flow = weak.lock())
                    flow->photoTapped(post, position);
            },
            ui::ControlEventTouchUpInside);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::officialRow(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OfficialViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kOfficialRow, indexPath));
    // If the cell is of another type, a plain dequeued one is returned, because the table needs a
    // cell for the row.
    if (!cell)
        return tableView.dequeueReusableCellWithIdentifier(kOfficialRow, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto user = flow_->userForCelebrity(indexPath.section, indexPath.row);
    std::weak_ptr<PublicFlow> weak = flow_;
    auto follow = cell->followButton();
    // Undoes the block that the follow handler below puts on the button, and so makes a reload the
    // point where following is possible again.
    follow->setUserInteractionEnabled(true);
    // Clears the old handler before adding the new one, so a reused cell acts for its present user
    // only; a missing button is skipped.
    auto replace = [](const std::shared_ptr<ui::Button>& button, ui::Control::Handler handler) {
        if (!button)
            return;
        button->removeEventHandlersForControlEvents(ui::ControlEventTouchUpInside);
        button->addEventHandler(std::move(handler), ui::ControlEventTouchUpInside);
    };
    auto openProfile = [weak, user](ui::Control&) {
        if (auto flow = weak.lock())
            flow->profileTapped(user, true);
    };
    replace(cell->userIconImageButton(), openProfile);
    replace(cell->userNameButton(), openProfile);
    const long section = indexPath.section;
    // The section travels with the user so that the flow knows which list the tap came from.
    replace(follow, [weak, user, section](ui::Control& sender) {
        auto flow = weak.lock();
        if (!flow || !user)
            return;
        // Until the next reload: a second tap does not undo the first.
        sender.setUserInteractionEnabled(false);
        flow->followTapped(user, section);
    });
    // The flag tells the two counts apart: true for followers, false for the followed users below.
    replace(cell->followerCountButton(), [weak, user](ui::Control&) {
        if (auto flow = weak.lock())
            flow->countTapped(user, true);
    });
    replace(cell->followCountButton(), [weak, user](ui::Control&) {
        if (auto flow = weak.lock())
            flow->countTapped(user, false);
    });
    cell->setOfficial(user, indexPath);
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::hashtagRow(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kHashtagRow, indexPath);
    std::optional<std::string> text;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 0) {
        text = flow_->hashtagAt(row);
    } else {
        // The row is checked against the list as it is now; past its end the text stays unset,
        // which also clears what a reused cell showed.
        const auto suggestions = flow_->suggestedHashtags();
        if (row < suggestions.size())
            text = suggestions[row];
    }
    if (auto hashtag = std::dynamic_pointer_cast<LRVHashtagViewCell>(cell)) {
        hashtag->hashtagLabel()->setText(text);
        // VoiceOver reads the same hashtag that the label shows.
        hashtag->setAccessibilityLabel(text);
    }
    return cell;
}

// The two simpler tabs are settled first, so the switch below deals with the official tab's four
// sections alone.
std::shared_ptr<ui::TableViewCell> PublicViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (flow_->selectedIndex() == kLatestTab)
        return hashtagRow(tableView, indexPath);
    if (flow_->selectedIndex() == kPopularTab)
        return flow_->popularPosts().empty() ? loadingRow(tableView, indexPath)
                                             : photoRow(tableView, indexPath);
    switch (indexPath.section) {
        case 0:
            // The title counts the shop users listed in section 1, for example "New (3)".
            return sectionBar(tableView,
                              foundation::format("New (%lu)", flow_->shopUsers().size()));
        case 2:
            return sectionBar(tableView, std::nullopt);
        // Sections 1 and 3, the user rows. The placeholder test comes first because with no
        // celebrities there is no user to look up for the row.
        default:
            if (flow_->numberOfAllCelebrities() == 0)
                return loadingRow(tableView, indexPath);
            return officialRow(tableView, indexPath);
    }
}

void PublicViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    if (flow_->selectedIndex() == kLatestTab) {
        auto cell = std::dynamic_pointer_cast<LRVHashtagViewCell>(
            tableView.cellForRowAtIndexPath(indexPath));
        // Takes the hashtag from the cell on screen, not from the lists; without a hashtag cell
        // the flow is told that there is none.
        flow_->hashtagTapped(cell ? cell->hashtagLabel()->text() : std::nullopt);
        return;
    }
    // Only the place in the table is passed on; the flow works out what it stands for. Taps on
    // photos and on the buttons in a row have their own handlers.
    flow_->officialRowSelected(indexPath.section, indexPath.row);
}
