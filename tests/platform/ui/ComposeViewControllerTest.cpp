/*
 * Drives the post composer from outside, by service type, and checks what a user's Post or Cancel
 * leaves behind. Content goes in before the sheet is presented, since showing it locks the
 * content. A post calls the completion handler with the result and writes a JSON file that the
 * test reads back. With a handler set, the handler dismisses the sheet; without one, the sheet
 * dismisses itself.
 */
#include "platform/ui/ComposeViewController.h"

#include <fstream>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/kits/Outbox.h"

namespace {

class ComposeViewControllerTest : public uitest::PresentingFixture {};

TEST_F(ComposeViewControllerTest, Availability) {
    EXPECT_TRUE(ui::ComposeViewController::isAvailableForServiceType(ui::kServiceTypeTwitter));
    EXPECT_TRUE(ui::ComposeViewController::isAvailableForServiceType(ui::kServiceTypeFacebook));
    EXPECT_FALSE(ui::ComposeViewController::isAvailableForServiceType(ui::kServiceTypeSinaWeibo));
    // This service is unavailable until the configuration says otherwise, so the same query is
    // made before and after the change.
    foundation::Config::shared().set("social.sinaweibo.available", true);
    EXPECT_TRUE(ui::ComposeViewController::isAvailableForServiceType(ui::kServiceTypeSinaWeibo));
    EXPECT_FALSE(ui::ComposeViewController::isAvailableForServiceType("myspace"));
    EXPECT_EQ(ui::ComposeViewController::composeViewControllerForServiceType("myspace"), nullptr);
}

TEST_F(ComposeViewControllerTest, PostKeepsTextLinksAndImageThenHandlerDismisses) {
    auto sheet =
        ui::ComposeViewController::composeViewControllerForServiceType(ui::kServiceTypeTwitter);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->setInitialText("Look at this"));
    EXPECT_TRUE(sheet->addURL("http://example.com/p/1"));
    EXPECT_TRUE(sheet->addImage(graphics::Image(8, 8)));
    std::vector<ui::ComposeViewControllerResult> results;
    // Held weakly, so the handler that the presented sheet keeps does not in turn keep its
    // presenter alive.
    std::weak_ptr<ui::ViewController> weakRoot = root;
    sheet->setCompletionHandler([&](ui::ComposeViewControllerResult r) {
        results.push_back(r);
        if (auto r0 = weakRoot.lock())
            r0->dismissViewControllerAnimated(true);
    });
    root->presentViewController(sheet, true);
    advance(1);
    // Once shown, the content belongs to the user.
    EXPECT_FALSE(sheet->setInitialText("other"));
    EXPECT_FALSE(sheet->addURL("http://example.com/other"));

    sheet->pressPost();
    ASSERT_EQ(results,
              std::vector<ui::ComposeViewControllerResult>{ui::ComposeViewControllerResult::Done});
    ASSERT_TRUE(sheet->postedFile().has_value());
    std::ifstream in(*sheet->postedFile());
    const Json post = Json::parse(in);
    EXPECT_EQ(post["service"], "twitter");
    EXPECT_EQ(post["text"], "Look at this");
    EXPECT_EQ(post["urls"], Json::array({"http://example.com/p/1"}));
    // An assertion that stops the test, because images[0] is read next; the entry is a file name
    // relative to the outbox folder.
    ASSERT_EQ(post["images"].size(), 1u);
    EXPECT_TRUE(
        std::filesystem::exists(kits::Outbox::folder() / post["images"][0].get<std::string>()));
    // The handler asked for an animated dismissal, so time must pass before the presenter lets go
    // of the sheet.
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ComposeViewControllerTest, CancelWithoutHandlerDismissesItself) {
    auto sheet =
        ui::ComposeViewController::composeViewControllerForServiceType(ui::kServiceTypeFacebook);
    root->presentViewController(sheet, false);
    sheet->pressCancel();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(sheet->postedFile().has_value());
}

}  // namespace
