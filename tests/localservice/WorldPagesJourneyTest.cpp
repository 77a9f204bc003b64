// Every page the seeded local world serves, found as a person finds them: from the addresses
// the world gives the application (the site's pages, the notice's how-to page, the seller's
// applicant guidelines, a post's share page, the offers', a mail's page, the networks' sign-in
// pages, the page the privacy policy leads to) and then link by link within the world. Each
// page is written for the width of the in-app web view (which shrinks a page that does not
// say so to fit a desktop's width into it), shows its text at least as large as the FAQ's,
// and leads only within the world, to a mail address or back to the application; all of them,
// drawn at the web view's width, are compared with a reference sheet.

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/account/AccountScenes.h"
#include "app/account/LRVPrivacyViewController.h"
#include "app/points/LRVHookItemCell.h"
#include "app/shell/AccountPortAdapters.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Context.h"
#include "platform/kits/OAuth1.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "support/Screenshots.h"

namespace {

constexpr double kPageWidth = 320;
constexpr double kPageHeight = 568;

class WorldPagesJourneyTest : public localservicetest::JourneyFixture {
  protected:
    WorldPagesJourneyTest() { seeded_ = true; }

    std::string base() const { return world->service->baseURL(); }
    std::string pathOf(const std::string& url) const {
        return url.rfind(base(), 0) == 0 ? url.substr(base().size()) : url;
    }

