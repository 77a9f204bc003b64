/*
 * Checks how a file is offered to the applications registered for its type and handed to the one
 * chosen. Registration is static and takes a name, the accepted types and a handler; a controller
 * made for a path then matches its own UTI against those types. The tests present the menu, press
 * one of its buttons, let time run, and compare what the handler and the delegate recorded.
 */
#include "platform/ui/DocumentInteractionController.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/ActionSheet.h"

namespace {

class RecordingDocumentDelegate : public ui::DocumentInteractionControllerDelegate {
  public:
    // One list for all the callbacks, so that their order can be compared as well as their number.
    std::vector<std::string> calls;
    void documentInteractionControllerWillPresentOpenInMenu(
        ui::DocumentInteractionController&) override {
        calls.push_back("willPresent");
    }
    void documentInteractionControllerDidDismissOpenInMenu(
        ui::DocumentInteractionController&) override {
        calls.push_back("didDismiss");
    }
    void documentInteractionControllerWillBeginSendingToApplication(
        ui::DocumentInteractionController&, const std::string& app) override {
        calls.push_back("willSend " + app);
    }
    void documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                 const std::string& app) override {
        calls.push_back("didSend " + app);
    }
};

class DocumentInteractionControllerTest : public uitest::PresentingFixture {};

TEST_F(DocumentInteractionControllerTest, OpenInMenuHandsTheFileToTheChosenApplication) {
    std::vector<std::string> received;
    // The handler captures `received` by reference, so it must not be called once this test has
    // returned.
    ui::DocumentInteractionController::registerApplication(
        "Instagram", {"com.instagram.photo"},
        [&](const std::filesystem::path& file, const std::string& uti, const Json&) {
            received.push_back(file.filename().string() + " " + uti);
            return true;
        });
    // Accepts a different type, so it must not appear in the list or the menu below. Its empty
    // handler is never reached here.
    ui::DocumentInteractionController::registerApplication("Viewer", {"public.jpeg"}, {});

    auto controller =
        ui::DocumentInteractionController::interactionControllerWithURL("/tmp/x/photo.igo");
    controller->setUTI("com.instagram.photo");
    auto delegate = std::make_shared<RecordingDocumentDelegate>();
    controller->setDelegate(delegate);
    EXPECT_EQ(controller->applications(), std::vector<std::string>{"Instagram"});

    ASSERT_TRUE(controller->presentOpenInMenuFromRect(root->view()->frame(), root->view(), true));
    ASSERT_TRUE(controller->isMenuVisible());
    auto menu = controller->menu();
    // One button for the matching application and one to cancel.
    ASSERT_EQ(menu->numberOfButtons(), 2);
    EXPECT_EQ(menu->buttonTitleAtIndex(0), std::optional<std::string>("Instagram"));
    menu->pressButtonAtIndex(0);
    advance(1);
    EXPECT_EQ(received, std::vector<std::string>{"photo.igo com.instagram.photo"});
    // The whole sending falls between the two menu calls: didDismiss comes last, after didSend.
    const std::vector<std::string> expected = {"willPresent", "willSend Instagram",
                                               "didSend Instagram", "didDismiss"};
    EXPECT_EQ(delegate->calls, expected);
    EXPECT_FALSE(controller->isMenuVisible());
}

// Registers nothing itself, so it holds only while no registration from another test remains.
// Sending by name must fail as well, without any menu involved.
TEST_F(DocumentInteractionControllerTest, NoApplicationForTheTypeShowsNoMenu) {
    auto controller =
        ui::DocumentInteractionController::interactionControllerWithURL("/tmp/x/photo.igo");
    controller->setUTI("com.instagram.photo");
    EXPECT_FALSE(controller->presentOpenInMenuFromRect(root->view()->frame(), root->view(), true));
    EXPECT_FALSE(controller->sendToApplication("Instagram"));
}

TEST_F(DocumentInteractionControllerTest, CancelClosesTheMenuWithoutSending) {
    int sent = 0;
    ui::DocumentInteractionController::registerApplication(
        "Instagram", {"com.instagram.photo"}, [&](const auto&, const auto&, const auto&) {
            ++sent;
            return true;
        });
    auto controller =
        ui::DocumentInteractionController::interactionControllerWithURL("/tmp/x/photo.igo");
    controller->setUTI("com.instagram.photo");
    auto delegate = std::make_shared<RecordingDocumentDelegate>();
    controller->setDelegate(delegate);
    ASSERT_TRUE(controller->presentOpenInMenuFromRect({}, root->view(), false));
    // The index is asked of the menu, since it depends on how many applications are listed before
    // it.
    controller->menu()->pressButtonAtIndex(controller->menu()->cancelButtonIndex());
    advance(1);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willPresent", "didDismiss"}));
}

}  // namespace
