/*
 * Checks how LinkLabel finds, styles and follows links in its text. Links are either detected in
 * the text or placed by the caller with a UTF-16 range; a tap that lands on one asks the delegate,
 * whose yes opens the address outside and whose no keeps it in. Taps are aimed by measuring the
 * text in the label's own font, so a label has to be sized by makeLabel before pointAt is used.
 */
#include "platform/ui/LinkLabel.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/TextLayout.h"
#include "platform/kits/DesktopHandoff.h"

namespace {

// Notes each link it is asked about and answers with `follow`, which is no unless a test changes
// it. An empty `color` names no colour of its own.
class RecordingLinkDelegate : public ui::LinkLabelDelegate {
  public:
    std::vector<std::string> asked;
    bool follow = false;
    std::optional<graphics::Color> color;
    std::optional<graphics::Color> linkLabelColorForLink(ui::LinkLabel&,
                                                         const std::string&) override {
        return color;
    }
    bool linkLabelShouldFollowLink(ui::LinkLabel&, const std::string& url) override {
        asked.push_back(url);
        return follow;
    }
};

class LinkLabelTest : public uitest::UiFixture {
  protected:
    std::shared_ptr<ui::LinkLabel> makeLabel(const std::string& text) {
        auto label = std::make_shared<ui::LinkLabel>(ui::Rect(0, 0, 300, 0));
        label->setFont(graphics::Font::systemFont(14));
        label->setNumberOfLines(0);
        label->setText(text);
        // Replaces the height of 0 with that of the text, so it comes after the font and the text
        // are set; pointAt takes half of this height.
        label->sizeToFit();
        return label;
    }
    // A point inside the character at `index` (UTF-16) of the label's one-line text.
    ui::Point pointAt(const ui::LinkLabel& label, const std::string& text, std::size_t index) {
        // The width of the text before the character gives its left edge, and 2 more lands inside
        // it. For index 7 of "hello id123 world" that is the width of "hello i" plus 2, on the d
        // of the link.
        const double before = graphics::TextLayout::sizeOfLine(
                                  foundation::utf16::substringTo(text, index), label.font())
                                  .width;
        return {before + 2, label.bounds().height() / 2};
    }
};

TEST_F(LinkLabelTest, DetectsWebLinksOnlyWhenAsked) {
    auto label = makeLabel("see www.example.com/a, or https://example.org/x?y=1.");
    EXPECT_TRUE(label->links().empty());
    label->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    const auto links = label->links();
    ASSERT_EQ(links.size(), 2u);
    // A bare www address gets a scheme in its url, while the range stays that of the shown text:
    // it starts after the 4 units of "see " and runs 17, leaving out the comma.
    EXPECT_EQ(links[0].url, "http://www.example.com/a");
    EXPECT_EQ(links[0].range, (graphics::TextRange{4, 17}));
    EXPECT_EQ(links[1].url, "https://example.org/x?y=1");
}

TEST_F(LinkLabelTest, PlacedLinksInUtf16RangesAreColouredAndUnderlined) {
    const std::string text = "😀 #タグ and id123";
    auto label = makeLabel(text);
    // The emoji takes two UTF-16 units, so # is at 3 and id123 at 11; counting characters would
    // give 2 and 10.
    label->addLinkToURL("%23%E3%82%BF%E3%82%B0", {3, 3});
    label->addLinkToURL("id123", {11, 5});
    auto delegate = std::make_shared<RecordingLinkDelegate>();
    delegate->color = graphics::Color(0.91, 0.07, 0.49);
    label->setDelegate(delegate);
    const auto shown = label->displayedText();
    EXPECT_EQ(shown.linkAt(4), std::optional<std::string>("%23%E3%82%BF%E3%82%B0"));
    EXPECT_EQ(shown.colorAt(4), graphics::Color(0.91, 0.07, 0.49));
    EXPECT_EQ(shown.underlineAt(12), graphics::UnderlineStyle::Single);
    // Unit 7 is the a of "and", past the first link, which covers 3 to 5.
    EXPECT_FALSE(shown.linkAt(7).has_value());
    // A new text drops the placed links.
    label->setText("plain");
    EXPECT_TRUE(label->links().empty());
}

TEST_F(LinkLabelTest, TapOnALinkAsksTheDelegate) {
    const std::string text = "hello id123 world";
    auto label = makeLabel(text);
    label->addLinkToURL("id123", {6, 5});
    auto delegate = std::make_shared<RecordingLinkDelegate>();
    label->setDelegate(delegate);

    EXPECT_FALSE(label->tapAtPoint(pointAt(*label, text, 1)));
    // True means that the tap hit a link, not that the link was followed: the delegate says no
    // here.
    EXPECT_TRUE(label->tapAtPoint(pointAt(*label, text, 7)));
    EXPECT_EQ(delegate->asked, std::vector<std::string>{"id123"});
    // Answering no keeps the link inside the application.
    EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
}

TEST_F(LinkLabelTest, FollowedLinkOpensOutside) {
    const std::string text = "go to http://example.com now";
    auto label = makeLabel(text);
    label->setEnabledTextCheckingTypes(ui::LinkLabel::TextCheckingTypeLink);
    auto delegate = std::make_shared<RecordingLinkDelegate>();
    delegate->follow = true;
    label->setDelegate(delegate);
    std::vector<std::string> desktop;
    kits::DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        if (open)
            desktop.push_back(url);
        return true;
    });
    ui::Application::sharedApplication().connectToDesktop();
    // Index 10 is the colon after http, inside the link that starts at 6.
    EXPECT_TRUE(label->tapAtPoint(pointAt(*label, text, 10)));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
              std::vector<std::string>{"http://example.com"});
    EXPECT_EQ(desktop, std::vector<std::string>{"http://example.com"});
}

TEST_F(LinkLabelTest, TouchThroughTheWindowTapsTheLink) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = showInWindow(root);
    const std::string text = "hello id123 world";
    auto label = makeLabel(text);
    label->addLinkToURL("id123", {6, 5});
    auto delegate = std::make_shared<RecordingLinkDelegate>();
    label->setDelegate(delegate);
    label->setFrame(ui::Rect(0, 100, 300, label->bounds().height()));
    root->view()->addSubview(label);
    const ui::Point p = pointAt(*label, text, 7);
    // pointAt works in the label's own coordinates, so the label's y of 100 is added for the
    // window.
    window->tap({p.x, 100 + p.y});
    EXPECT_EQ(delegate->asked, std::vector<std::string>{"id123"});
}

TEST_F(LinkLabelTest, HeightAtAWidthWithCharacterWrapping) {
    const std::string text =
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    const double one = ui::LinkLabel::heightForText("a", 12, ui::LineBreakMode::CharWrap, 100);
    const double many = ui::LinkLabel::heightForText(text, 12, ui::LineBreakMode::CharWrap, 100);
    EXPECT_GT(one, 0);
    // Text without spaces has to break too; three lines are a lower bound that needs no exact
    // glyph widths.
    EXPECT_GE(many, one * 3);
    // Empty text takes no height at all, not that of one blank line.
    EXPECT_EQ(ui::LinkLabel::heightForText("", 12, ui::LineBreakMode::WordWrap, 100), 0);
}

}  // namespace