    // The page shown in a web view of the in-app browser's width, which scales a page to fit
    // as the in-app pages (the notices' how-to pages, the shop's guidelines) do.
    std::shared_ptr<ui::WebView> shown(const std::string& html, const std::string& url) {
        auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, kPageWidth, kPageHeight});
        web->setScalesPageToFit(true);
        root->view()->addSubview(web);
        web->loadHTMLString(html, url);
        EXPECT_TRUE(waitFor([&] { return !web->isLoading() && !web->document().blocks().empty(); }))
            << url;
        ui::View::layoutPendingViews();
        return web;
    }
    // The smallest text of a page as the web view shows it, in points of the view.
    static double smallestText(const ui::WebView& web) {
        double smallest = 1000;
        for (const auto& block : web.document().blocks()) {
            const std::string& text = block.text.string();
            std::size_t unit = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                if ((byte & 0xc0) == 0x80)
                    continue;  // inside a character
                if (!std::isspace(byte))
                    smallest = std::min(smallest, block.text.fontAt(unit).pointSize());
                unit += byte >= 0xf0 ? 2 : 1;
            }
        }
        return smallest * web.zoomScale();
    }

    // Where a page's forms post and its pictures come from, resolved as a browser does.
    std::vector<std::string> formsAndPictures(const std::string& html, const std::string& url) {
        std::vector<std::string> found;
        static const std::regex attribute(R"re(<(?:form|img)\b[^>]*\s(?:action|src)="([^"]*)")re");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute);
             it != std::sregex_iterator(); ++it) {
            const std::string address =
                foundation::text::replacingAll((*it)[1].str(), "&amp;", "&");
            if (address.rfind("http", 0) == 0)
                found.push_back(address);
            else if (!address.empty() && address[0] == '/')
                found.push_back(base() + address);
            else
                found.push_back(url.substr(0, url.rfind('/') + 1) + address);
        }
        return found;
    }

    // Whether an address stays in this world: a page or file of the service, a mail address,
    // or the application's own address a sign-in page sends the person back to.
    bool withinTheWorld(const std::string& address) const {
        return address.rfind(base() + "/", 0) == 0 || address.rfind("mailto:", 0) == 0 ||
               address.rfind("fblirvanelocal://authorize", 0) == 0;
    }

    // The addresses the world and the application give a person, before any link is followed.
    std::vector<std::string> entries() {
        std::vector<std::string> found = {base() + "/", base() + "/sp_terms.html",
                                          base() + "/faq/ios/index.html",
                                          base() + "/staff_credit/"};
        // The notices' how-to page.
        auto notices = world->get("/notices/get/v1/en/0", {{"API-KEY", "local"}});
        EXPECT_TRUE(notices.json.contains("notices")) << notices.body;
        for (const auto& notice : notices.json["notices"]) {
            auto web = shown(foundation::json::string(notice, "content"), base() + "/");
            for (const auto& link : web->linkURLs())
                found.push_back(link);
            web->removeFromSuperview();
        }
        // The seeded shop's applicant guidelines, in the two languages the application asks.
        const auto shop = world->service->world().db().integer(
            "SELECT id FROM members WHERE user_type = 3 ORDER BY id LIMIT 1");
        EXPECT_TRUE(shop);
        auto seller = world->get("/accounts/get/v3r/" + std::to_string(shop.value_or(0)));
        const std::string premiums =
            foundation::json::string(seller.json["account"], "shopPremiumsUrl");
        EXPECT_FALSE(premiums.empty()) << seller.body;
        for (const char* language : {"en", "zh-Hans", "ja"})
            found.push_back(LRVHookItemCell::guidelineURL(premiums, language));
        // The share page of the newest post.
        auto newest = world->get("/trends/getNewPosts/v2r/0");
        found.push_back(foundation::json::string(newest.json["newPosts"][0], "shareURL"));
        // The offers' pages: the store and a completion.
        auto reader = world->signUp("Reader");
        auto offers = world->get("/rewards/getPointGrantItemList/v1/" + reader.token + "/" +
                                 reader.uuid + "/en/1/1");
        for (const auto& offer : offers.json["pointItems"])
            found.push_back(foundation::json::string(offer, "url"));
        // The page a registration mail links to.
        world->service->world().db().run(
            "INSERT INTO mails(token, member_id, address, purpose, created) VALUES(?, ?, ?, ?, ?)",
            {std::string("pages-mail"), reader.identifier, std::string("reader@example.com"),
             std::string("register"), world->now.load()});
        found.push_back(base() + "/mail/confirm/pages-mail");
        // The networks' sign-in pages.
        found.push_back(base() +
                        "/facebook/dialog/oauth?client_id=lirvanelocal&redirect_uri="
                        "fblirvanelocal%3A%2F%2Fauthorize%2F&state=s1&response_type=code&"
                        "code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&"
                        "code_challenge_method=S256");
        auto token = world->post(
            "/twitter/oauth/request_token", Json::object(),
            {{"Authorization", kits::OAuth1::authorize(
                                   "POST", base() + "/twitter/oauth/request_token", {},
                                   {"lirvane-local", "lirvane-local-secret", "", ""}, "1",
                                   "1767225600", {{"oauth_callback", base() + "/twitteroauth"}})}});
        const auto fields = net::FormURLEncoding::parseQueryString(token.body);
        for (const auto& [name, value] : fields)
            if (name == "oauth_token")
                found.push_back(base() + "/twitter/oauth/authenticate?oauth_token=" + value);
        // What a person reaches by a mistyped or stale address.
        for (const char* missing :
             {"/howto/none.html", "/p/999999", "/shops/999999/premiums", "/mail/confirm/stale"})
            found.push_back(base() + missing);
        return found;
    }
};

