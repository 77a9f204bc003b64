// The popular screen's table: rows of the three inner tabs and what a tap on them does.

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/social/LRVHashtag.h"
#include "app/timeline/LRVHashtagViewCell.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/NoDataCell.h"
#include "app/timeline/OfficialViewCell.h"
#include "app/timeline/PublicViewController.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kSectionBar = "LRVCelebritiesSectionBar";
constexpr const char* kLoadingRow = "noData";
constexpr const char* kOfficialRow = "OfficialCell2";
constexpr const char* kHashtagRow = "Hashtag";
constexpr double kSectionBarHeight = 22;
constexpr double kOfficialRowHeight = 92;
constexpr double kPhotoRowHeight = 106;
constexpr double kHashtagRowHeight = 36;

long photoRows(std::size_t posts) {
    return static_cast<long>((posts + 2) / 3);
}

}  // namespace

void PublicViewController::registerCellPrototypes(ui::TableView& table) {
    table.registerPrototype(kOfficialRow, [] {
        return std::make_shared<OfficialViewCell>(ui::TableViewCellStyle::Default, kOfficialRow);
    });
    table.registerPrototype(kLoadingRow, [] {
        return std::make_shared<NoDataCell>(ui::TableViewCellStyle::Default, kLoadingRow);
    });
    table.registerPrototype(kHashtagRow, [] {
        return std::make_shared<LRVHashtagViewCell>(ui::TableViewCellStyle::Default, kHashtagRow);
    });
    NewsViewCell::registerNib();
}

long PublicViewController::numberOfSectionsInTableView(ui::TableView&) {
    switch (selectedIndex_) {
        case kOfficialTab:
            return 4;
        case kLatestTab:
            return 2;
        default:
            return 1;
    }
}

long PublicViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    if (selectedIndex_ == kOfficialTab) {
        switch (section) {
            case 0:
                return shopUsers_.empty() ? 0 : 1;
            case 1:
                return numberOfAllCelebrities() == 0 ? 1 : static_cast<long>(shopUsers_.size());
            case 2:
                return rankingUsers_.empty() ? 0 : 1;
            default:
                return static_cast<long>(rankingUsers_.size());
        }
    }
    if (selectedIndex_ == kPopularTab)
        return std::max(1L, photoRows(popularPosts_.size()));
    if (section == 0)
        return hashtags_ ? static_cast<long>(hashtags_->count()) : 0;
    return static_cast<long>(suggestedHashtags().size());
}

double PublicViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    if (selectedIndex_ == kOfficialTab) {
        if (indexPath.section == 0 || indexPath.section == 2)
            return kSectionBarHeight;
        if (numberOfAllCelebrities() == 0)
            return tableView.frame().height();
        return kOfficialRowHeight;
    }
    if (selectedIndex_ == kPopularTab)
        return popularPosts_.empty() ? tableView.frame().height() : kPhotoRowHeight;
    return kHashtagRowHeight;
}

double PublicViewController::tableViewHeightForHeaderInSection(ui::TableView&, long section) {
    if (selectedIndex_ == kPopularTab)
        return 2;
    if (selectedIndex_ == kLatestTab && section == 1)
        return kSectionBarHeight;
    return 0;
}

