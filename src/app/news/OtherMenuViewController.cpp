/*
 * Runs the menu's table: notices are loaded each time the screen is about to appear, and a
 * finished load reloads the rows, which read the notice list directly. A tap on a row goes through
 * the selection method, which pauses the table and then tells the delegate, performs the news
 * segue or pushes a page. Buttons inside rows are wired when a cell is filled and call their press
 * methods directly, without that pause. Pages other than the news screen are pushed through the
 * host, which is the delegate seen as a BaseViewController.
 */
#include "app/news/OtherMenuViewController.h"

#include <algorithm>
#include <array>

#include "app/news/OfficialNew.h"
#include "app/news/OfficialNewsHandOver.h"
#include "app/news/OfficialNewsViewController.h"
#include "app/news/OtherMenuBudgeView.h"
#include "app/news/OtherMenuViewCell.h"
#include "app/news/OtherMenuViewControllerDelegate.h"
#include "app/service/NoticeDataManager.h"
#include "app/social/OtherTabLinks.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/BaseViewController.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// An entry's position in the table below is its section number. The switches that fill and select
// rows use the same numbers, so moving an entry means changing their cases and kNewsSection too.
struct MenuSection {
    const char* reuseIdentifier;
    double height;
};

// The ten sections in order; the notices section has one row per notice, at most three.
constexpr std::array<MenuSection, OtherMenuViewController::kSectionCount> kMenuSections{{
    {"HeaderCell", 200},
    {"BannerCell", 100},
    {"OfficialTitleCell", 44},
    {"OfficialNewsCell", 44},
    {"OfficialCell", 61},
    {"PresentCell", 124},
    {"FamilyCell", 135},
    {"SettingCell", 44},
    {"SupportCell", 44},
    {"FooterCell", 200},
}};
constexpr long kNewsSection = 3;
constexpr long kMaximumNewsRows = 3;

// Guards the lookups in kMenuSections, where a negative section cast to size_t would become a huge
// index.
bool isMenuSection(long section) {
    return section >= 0 && section < OtherMenuViewController::kSectionCount;
}

// A label that the cell's layout didn't create is skipped.
void setMenuText(const std::shared_ptr<ui::Label>& label, const char* key) {
    if (label)
        label->setText(foundation::localizedString(key));
}

// Wires a row's button to one action only: a reused cell never sends twice.
template <class Action>
void wire(const std::shared_ptr<ui::Button>& button, OtherMenuViewController* menu, Action action,
          const std::string& label) {
    if (!button)
        return;
    button->removeTarget(menu, ui::ControlEventTouchUpInside);
    button->addTarget(menu, action, ui::ControlEventTouchUpInside);
    // The paired buttons show only a picture and the banner's button shows nothing, so a screen
    // reader needs this text to name them.
    button->setAccessibilityLabel(label);
}

}  // namespace

OtherMenuViewController::OtherMenuViewController(NewsPorts ports) : ports_(std::move(ports)) {}

void OtherMenuViewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    // Added before the table, so it lies beneath it and shows through the table's clear
    // background.
    backgroundView_ = std::make_shared<ui::View>(root->bounds());
    backgroundView_->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    backgroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                         ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(backgroundView_);
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(graphics::Color::clear());
    table->setDataSource(self<OtherMenuViewController>());
    table->setDelegate(self<OtherMenuViewController>());
    root->addSubview(table);
    // The view tree owns the table and this member only observes it. tableView() is therefore null
    // before loadView has run, and its callers test for that.
    tableView_ = table;
}

void OtherMenuViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Undoes the fade in prepareForSegue, which leaves the view at alpha 0. Without this the menu
    // would be invisible when the user comes back from the news screen.
    view()->setAlpha(1);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    loadFirstOfficialNews();
}

void OtherMenuViewController::loadFirstOfficialNews() {
    // The menu is held weakly, so a load still under way doesn't keep a closed menu alive. The
    // notices are saved whether or not the menu is still there. A failed load leaves the rows as
    // they were.
    std::weak_ptr<OtherMenuViewController> weak = self<OtherMenuViewController>();
    auto notices = ports_.officialNotices;
    notices->load(
        0,
        [weak, notices] {
            if (auto menu = weak.lock()) {
                if (auto table = menu->tableView())
                    table->reloadData();
            }
            notices->save();
        },
        [](const foundation::Error&) {});
}

