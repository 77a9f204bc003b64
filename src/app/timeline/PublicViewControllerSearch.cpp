// The popular screen's latest tab: the hashtag search bar, its history and suggestions,
// and opening the posts of a hashtag or the newest posts.

#include <algorithm>
#include <random>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVHashtag.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/timeline/LRVHashTagManager.h"
#include "app/timeline/LRVLatestPhotosManager.h"
#include "app/timeline/LikePostViewController.h"
#include "app/timeline/PublicViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

std::uint32_t random32() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

}  // namespace

void PublicViewController::moveTable(double top) {
    auto table = tableView();
    ui::Rect frame = table->frame();
    const double bottom = frame.maxY();
    table->setFrame({frame.x(), top, frame.width(), bottom - top});
}

void PublicViewController::showSearchBar() {
    auto table = tableView();
    if (!searchBar()) {
        auto bar = std::make_shared<ui::SearchBar>(
            ui::Rect(0, table->frame().y(), table->frame().width(), kSearchBarHeight));
        bar->setAutocapitalizationType(ui::TextAutocapitalizationType::Words);
        bar->setDelegate(self<PublicViewController>());
        const auto suggestions = suggestedHashtags();
        if (!suggestions.empty())
            bar->setPlaceholder(suggestions[random32() % suggestions.size()]);
        bar->setAccessibilityLabel(std::string("Search hashtags"));
        bar->searchField()->setAccessibilityLabel(std::string("Search hashtags"));
        view()->addSubview(bar);
        searchBar_ = bar;
    }
    if (table->frame().y() == kTableTop)
        moveTable(kTableTop + kSearchBarHeight);
}

void PublicViewController::removeSearchBar() {
    if (auto table = tableView(); table && table->frame().y() == kTableTop + kSearchBarHeight)
        moveTable(kTableTop);
    if (auto bar = searchBar())
        bar->removeFromSuperview();
}

void PublicViewController::loadHashtag() {
    hashtags_ = LRVHashtag::searchHistory();
}

std::vector<std::string> PublicViewController::suggestedHashtags() {
    std::vector<std::string> texts;
    auto list = LRVApplicationMetadata::hashtagsWithLanguage(
        LRVAccountManager::currentAccount().deviceLanguageCode());
    if (!list || !list->is_array())
        return texts;
    for (const auto& entry : *list) {
        if (entry.is_string())
            texts.push_back(entry.get<std::string>());
    }
    return texts;
}

std::shared_ptr<ui::TextField> PublicViewController::textFieldInSearchBar(
    ui::SearchBar& searchBar) {
    for (const auto& child : searchBar.subviews()) {
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(child))
            return field;
        for (const auto& grandchild : child->subviews()) {
            if (auto field = std::dynamic_pointer_cast<ui::TextField>(grandchild))
                return field;
        }
    }
    return nullptr;
}

void PublicViewController::searchBar(ui::SearchBar& bar, const std::string& textDidChange) {
    auto field = textFieldInSearchBar(bar);
    const foundation::Range caret = field ? field->selectedTextRange() : foundation::Range{0, 0};
    const long oldLength = static_cast<long>(foundation::utf16::length(textDidChange));
    if (!textDidChange.empty()) {
        const std::string hashtag = LRVHastag::createHashtagIfNeeded(textDidChange);
        bar.setText(hashtag);
        hashtags_ = LRVHashtag::search(hashtag);
    } else {
        loadHashtag();
    }
    tableView()->reloadData();
    bar.becomeFirstResponder();
    if (!field)
        return;
    const long newLength = static_cast<long>(foundation::utf16::length(bar.text()));
    // The hashtag can be much shorter than what was typed: the caret stays inside it.
    const long position =
        std::clamp(static_cast<long>(caret.location) + newLength - oldLength, 0L, newLength);
    field->setSelectedTextRange({static_cast<std::size_t>(position), 0});
}

void PublicViewController::openPostList(const std::string& text) {
    auto list = LikePostViewController::newFromStoryboad();
    if (!list)
        return;
    if (text == LRVLatestPhotosManager::latestTitle())
        list->setPostManager(LRVLatestPhotosManager::init());
    else
        list->setPostManager(LRVHashTagManager::initWithHashTag(text));
    setIgnoreReload(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(list, true);
}

void PublicViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    const std::string text = bar.text();
    auto hashtag = LRVHastag::lastHashtag(text);
    if (!hashtag)
        return;
    LRVHashtag::createOrUpdate(*hashtag, LRVHashtag::kTypeSearched);
    openPostList(text);
    setIgnoreReload(true);
}
