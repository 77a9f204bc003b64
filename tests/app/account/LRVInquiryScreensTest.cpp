// The inquiry categories and details: rows and their heights, the language fallback, and
// what each composer result does.

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVInquiry.h"
#include "app/account/LRVInquiryCategoriesViewController.h"
#include "app/account/LRVInquiryDetailsViewController.h"
#include "app/account/LRVInquiryTableViewCell.h"
#include "app/service/LRVAccountTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;
using Text = std::optional<std::string>;

// The fixture keeps the presented flow in `flow`, which open() fills and details() pushes onto, so
// a test has to call open() before details(). The tests also compare `flow` with topPresented() to
// tell whether the flow is still up.
class LRVInquiryScreensTest : public accountscreens::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The two languages differ in length so that row counts tell them apart: English has two
        // entries and Japanese one. The second English entry has a number as category and a string
        // as details, and the first has a 7 among its lines, so values of the wrong kind are
        // served along with good ones.
        serveInquiries(
            Json{{"inquiryFormats",
                  {{"en", Json::array({{{"category", "Using the app"},
                                        {"details", Json::array({"Posting photos", 7, "Filters"})}},
                                       {{"category", 12}, {"details", "not a list"}}})},
                   {"ja", Json::array({{{"category", "アプリの使い方"},
                                        {"details", Json::array({"投稿"})}}})}}}});
    }
    void serveInquiries(const Json& file) {
        service->route("GET", "/storage/lirvane-settings/JSON/ios/inquiry.json",
                       testsupport::CannedResponse::json(file));
    }
    // The flow presented over the root, its download landed.
    std::shared_ptr<LRVInquiryCategoriesViewController> open() {
        flow = LRVInquiryCategoriesViewController::
            inquiryCategoriesNavigationsControllerFromStoryBoard();
        // A fatal ASSERT needs a function returning void, so this helper records the failure and
        // then returns null by hand. Callers that use the result check it again.
        EXPECT_NE(flow, nullptr);
        if (!flow)
            return nullptr;
        root->presentViewController(flow, false);
        auto categories = std::dynamic_pointer_cast<LRVInquiryCategoriesViewController>(
            flow->topViewController());
        // The rows come from the download, so the screen is handed back only after the progress
        // overlay has gone and any transition has had a second to finish. Reading the table
        // earlier could find it empty.
        EXPECT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
        advance(1);
        return categories;
    }
    // Builds the screen straight from a dictionary instead of tapping a category row, so a test
    // can use inquiries that the served list does not hold. The inquiry is set before the push, so
    // it is in place by the time the screen appears.
    std::shared_ptr<LRVInquiryDetailsViewController> details(const Json& inquiry) {
        auto screen =
            std::make_shared<LRVInquiryDetailsViewController>(AccountPortAdapters::make());
        screen->setInquiry(LRVInquiry::initWithDictionary(inquiry));
        flow->pushViewController(screen, false);
        advance(1);
        return screen;
    }
    // Follows the chain of presented controllers from the window's root. With nothing presented
    // the answer is the root itself, which is how the tests recognise a closed flow.
    std::shared_ptr<ui::ViewController> topPresented() const {
        std::shared_ptr<ui::ViewController> top = window->rootViewController();
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        return top;
    }

    std::shared_ptr<ui::NavigationController> flow;
};

TEST_F(LRVInquiryScreensTest, OneLineRowsAre44HighWithTheTextCentredLongerOnesGrow) {
    auto categories = open();
    ASSERT_NE(categories, nullptr);
    auto& table = *categories->tableView();
    auto cell = std::make_shared<LRVInquiryTableViewCell>(ui::TableViewCellStyle::Default, "x");
    cell->setDetail("Filters");
    // Measuring also lays out the label, so its frame is read after this call. `label` is a copy
    // of that frame and has to be fetched again after the second measuring.
    double height = cell->heightForTableView(table);
    EXPECT_EQ(height, 44);
    auto label = cell->titleLabel()->frame();
    // A label under 24 points is centred in a row of 44: one 20 high would sit at y = (44 - 20) /
    // 2 = 12.
    EXPECT_LT(label.height(), 24);
    EXPECT_DOUBLE_EQ(label.y(), (44 - label.height()) / 2);
    EXPECT_EQ(label.x(), 15);

    cell->setDetail(
        "My photos do not appear on the timeline of my friends after I post them, even after "
        "waiting a day and restarting the application");
    height = cell->heightForTableView(table);
    label = cell->titleLabel()->frame();
    // From 24 points on, the label stays at y = 10 and the row grows with it to the label's height
    // plus 21, so a label of 60 makes a row of 81. The width leaves 15 points free on either side,
    // hence the 30.
    EXPECT_GE(label.height(), 24);
    EXPECT_EQ(label.y(), 10);
    EXPECT_DOUBLE_EQ(height, label.height() + 21);
    EXPECT_LE(label.width(), table.bounds().width() - 30);
}