// Reads the list as it stands at the moment of the call, so a row from before the list shrank
// gives an empty text instead of a read past the end. The sign is checked before the cast to
// size_t. A notice without a title also gives an empty text.
std::string OtherMenuViewController::noticeTitle(long row) const {
    auto& news = ports_.officialNotices->officialNews();
    return row >= 0 && row < static_cast<long>(news.size())
               ? news[static_cast<std::size_t>(row)]->title().value_or("")
               : std::string();
}

void OtherMenuViewController::resumeTableView() {
    if (auto table = tableView())
        table->setUserInteractionEnabled(true);
}

std::shared_ptr<OtherMenuViewControllerDelegate> OtherMenuViewController::answeringDelegate()
    const {
    auto receiver = delegate();
    return receiver && receiver->answersMenuSelection() ? receiver : nullptr;
}

// Null when there is no delegate or when it isn't a BaseViewController, so callers have to test
// the result. Unlike answeringDelegate it doesn't ask whether selections are taken, so the
// wallpaper buttons also work with a host that declines them.
std::shared_ptr<BaseViewController> OtherMenuViewController::host() const {
    return std::dynamic_pointer_cast<BaseViewController>(delegate());
}

long OtherMenuViewController::numberOfSectionsInTableView(ui::TableView&) {
    return kSectionCount;
}

long OtherMenuViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // Five notices give three rows, two give two, and an empty list gives none while the later
    // sections keep their numbers. The cast gives std::min two arguments of one type.
    if (section == kNewsSection)
        return std::min(kMaximumNewsRows,
                        static_cast<long>(ports_.officialNotices->officialNews().size()));
    return isMenuSection(section) ? 1 : 0;
}

double OtherMenuViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                 const ui::IndexPath& indexPath) {
    return isMenuSection(indexPath.section)
               ? kMenuSections[static_cast<std::size_t>(indexPath.section)].height
               : 0;
}

std::shared_ptr<ui::TableViewCell> OtherMenuViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!isMenuSection(indexPath.section))
        return nullptr;
    const std::string identifier =
        kMenuSections[static_cast<std::size_t>(indexPath.section)].reuseIdentifier;
    // Each identifier belongs to one section, so a reused cell already has the right subviews and
    // only its texts and actions need setting again. Every text that varies has to be set on each
    // pass, or the cell would show that of its former row. The header and footer need nothing
    // here, since their pictures are set at construction.
    auto cell = std::dynamic_pointer_cast<OtherMenuViewCell>(
        tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = std::make_shared<OtherMenuViewCell>(ui::TableViewCellStyle::Default, identifier);
    switch (indexPath.section) {
        case 1:
            setMenuText(cell->subLabel1(), "C_OTHERMENU_BANNER_TITLE1");
            setMenuText(cell->subLabel2(), "C_OTHERMENU_BANNER_TITLE2");
            wire(cell->firstButton(), this, &OtherMenuViewController::pressMainBanner,
                 foundation::localizedString("C_OTHERMENU_BANNER_TITLE1"));
            break;
        case 2:
            setMenuText(cell->titleLabel(), "ETC_OFFICIAL_NEWS");
            // The count is read whenever this row is filled, so the reload after a finished load
            // brings it up to date. The badge exists here because OfficialTitleCell is the one
            // layout that asks for it.
            cell->budgeView()->setCountString(NoticeDataManager::getNewNotices());
            cell->setAccessibilityLabel(cell->titleLabel()->text());
            break;
        case kNewsSection:
            cell->titleLabel()->setText(noticeTitle(indexPath.row));
            cell->setAccessibilityLabel(cell->titleLabel()->text());
            break;
        case 4:
            wire(cell->firstButton(), this, &OtherMenuViewController::pressOfficialFacebook,
                 foundation::localizedString("ACTION_SHEET_MENU_FACEBOOK"));
            wire(cell->secondButton(), this, &OtherMenuViewController::pressOfficialTwitter,
                 foundation::localizedString("ACTION_SHEET_MENU_TWITTER"));
            break;
        case 5:
            setMenuText(cell->titleLabel(), "C_OTHERMENU_WALLPAPER_TITLE");
            setMenuText(cell->subLabel1(), "C_OTHERMENU_WALLPAPER_ZAVI_TITLE");
            wire(cell->firstButton(), this, &OtherMenuViewController::pressWallPaper,
                 foundation::localizedString("C_OTHERMENU_WALLPAPER_TITLE"));
            wire(cell->secondButton(), this, &OtherMenuViewController::pressArtistWallPaper,
                 foundation::localizedString("C_OTHERMENU_WALLPAPER_ZAVI_TITLE"));
            break;
        case 6:
            setMenuText(cell->titleLabel(), "C_OTHERMENU_FAMILY_TITLE");
            setMenuText(cell->subLabel1(), "C_OTHERMENU_COLLAGE_TITLE");
            setMenuText(cell->subLabel2(), "C_OTHERMENU_ALBUM_TITLE");
            wire(cell->firstButton(), this, &OtherMenuViewController::pressAppCollage,
                 foundation::localizedString("C_OTHERMENU_COLLAGE_TITLE"));
            wire(cell->secondButton(), this, &OtherMenuViewController::pressAppAlbum,
                 foundation::localizedString("C_OTHERMENU_ALBUM_TITLE"));
            break;
        case 7:
            setMenuText(cell->titleLabel(), "SETTINGSNS_SETTING_TITLE");
            cell->setAccessibilityLabel(cell->titleLabel()->text());
            break;
        case 8:
            setMenuText(cell->titleLabel(), "C_OTHERMENU_SUPPORT_TITLE");
            cell->setAccessibilityLabel(cell->titleLabel()->text());
            break;
        default:
            break;
    }
    return cell;
}

void OtherMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The table is locked and its release scheduled before the delegate is looked at, so the early
    // return below can't leave it locked. During the pause a second quick tap can't open another
    // page.
    tableView.setUserInteractionEnabled(false);
    std::weak_ptr<OtherMenuViewController> weak = self<OtherMenuViewController>();
    foundation::dispatch::after(kSelectionPause, [weak] {
        if (auto menu = weak.lock())
            menu->resumeTableView();
    });
    // Without an answering delegate the settings and support rows stop here too, although they
    // don't report their selection to it.
    auto receiver = answeringDelegate();
    if (!receiver)
        return;
    switch (indexPath.section) {
        case 2:
            receiver->otherMenuControllerDidSelectMenuWithType(2);
            // The number sent with the segue reaches prepareForSegue as the sender. Zero stands
            // for the heading, which is why the notices count from 1.
            performSegueWithIdentifier(kOfficialNewsSegue, 0L);
            ports_.log->stamp(UsageEvent::CameraMenuNewsMoreTapped, nullptr);
            break;
        case kNewsSection: {
            const long row = indexPath.row;
            // Copied before the host and the segue run, so the logged title is the one that was
            // tapped even if they change the list.
            const std::string title = noticeTitle(row);
            // The first notice (row 0) is reported as type 3 and opens with number 1, and the
            // third (row 2) as type 5 with number 3. The log uses the same count from 1.
            receiver->otherMenuControllerDidSelectMenuWithType(3 + row);
            performSegueWithIdentifier(kOfficialNewsSegue, row + 1);
            ports_.log->stamp(UsageEvent::CameraMenuNewsTapped,
                              Json{{"news_list_number", row + 1}, {"news_value", title}});
            break;
        }
        case 7:
            goToSettingPage();
            break;
        case 8:
            goToSupportPage();
            break;
        default:
            break;
    }
}

