// Every link of every page the in-app web view shows, tapped where it is drawn: the page as the
// window draws it is searched for the links' ink, and a tap on the middle of each link's ink
// asks for that link. Against the local service's pages (the FAQ and its answer, the terms,
// the privacy policy, the about page and the how-to page of a notice).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/AccountScenes.h"
#include "app/account/FAQViewController.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/account/SNSTermOfUseOfView.h"
#include "app/account/SNSTermOfUsePolicyOfView.h"
#include "app/account/SettingModelChangeHelpViewController.h"
#include "app/account/SettingStaffCreditViewController.h"
#include "app/news/InfoDetailCell.h"
#include "app/news/InfoMainViewController.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/shell/LRVStoryboards.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/PushContentsViewController.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

namespace {

// A piece of link ink: the box (pixels) of one line of a link as a picture shows it, and
// whether any text stands before it or after it on its line.
struct Ink {
    graphics::Rect box;
    bool textBefore = false;
    bool textAfter = false;
};

// Where links are drawn in a picture, within `area`: one piece of ink for each line of a link,
// in reading order. A page's text is black or grey and its links blue (0, 0, 238) and
// underlined: a line of links is a band of rows with blue ink, and in it the underline makes
// each link's ink one run of columns, apart from the next link's by the text between them.
std::vector<Ink> linkInk(const graphics::Image& picture, const graphics::Rect& area) {
    const int x0 = std::max(0, int(area.x()));
    const int y0 = std::max(0, int(area.y()));
    const int x1 = std::min(picture.width(), int(area.x() + area.width()));
    const int y1 = std::min(picture.height(), int(area.y() + area.height()));
    auto blue = [&](int x, int y) {
        const std::uint8_t* p = picture.pixel(x, y);
        return p[2] > p[0] + 80 && p[2] > p[1] + 80;
    };
    auto dark = [&](int x, int y) {
        const std::uint8_t* p = picture.pixel(x, y);
        return p[0] < 160 && p[1] < 160 && p[2] < 160;
    };
    auto rowHasInk = [&](int y) {
        for (int x = x0; x < x1; ++x) {
            if (blue(x, y))
                return true;
        }
        return false;
    };
    std::vector<Ink> links;
    for (int y = y0; y < y1;) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        int bottom = y;
        while (bottom + 1 < y1 && rowHasInk(bottom + 1))
            ++bottom;
        auto columnHas = [&](int x, const auto& kind) {
            for (int row = y; row <= bottom; ++row) {
                if (kind(x, row))
                    return true;
            }
            return false;
        };
        auto textBetween = [&](int from, int to) {
            for (int x = std::max(from, x0); x < std::min(to, x1); ++x) {
                if (columnHas(x, dark))
                    return true;
            }
            return false;
        };
        for (int x = x0; x < x1;) {
            if (!columnHas(x, blue)) {
                ++x;
                continue;
            }
            int right = x;
            // A few columns without ink (antialiasing) do not end a link.
            while (right + 1 < x1 &&
                   (columnHas(right + 1, blue) || (right + 2 < x1 && columnHas(right + 2, blue)) ||
                    (right + 3 < x1 && columnHas(right + 3, blue))))
                ++right;
            Ink ink;
            ink.box = graphics::Rect(x, y, right - x + 1, bottom - y + 1);
            ink.textBefore = textBetween(x0, x - 2);
            ink.textAfter = textBetween(right + 3, x1);
            links.push_back(ink);
            x = right + 1;
        }
        y = bottom + 1;
    }
    return links;
}

// Records the navigations a page asks for and lets none happen, so that the page stays.
class Recorder : public ui::WebViewDelegate {
  public:
    bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override {
        asked.emplace_back(request.URL(), type);
        return false;
    }
    std::vector<std::pair<std::string, ui::WebViewNavigationType>> asked;
};

class WebLinksJourneyTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        const std::string site = world->service->baseURL();
        foundation::Config::shared().set("site.baseURL", site);
        LRVStoryboards::registerScenes();
        AccountScenes::registerScenes(AccountPortAdapters::make());
        PushContentsViewController::registerScene();
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        advance(1);
    }

    // The first web view in a view tree.
    static std::shared_ptr<ui::WebView> webViewIn(const std::shared_ptr<ui::View>& view) {
        if (auto web = std::dynamic_pointer_cast<ui::WebView>(view))
            return web;
        for (const auto& sub : view->subviews()) {
            if (auto web = webViewIn(sub))
                return web;
        }
        return nullptr;
    }

    // Shows `screen` on top of the navigation and waits for its page.
    std::shared_ptr<ui::WebView> show(const std::shared_ptr<ui::ViewController>& screen) {
        navigation->pushViewController(screen, false);
        advance(1);
        auto web = webViewIn(screen->view());
        if (!web)
            return nullptr;
        const bool loaded =
            waitFor([&] { return !web->isLoading() && !web->document().blocks().empty(); });
        return loaded ? web : nullptr;
    }

    // Taps the middle of each piece of link ink as the window draws the page, and checks that
    // the page asks for the link drawn there. `links` is how many links the page has.
    // `decider` is the page's own delegate, which decides on its links: taken from it (below)
    // only for the taps.
    void tapEveryLinkWhereItIsDrawn(const ui::WebViewDelegate* decider, ui::WebView& web,
                                    std::size_t links) {
        ASSERT_EQ(web.delegate().get(), decider) << "the page's links do not go through its screen";
        const std::vector<std::string> urls = web.linkURLs();
        ASSERT_EQ(urls.size(), links);
        ui::View::layoutPendingViews();
        constexpr double kScale = 2;
        const graphics::Image picture = display::Screenshot::capture(*window, kScale);
        const ui::Rect page = web.convertRectToView(web.bounds(), nullptr);
        const auto ink =
            linkInk(picture, graphics::Rect(page.x() * kScale, page.y() * kScale,
                                            page.width() * kScale, page.height() * kScale));
        // Which link each piece is: the next one, unless the piece goes on with the link
        // before it, which the line before ended with (a link broken between two lines).
        std::vector<std::size_t> owners;
        for (std::size_t k = 0; k < ink.size(); ++k) {
            const bool goesOn = k > 0 && !ink[k - 1].textAfter && !ink[k].textBefore &&
                                ink[k].box.y() > ink[k - 1].box.y() + ink[k - 1].box.height();
            owners.push_back(owners.empty() ? 0 : owners.back() + (goesOn ? 0 : 1));
        }
        ASSERT_EQ(owners.empty() ? 0 : owners.back() + 1, links)
            << "every link is drawn, in the link colour";
        auto recorder = std::make_shared<Recorder>();
        const auto owner = web.delegate();
        web.setDelegate(recorder);
        for (std::size_t k = 0; k < ink.size(); ++k) {
            const std::string& url = urls[owners[k]];
            const ui::Point middle{(ink[k].box.x() + ink[k].box.width() / 2) / kScale,
                                   (ink[k].box.y() + ink[k].box.height() / 2) / kScale};
            SCOPED_TRACE("ink " + std::to_string(k) + " of " + url + " at " + ui::toString(middle));
            recorder->asked.clear();
            window->tap(middle);
            advance(0.5);
            ASSERT_EQ(recorder->asked.size(), 1u) << "a tap on the link asks for nothing";
            EXPECT_EQ(recorder->asked[0].first, url);
            EXPECT_EQ(recorder->asked[0].second, ui::WebViewNavigationType::LinkClicked);
        }
        web.setDelegate(owner);
    }

    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(WebLinksJourneyTest, EveryLinkOpensWhereItIsDrawn) {
    struct Page {
        const char* name;
        const char* storyboard;
        const char* identifier;
        std::size_t links;
    };
    const char* registration = LRVRegistrationNavigationController::kStoryboardName;
    const Page pages[] = {
        {"FAQ", "MainStoryboard", FAQViewController::kStoryboardIdentifier, 2},
        {"FAQ answer (the model change's help)", "UserSettingStoryboard",
         SettingModelChangeHelpViewController::kStoryboardIdentifier, 0},
        {"terms (settings)", "SettingStoryboard", SNSTermOfUseOfView::kStoryboardIdentifier, 2},
        {"privacy (settings)", "SettingStoryboard", SNSTermOfUsePolicyOfView::kStoryboardIdentifier,
         2},
        {"terms (registration)", registration, LRVTermOfUseViewController::kStoryboardIdentifier,
         2},
        {"privacy (registration)", registration, LRVPrivacyViewController::kStoryboardIdentifier,
         2},
        {"about", "UserSettingStoryboard", SettingStaffCreditViewController::kStoryboardIdentifier,
         0},
        {"how-to page of a notice", PushContentsViewController::kStoryboardName,
         PushContentsViewController::kStoryboardIdentifier, 0},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        auto screen = BaseScreenSupport::instantiate(page.storyboard, page.identifier);
        ASSERT_TRUE(screen);
        if (auto contents = std::dynamic_pointer_cast<PushContentsViewController>(screen))
            contents->setContentsUrl(world->service->baseURL() + "/howto/filters.html?locale=en");
        auto web = show(screen);
        ASSERT_TRUE(web) << "the page did not load";
        tapEveryLinkWhereItIsDrawn(dynamic_cast<ui::WebViewDelegate*>(screen.get()), *web,
                                   page.links);
        // Covered by another screen (a mail composer, a sheet) and shown again.
        navigation->presentViewController(std::make_shared<ui::ViewController>(), false);
        advance(1);
        navigation->dismissViewControllerAnimated(false);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        {
            SCOPED_TRACE("shown again");
            tapEveryLinkWhereItIsDrawn(dynamic_cast<ui::WebViewDelegate*>(screen.get()), *web,
                                       page.links);
        }
        navigation->popToRootViewControllerAnimated(false);
        advance(1);
    }
}