TEST_F(LRVInquiryScreensTest, CategoriesOfTheLanguageElseEnglishAndOddValuesShowEmpty) {
    struct Case {
        const char* language;
        std::vector<std::string> titles;
    };
    // French is not in the served file and falls back to the two English entries. The one whose
    // category is the number 12 keeps its row but shows an empty title, so row numbers still match
    // the entries.
    const Case cases[] = {
        {"ja", {"アプリの使い方"}},
        {"fr", {"Using the app", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set before open(), since the categories are picked for it when the flow
        // loads.
        foundation::Config::shared().set("languages", Json::array({c.language}));
        auto categories = open();
        ASSERT_NE(categories, nullptr);
        EXPECT_EQ(categories->title(), Text(localizedString("INQUIRY_CATEGORY_TITLE")));
        auto& table = *categories->tableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), long(c.titles.size()));
        for (std::size_t row = 0; row < c.titles.size(); ++row) {
            auto cell = std::dynamic_pointer_cast<LRVInquiryTableViewCell>(
                table.cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(long(row), 0)));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->titleLabel()->text(), Text(c.titles[row]));
        }
        // Closing brings the root back to the top, so the next language starts with a fresh flow
        // instead of presenting over the old one.
        ASSERT_TRUE(tapOn("Close"));
        advance(1);
        EXPECT_EQ(topPresented(), root);
    }
    // Config is shared by the whole process, so the language is cleared here to keep it out of
    // later tests.
    foundation::Config::shared().set("languages", nullptr);
}

TEST_F(LRVInquiryScreensTest, DetailsListOnlyTextLines) {
    auto categories = open();
    auto withText = details({{"category", "Using the app"},
                             {"details", Json::array({"Posting photos", 7, "Filters"})}});
    // The 7 is dropped and the remaining lines keep their order, so the row count follows the
    // filtered list (2) and not the served one (3).
    EXPECT_EQ(withText->details(), (std::vector<std::string>{"Posting photos", "Filters"}));
    EXPECT_EQ(withText->tableView()->numberOfRowsInSection(0), 2);
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    EXPECT_EQ(flow->topViewController(), categories);
}