// Hands the news screen its opening number and the link completion, then fades the menu out. Other
// segues pass through without the fade.
void OtherMenuViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                              const ui::SegueSender& sender) {
    if (segue->identifier() != kOfficialNewsSegue)
        return;
    if (auto news = segue->destinationViewController()) {
        // A sender that carries no number counts as 0, the same as the heading. A negative number
        // also becomes 0, because the conversion to unsigned long would otherwise wrap round to a
        // huge value.
        const std::int64_t type = sender.number().value_or(0);
        ScreenHandOver::give(
            *news, OfficialNewsHandOver{.openType = type > 0 ? static_cast<unsigned long>(type) : 0,
                                        .linkCompletion = linkCompletion_});
    }
    auto root = view();
    // The block holds the view itself and not the menu, so the fade doesn't depend on the menu
    // staying alive.
    ui::View::animateWithDuration(0.3, 0, ui::ViewAnimationOptionCurveEaseOut,
                                  [root] { root->setAlpha(0); });
}

// The banner opens nothing by itself; the whole effect of the tap is up to the delegate.
void OtherMenuViewController::pressMainBanner(const std::shared_ptr<ui::Button>&) {
    if (auto receiver = answeringDelegate())
        receiver->otherMenuControllerDidSelectMenuWithType(1);
}

void OtherMenuViewController::pressOfficialFacebook(const std::shared_ptr<ui::Button>&) {
    OtherTabLinks::openOfficialFacebook();
    ports_.log->stamp(UsageEvent::MenuOfficialFacebookTapped, nullptr);
}

void OtherMenuViewController::pressOfficialTwitter(const std::shared_ptr<ui::Button>&) {
    OtherTabLinks::openOfficialTwitter();
    ports_.log->stamp(UsageEvent::MenuOfficialTwitterTapped, nullptr);
}

void OtherMenuViewController::pressWallPaper(const std::shared_ptr<ui::Button>&) {
    if (auto screen = host())
        screen->transScreen("GalleryList", true, true);
    // The tap is stamped even when there is no host to open the page.
    ports_.log->stamp(UsageEvent::CameraMenuWallpapersTapped, nullptr);
}

// The page is pushed on the host's navigation controller, not on the menu's own. The host, its
// navigation controller, the storyboard and the page can each be missing, and then nothing is
// pushed.
void OtherMenuViewController::pressArtistWallPaper(const std::shared_ptr<ui::Button>&) {
    auto screen = host();
    auto navigation = screen ? screen->navigationController() : nullptr;
    auto storyboard = ui::Storyboard::storyboardWithName("UserSettingStoryboard");
    auto wallpapers =
        storyboard
            ? storyboard->instantiateViewControllerWithIdentifier("SettingIncentiveWallpapers")
            : nullptr;
    if (navigation && wallpapers)
        navigation->pushViewController(wallpapers, true);
}

void OtherMenuViewController::pressAppCollage(const std::shared_ptr<ui::Button>&) {
    OtherTabLinks::openCollage();
    ports_.log->stamp(UsageEvent::MenuCollageTapped, nullptr);
}

void OtherMenuViewController::pressAppAlbum(const std::shared_ptr<ui::Button>&) {
    OtherTabLinks::openAlbum();
    ports_.log->stamp(UsageEvent::MenuAlbumTapped, nullptr);
}

// Opens a page of the main storyboard from the host, and does nothing if the host has no
// navigation controller to carry it. The block passed along hides the tab bar on pages that are
// BaseViewControllers; the pointer form of dynamic_cast gives null for the others, which are left
// as they are.
void OtherMenuViewController::pushFromMainStoryboard(const char* identifier) {
    auto screen = host();
    if (!screen || !screen->navigationController())
        return;
    BaseScreenSupport::transScreen(*screen, kStoryboardName, identifier, true, nullptr, false,
                                   [](ui::ViewController& page) {
                                       if (auto* base = dynamic_cast<BaseViewController*>(&page))
                                           base->setHiddenTabBar(true);
                                   });
    // The menu hides the navigation bar when it appears, so it is brought back here for the page
    // that was opened.
    if (auto navigation = screen->navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void OtherMenuViewController::goToSettingPage() {
    pushFromMainStoryboard("NewSetting");
}

void OtherMenuViewController::goToSupportPage() {
    pushFromMainStoryboard("Support");
    ports_.log->stamp(UsageEvent::SettingsSupportTapped, nullptr);
}