// A notice's body, in a web view of its own in a row of the notices' list: the built-in notice
// of new filters links to its how-to page.
TEST_F(WebLinksJourneyTest, TheLinksOfANoticeOpenWhereTheyAreDrawn) {
    auto notices = BaseScreenSupport::instantiate<InfoMainViewController>(
        "MainStoryboard", InfoMainViewController::kStoryboardIdentifier);
    ASSERT_TRUE(notices);
    navigation->pushViewController(notices, false);
    advance(1);
    ASSERT_TRUE(runUntil([&] { return notices->tableItems().size() == 2; }));
    window->layoutIfNeeded();
    std::optional<long> row;
    for (long i = 0; i < long(notices->tableItems().size()); ++i) {
        if (foundation::json::string(notices->tableItems()[std::size_t(i)], "title") ==
            "New filters")
            row = i;
    }
    ASSERT_TRUE(row);
    auto title =
        notices->infoTableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(*row, 0));
    ASSERT_TRUE(title);
    window->tap(centreOf(*title));
    ASSERT_TRUE(runUntil([&] { return notices->heightSelectedDetailCell() > 0; }));
    advance(1);
    window->layoutIfNeeded();
    std::shared_ptr<InfoDetailCell> detail;
    for (const auto& cell : notices->infoTableView()->visibleCells()) {
        if (auto body = std::dynamic_pointer_cast<InfoDetailCell>(cell))
            detail = body;
    }
    ASSERT_TRUE(detail) << "the notice did not open";
    auto web = webViewIn(detail);
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->linkURLs().empty(); }));
    tapEveryLinkWhereItIsDrawn(detail.get(), *web, 1);
}

}  // namespace