TEST_F(LRVInquiryScreensTest, ACategoryWithoutDetailLinesStillLeadsToTheMail) {
    foundation::Config::shared().set("mail.canSend", true);
    for (const Json& lines : {Json::array(), Json("not a list"), Json::array({7})}) {
        SCOPED_TRACE(lines.dump());
        // Only the `flow` that open() stores is needed here, as details() pushes onto it.
        open();
        auto screen = details({{"category", "Other"}, {"details", lines}});
        auto& table = *screen->tableView();
        ASSERT_EQ(table.numberOfRowsInSection(0), 1);
        auto cell = std::dynamic_pointer_cast<LRVInquiryTableViewCell>(
            table.cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(0, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text(), Text("Write to us about this"));
        ASSERT_TRUE(tapOn("Write to us about this"));
        advance(1);
        auto mail = std::dynamic_pointer_cast<ui::MailComposeViewController>(topPresented());
        ASSERT_NE(mail, nullptr);
        EXPECT_NE(mail->message().body.find("Other"), std::string::npos);
        EXPECT_EQ(mail->message().body.find("Write to us"), std::string::npos);
        // Dismissing from the root takes down the composer and the flow beneath it together,
        // leaving a clear root for the next kind of list.
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
    foundation::Config::shared().set("mail.canSend", nullptr);
}

TEST_F(LRVInquiryScreensTest, EachComposerResultDoesWhatItShould) {
    accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
    const Json inquiry = {{"category", "Using the app"}, {"details", Json::array({"Filters"})}};
    // The mail and message composers report results in two separate enums, so the code is stored
    // as an int and cast back to the right one, as `mail` tells. The last three fields are the
    // expected outcome.
    struct Case {
        const char* name;
        bool mail;
        int result;  // the composer's own code
        bool flowCloses;
        bool composerStays;
        bool failureAlert;
    };
    const Case cases[] = {
        {"mail cancelled", true, int(ui::MailComposeResult::Cancelled), false, false, false},
        {"mail saved", true, int(ui::MailComposeResult::Saved), false, false, false},
        {"mail sent", true, int(ui::MailComposeResult::Sent), true, false, false},
        {"mail failed", true, int(ui::MailComposeResult::Failed), false, true, true},
        {"message cancelled", false, int(ui::MessageComposeResult::Cancelled), false, false, false},
        {"message sent", false, int(ui::MessageComposeResult::Sent), true, false, false},
        {"message failed", false, int(ui::MessageComposeResult::Failed), false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting before and after makes each case independent of the stamps that earlier cases
        // left behind.
        std::size_t sentBefore = stampsOf("3760").size();
        // With mail allowed the screen presents the mail composer, and without it the message
        // composer, so this one switch picks which of the two is tested.
        foundation::Config::shared().set("mail.canSend", c.mail);
        open();
        auto screen = details(inquiry);
        screen->sendInquiryWithDetail("Filters");
        advance(1);
        auto composer = topPresented();
        if (c.mail) {
            auto mail = std::dynamic_pointer_cast<ui::MailComposeViewController>(composer);
            ASSERT_NE(mail, nullptr);
            EXPECT_EQ(
                mail->message().toRecipients,
                std::vector<std::string>{LRVInquiryDetailsViewController::supportMailAddress()});
            EXPECT_FALSE(mail->message().subject);
            // The result is reported by calling the delegate method directly, so nothing is really
            // sent and each outcome can be produced at will. The composer is still presented at
            // this point, and closing it or leaving it up is the screen's decision.
            screen->mailComposeController(*mail, ui::MailComposeResult(c.result), std::nullopt);
        } else {
            auto message = std::dynamic_pointer_cast<ui::MessageComposeViewController>(composer);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(
                message->recipients(),
                std::vector<std::string>{LRVInquiryDetailsViewController::supportMailAddress()});
            EXPECT_NE(message->body().find("Filters"), std::string::npos);
            screen->messageComposeViewController(*message, ui::MessageComposeResult(c.result));
        }
        advance(2);
        // Only a sent inquiry is stamped, by mail or by message. Cancelling, saving and failing
        // add nothing.
        EXPECT_EQ(stampsOf("3760").size() - sentBefore, c.flowCloses ? 1u : 0u);
        // There are three end states. Sending closes the whole flow, failure leaves the composer
        // up so that the text is not lost, and cancelling or saving closes just the composer and
        // returns to the flow. The alert is not part of the presented chain, so the composer still
        // counts as the top one beneath it.
        if (c.flowCloses)
            EXPECT_EQ(topPresented(), root);
        else if (c.composerStays)
            EXPECT_EQ(topPresented(), composer);
        else
            EXPECT_EQ(topPresented(), flow);
        // A sent message is confirmed once the flow has gone.
        EXPECT_EQ(alertMessage(), c.failureAlert ? localizedString("ALERT_BODY_MAIL_FAILED")
                                  : c.flowCloses ? "Your message was sent."
                                                 : "");
        // The failure alert has a title and the confirmation has none. Whichever is showing is
        // dismissed, or the next case would read its text as its own.
        if (auto alert = KVTCustomAlertView::currentAlertView()) {
            EXPECT_EQ(alert->title(),
                      c.failureAlert ? Text(localizedString("ALERT_TITLE_MAIL_FAILED")) : Text());
            alert->dismiss();
        }
        // After a sent message the flow has already gone, so there is only something to dismiss in
        // the other cases.
        if (topPresented() != root)
            root->dismissViewControllerAnimated(false);
        advance(1);
    }
    foundation::Config::shared().set("mail.canSend", nullptr);
}

TEST_F(LRVInquiryScreensTest, WithoutAnyComposerTheAlertAndTheStampByMembership) {
    foundation::Config::shared().set("mail.canSend", false);
    foundation::Config::shared().set("messages.canSend", false);
    const Json inquiry = {{"category", "Using the app"}, {"details", Json::array({"Filters"})}};
    // The device-only pass has to come first, because becoming a member is not undone between the
    // passes.
    for (bool member : {false, true}) {
        SCOPED_TRACE(member ? "member" : "device only");
        if (member)
            accounttest::becomeMember(accounts->addMember({.displayName = "Alice"}));
        open();
        auto screen = details(inquiry);
        ASSERT_TRUE(tapOn("Filters"));
        advance(1);
        EXPECT_EQ(alertMessage(), localizedString("ALERT_BODY_CAN_NOT_MAIL"));
        // With neither composer available the alert is all that happens: nothing is presented and
        // the flow stays open beneath it.
        EXPECT_EQ(topPresented(), flow);
        // After the device-only pass there is one 3750 and no 3590. After the member pass there is
        // still one 3750, and one 3590 beside it.
        EXPECT_EQ(stampsOf("3750").size(), 1u);
        EXPECT_EQ(stampsOf("3590").size(), member ? 1u : 0u);
        KVTCustomAlertView::currentAlertView()->dismiss();
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
    foundation::Config::shared().set("mail.canSend", nullptr);
    foundation::Config::shared().set("messages.canSend", nullptr);
}

}  // namespace