std::shared_ptr<ui::View> PublicViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, long section) {
    if (selectedIndex_ == kLatestTab)
        return sectionBar(tableView, section == 0 ? "History" : "Popular");
    if (selectedIndex_ == kPopularTab)
        return std::make_shared<ui::View>(ui::Rect(0, 0, tableView.frame().width(), 2));
    return nullptr;
}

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
        label->setFrame({8, frame.y(), frame.width(), frame.height()});
        label->setFont(graphics::Font::boldSystemFont(17));
        label->setTextColor(graphics::Color::darkGray());
        label->setBackgroundColor(graphics::Color::clear());
    }
    cell->textLabel()->setText(text);
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::loadingRow(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadingRow, indexPath);
    const bool popular = selectedIndex_ == kPopularTab;
    const bool waiting = !answered_[popular ? kPopularTab : kOfficialTab];
    cell->textLabel()->setHidden(waiting);
    cell->textLabel()->setText(
        foundation::localizedString(popular ? "NO_PHOTO_TEXT" : "SNS_OFFICIAL_NO_USERS_TEXT"));
    if (auto noData = std::dynamic_pointer_cast<NoDataCell>(cell)) {
        auto indicator = noData->loadingIndicator();
        indicator->setHidden(!waiting);
        if (waiting)
            indicator->startAnimating();
        else
            indicator->stopAnimating();
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::photoRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    auto cell = LRVUtilities::dequeueReusableCellWithClass<NewsViewCell>(tableView);
    const std::size_t first = static_cast<std::size_t>(indexPath.row) * 3;
    Posts row;
    for (std::size_t i = first; i < std::min(first + 3, popularPosts_.size()); ++i)
        row.push_back(popularPosts_[i]);
    cell->setPosts(row, indexPath, indexPath.row);
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    auto buttons = cell->photoImageButtons();
    for (std::size_t k = 0; k < buttons.size() && k < row.size(); ++k) {
        buttons[k]->removeEventHandlersForControlEvents(ui::ControlEventTouchUpInside);
        const std::size_t position = first + k;
        buttons[k]->addEventHandler(
            [weak, post = row[k], list = popularPosts_, position](ui::Control&) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                const auto& user = post->user();
                UserLogManager::sharedManager().stamp(
                    UsageEvent::PopularPhotoTapped,
                    Json{{"photo_id", identifierValue(post->identifier())},
                         {"user_id", identifierValue(user ? user->identifier() : std::nullopt)},
                         {"list_number", position + 1}});
                antiDoubleTap::killViewUIEnabledWithDelay(screen, 1.0);
                screen->seguePost_ = post;
                screen->performSegueWithIdentifier("PublicPostDetail", {});
            },
            ui::ControlEventTouchUpInside);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::officialRow(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<OfficialViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kOfficialRow, indexPath));
    if (!cell)
        return tableView.dequeueReusableCellWithIdentifier(kOfficialRow, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto user = userForCelebrityAtIndexPath(indexPath);
    std::weak_ptr<PublicViewController> weak = self<PublicViewController>();
    auto follow = cell->followButton();
    follow->setUserInteractionEnabled(true);
    auto replace = [](const std::shared_ptr<ui::Button>& button, ui::Control::Handler handler) {
        if (!button)
            return;
        button->removeEventHandlersForControlEvents(ui::ControlEventTouchUpInside);
        button->addEventHandler(std::move(handler), ui::ControlEventTouchUpInside);
    };
    auto openProfile = [weak, user](ui::Control&) {
        auto screen = weak.lock();
        if (!screen || !user)
            return;
        UserLogManager::sharedManager().stamp(
            UsageEvent::CelebritiesProfileTapped,
            Json{{"user_id", identifierValue(user->identifier())}});
        antiDoubleTap::killViewUIEnabledWithDelay(screen, 1.0);
        screen->segueUser_ = user;
        screen->performSegueWithIdentifier("PublicPostProfile", {});
    };
    replace(cell->userIconImageButton(), openProfile);
    replace(cell->userNameButton(), openProfile);
    const long section = indexPath.section;
    replace(follow, [weak, user, section](ui::Control& sender) {
        auto screen = weak.lock();
        if (screen && user)
            screen->followUser(user, sender.self<ui::Button>(), section);
    });
    replace(cell->followerCountButton(), [weak, user](ui::Control&) {
        if (auto screen = weak.lock(); screen && user) {
            screen->segueUser_ = user;
            screen->performSegueWithIdentifier("PublicFollower", {});
        }
    });
    replace(cell->followCountButton(), [weak, user](ui::Control&) {
        if (auto screen = weak.lock(); screen && user) {
            screen->segueUser_ = user;
            screen->performSegueWithIdentifier("PublicFollow", {});
        }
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
        if (auto record = hashtags_ ? hashtags_->at(row) : std::nullopt)
            text = LRVHashtag::fromRecord(*record).hashtag;
    } else {
        const auto suggestions = suggestedHashtags();
        if (row < suggestions.size())
            text = suggestions[row];
    }
    if (auto hashtag = std::dynamic_pointer_cast<LRVHashtagViewCell>(cell)) {
        hashtag->hashtagLabel()->setText(text);
        hashtag->setAccessibilityLabel(text);
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> PublicViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (selectedIndex_ == kLatestTab)
        return hashtagRow(tableView, indexPath);
    if (selectedIndex_ == kPopularTab)
        return popularPosts_.empty() ? loadingRow(tableView, indexPath)
                                     : photoRow(tableView, indexPath);
    switch (indexPath.section) {
        case 0:
            return sectionBar(tableView, foundation::format("New (%lu)", shopUsers_.size()));
        case 2:
            return sectionBar(tableView, std::nullopt);
        default:
            if (numberOfAllCelebrities() == 0)
                return loadingRow(tableView, indexPath);
            return officialRow(tableView, indexPath);
    }
}

void PublicViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    if (selectedIndex_ == kLatestTab) {
        auto cell = std::dynamic_pointer_cast<LRVHashtagViewCell>(
            tableView.cellForRowAtIndexPath(indexPath));
        auto text = cell ? cell->hashtagLabel()->text() : std::nullopt;
        if (!text || text->empty())
            return;
        LRVHashtag::createOrUpdate(*text, LRVHashtag::kTypeSearched);
        openPostList(*text);
        return;
    }
    if (selectedIndex_ == kOfficialTab) {
        auto user = userForCelebrityAtIndexPath(indexPath);
        if (!user)
            return;
        UserLogManager::sharedManager().stamp(
            UsageEvent::CelebritiesProfileTapped,
            Json{{"user_id", identifierValue(user->identifier())}});
        segueUser_ = user;
        performSegueWithIdentifier("PublicPostProfile", {});
    }
}
