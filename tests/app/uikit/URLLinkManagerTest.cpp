#include "app/uikit/URLLinkManager.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "UikitTestSupport.h"
#include "app/uikit/CommonWebViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "support/ChildProcess.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

class URLLinkManagerTest : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first, so that the site address is written into the fresh sandbox.
        WindowFixture::SetUp();
        service.route("GET", "/", CannedResponse::text("<html></html>", "text/html"));
        foundation::Config::shared().set("site.baseURL", service.baseURL());
    }
    testsupport::StandInService service;
};

TEST_F(URLLinkManagerTest, TheProbeAnswersOnTheMainQueueAfterTheCallerReturns) {
    int yes = 0, no = 0;
    URLLinkManager::isConnectedToInternetWhenYES([&] { ++yes; }, [&] { ++no; });
    // Neither callback may run inside the call itself. Both refer to the local counters, so the
    // wait below must finish before the test returns.
    EXPECT_EQ(yes + no, 0);
    ASSERT_TRUE(runUntil([&] { return yes + no > 0; }));
    EXPECT_EQ(yes, 1);

    // The probe address takes precedence over the site address set in the fixture, which still
    // answers.
    foundation::Config::shared().set("site.probeURL", testsupport::refusedURL() + "/");
    std::optional<foundation::Error> failure;
    URLLinkManager::checkOnLine([&] { ++yes; }, [&](const foundation::Error& e) { failure = e; });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure->domain, foundation::kURLErrorDomain);
    // Still 1 from the first probe: a failure doesn't also report success.
    EXPECT_EQ(yes, 1);
}

TEST_F(URLLinkManagerTest, LinksOpenInTheCommonWebPageOnTheCallersStack) {
    auto screen = std::make_shared<ui::ViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    window->setRootViewController(navigation);
    URLLinkManager::showURLLinkWebView(screen, service.url("/article"));
    // The page is pushed only once the probe has answered, so the stack holds one screen until
    // then.
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto page = std::dynamic_pointer_cast<CommonWebViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->kindStr(), "f");
    EXPECT_EQ(page->openURL(), service.url("/article"));
    EXPECT_TRUE(page->transNavi());

    // Offline: the alert, and no page.
    foundation::Config::shared().set("site.probeURL", testsupport::refusedURL() + "/");
    // The call comes from the page just opened, which is on the same stack; the count of 2 at the
    // end shows that nothing was pushed on top of it.
    URLLinkManager::showURLLinkWebView(page, service.url("/other"));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto alert = KVTCustomAlertView::currentAlertView();
    EXPECT_EQ(alert->message(), foundation::localizedString("SNSWELCOME_PAGE_DISPLAY_ERROR"));
    EXPECT_EQ(alert->maskType(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(URLLinkManagerTest, LinksAreSetApartFromTheWordsBeforeThem) {
    struct Case {
        std::optional<std::string> text;
        std::string cleaned;
    };
    // A lower-case scheme gets one space before it unless it opens the text or already follows
    // white space, a line end included. A scheme with capitals is rewritten in lower case, and
    // gets its space even at the very start, while the rest of the address keeps its case. That
    // leading space survives, so the ends are trimmed before the spaces go in.
    const Case cases[] = {
        {std::nullopt, ""},
        {" \n\t ", ""},
        {"see:http://a.jp", "see: http://a.jp"},
        {"see http://a.jp", "see http://a.jp"},
        {"see  http://a.jp", "see  http://a.jp"},
        {"http://a.jp first", "http://a.jp first"},
        {"line\nhttp://a.jp", "line\nhttp://a.jp"},
        {"wordhttps://b.jp and xhttp://c.jp", "word https://b.jp and x http://c.jp"},
        {"HTTP://A.jp", " http://A.jp"},
        {"aHtTp://x", "a http://x"},
        {"  padded http://a.jp  ", "padded http://a.jp"},
        {"no links here", "no links here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<nil>"));
        EXPECT_EQ(URLLinkManager::getStringForAttributedString(c.text), c.cleaned);
        EXPECT_EQ(URLLinkManager::getAttributedString(c.text).string(), c.cleaned);
    }
    EXPECT_EQ(URLLinkManager::inputSpaceProtocol("http://", "ahttp://b"), "a http://b");
}

TEST_F(URLLinkManagerTest, TheHeightIsThatOfALinkLabelOfTheCleanedText) {
    // The link is glued to the word before it on purpose, so the cleaned text is one space longer
    // than this one.
    std::string text = "A photo of the harbourhttp://example.com/harbour at dawn, with boats.";
    float height =
        URLLinkManager::getLinkLabelHeight(text, 14, graphics::LineBreakMode::WordWrap, 200);
    // The method returns a float, so the label's own height is narrowed to match before comparing.
    EXPECT_FLOAT_EQ(height, static_cast<float>(ui::LinkLabel::heightForText(
                                URLLinkManager::getStringForAttributedString(text), 14,
                                graphics::LineBreakMode::WordWrap, 200)));
    EXPECT_GT(height, URLLinkManager::getLinkLabelHeight("short", 14,
                                                         graphics::LineBreakMode::WordWrap, 200));
    // Missing text cleans to an empty string, which takes no height at all.
    EXPECT_FLOAT_EQ(URLLinkManager::getLinkLabelHeight(std::nullopt, 14,
                                                       graphics::LineBreakMode::WordWrap, 200),
                    0);
}

}  // namespace