TEST_F(WorldPagesJourneyTest, EveryPageFitsTheWebViewAndLeadsOnlyWithinTheWorld) {
    AccountScenes::registerScenes(AccountPortAdapters::make());

    // The FAQ's text, as the FAQ screen shows it: the size every page's text keeps to.
    auto faqPage = world->get("/faq/ios/index.html");
    auto faq = shown(faqPage.body, base() + "/faq/ios/index.html");
    const double faqText = smallestText(*faq);
    EXPECT_EQ(faqText, 16);
    faq->removeFromSuperview();

    std::deque<std::string> waiting;
    for (auto& entry : entries())
        waiting.push_back(entry);
    // The privacy policy's link to the site, as the application shows the policy.
    auto privacy = LRVPrivacyViewController::defaultPrivacyViewController();
    ASSERT_TRUE(privacy);
    auto navigation = std::make_shared<ui::NavigationController>(privacy);
    root->presentViewController(navigation, false);
    ASSERT_TRUE(waitFor([&] { return privacy->webview()->linkURLs().size() == 2; }));
    const auto policyLinks = privacy->webview()->linkURLs();
    EXPECT_EQ(policyLinks[0], base() + "/privacy.html");
    waiting.push_back(policyLinks[0]);
    root->dismissViewControllerAnimated(false);
    advance(1);

    std::set<std::string> seen;
    std::map<std::string, graphics::Image> drawn;  // page → as the web view draws it
    std::set<std::string> patterns;                // the routes the pages came from
    while (!waiting.empty()) {
        std::string url = waiting.front();
        waiting.pop_front();
        url = url.substr(0, url.find('#'));
        if (!seen.insert(url).second)
            continue;
        SCOPED_TRACE(url);
        ASSERT_TRUE(withinTheWorld(url));
        const auto answer = world->get(pathOf(url));
        if (answer.contentType != "text/html; charset=utf-8")
            continue;  // a picture, a file or the application's callback: not a page
        EXPECT_TRUE(ui::WebDocument::parse(answer.body).fitsDeviceWidth())
            << "the page is laid out at a desktop's width";
        auto web = shown(answer.body, url);
        EXPECT_EQ(web->zoomScale(), 1.0);
        EXPECT_EQ(web->document().layoutWidth(), kPageWidth);
        EXPECT_GE(smallestText(*web), faqText);
        for (const auto& link : web->linkURLs()) {
            EXPECT_TRUE(withinTheWorld(link)) << link;
            if (link.rfind(base() + "/", 0) == 0)
                waiting.push_back(link);
        }
        for (const auto& address : formsAndPictures(answer.body, url))
            EXPECT_TRUE(withinTheWorld(address)) << address;
        drawn[pathOf(url)] = display::Screenshot::capture(*web, 1);
        web->removeFromSuperview();
    }

    // Every kind of page the world serves was reached.
    std::set<std::string> reached;
    for (const auto& [path, picture] : drawn) {
        std::string kind = path.substr(0, path.find('?'));
        for (const auto& [prefix, name] : std::vector<std::pair<std::string, std::string>>{
                 {"/p/", "/p/:post"},
                 {"/mail/confirm/", "/mail/confirm/:token"},
                 {"/offers/", "/offers/:offer"},
                 {"/shops/", "/shops/:seller/premiums"},
                 {"/howto/", "/howto/:page"}})
            if (kind.rfind(prefix, 0) == 0)
                kind = name;
        reached.insert(kind);
    }
    EXPECT_EQ(reached, (std::set<std::string>{
                           "/", "/faq/ios/answer/lirvaneAccount.html", "/faq/ios/index.html",
                           "/facebook/dialog/oauth", "/howto/:page", "/mail/confirm/:token",
                           "/offers/:offer", "/p/:post", "/privacy.html", "/shops/:seller/premiums",
                           "/sp_terms.html", "/staff_credit/", "/twitter/oauth/authenticate"}));

    // The pages side by side, in the order of their addresses, with their random parts (the
    // mail's token, the Twitter request's) the same from run to run.
    constexpr int kColumns = 5;
    constexpr double kGap = 8;
    const int rows = int((drawn.size() + kColumns - 1) / kColumns);
    graphics::Context sheet(
        {kColumns * (kPageWidth + kGap) + kGap, rows * (kPageHeight + kGap) + kGap}, true, 1);
    sheet.setFillColor(graphics::Color::rgb255(128, 128, 128));
    sheet.fillRect({0, 0, sheet.size().width, sheet.size().height});
    int index = 0;
    for (const auto& [path, picture] : drawn) {
        const double x = kGap + (index % kColumns) * (kPageWidth + kGap);
        const double y = kGap + (index / kColumns) * (kPageHeight + kGap);
        sheet.drawImageInRect(picture, {x, y, kPageWidth, kPageHeight});
        ++index;
    }
    EXPECT_TRUE(testsupport::matchesScreenshot(sheet.makeImage(), "journey/world_pages.png"));
}

}  // namespace
