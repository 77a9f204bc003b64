// What the explorer's eyes report, on small windows made for each kind of finding: each kind
// is found where a person would see the fault, and not where the same views are sound.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenInspector.h"
#include "app/service/User.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace {

// One row, a loading row's: its text alone, no spinner going.
struct LoadingRowSource : ui::TableViewDataSource {
    // Read when a cell is made, so it has to be set before the table asks for its row.
    std::string text;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView&, const ui::IndexPath&) override {
        // A fresh cell on each call rather than a dequeued one, so no text is left over from an
        // earlier row.
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(text);
        return cell;
    }
};

// The helpers add their views to whatever `window` points at, and finds() inspects that same
// window. Assigning a new window therefore starts a clean screen in the middle of a test. Views
// added later lie in front of earlier ones, so the order of the calls decides what covers what.
class ScreenInspectorTest : public testsupport::Fixture {
  public:
    std::shared_ptr<ui::Window> window = shownWindow();
    // Holds the sources until the fixture ends, since loadingRow() keeps only a local pointer to
    // the one it makes.
    std::vector<std::shared_ptr<LoadingRowSource>> sources;

    void loadingRow(ui::TableView& table, const std::string& text) {
        auto source = std::make_shared<LoadingRowSource>();
        source->text = text;
        sources.push_back(source);
        table.setDataSource(source);
    }

    // Static because it needs nothing from the fixture: it runs as a member initializer and again
    // wherever a test wants an empty screen.
    static std::shared_ptr<ui::Window> shownWindow() {
        auto made = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        made->setHidden(false);
        return made;
    }

    std::shared_ptr<ui::Button> button(const ui::Rect& frame, const std::string& title) {
        auto made = std::make_shared<ui::Button>(frame);
        made->setTitle(title, ui::ControlStateNormal);
        made->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
        made->setAccessibilityLabel(title);
        window->addSubview(made);
        return made;
    }
    // A member's name in a list's type, cut at its end when it does not fit.
    std::shared_ptr<ui::Label> name(const ui::Rect& frame, const std::string& text) {
        auto made = std::make_shared<ui::Label>(frame);
        made->setFont(graphics::Font::boldSystemFont(14));
        made->setText(text);
        window->addSubview(made);
        return made;
    }
    std::shared_ptr<ui::View> tabBar() {
        // 519 + 49 = 568, so the bar ends exactly at the window's bottom edge.
        auto bar = std::make_shared<ui::TabBar>(ui::Rect{0, 519, 320, 49});
        bar->setBackgroundColor(graphics::Color::black());
        window->addSubview(bar);
        return bar;
    }
    // A finding counts only when its line begins with `kind`; the view's name comes after it.
    // Passing true for `atRest` makes an empty list final, which the empty-list cases depend on.
    bool finds(const char* kind) {
        // The vector is returned by value and the loop keeps it alive, so it does not matter that
        // the inspector is a temporary.
        for (const auto& finding : ScreenInspector(*window).inspect(true))
            if (finding.rfind(kind, 0) == 0)
                return true;
        return false;
    }
};

TEST_F(ScreenInspectorTest, EachKindIsFoundWhereAPersonSeesItAndNotWhereItIsSound) {
    struct Case {
        const char* name;
        const char* kind;
        // The fixture is passed in because the lambdas capture nothing; `faulty` changes one
        // detail and leaves the other views as they are.
        std::function<void(ScreenInspectorTest&, bool faulty)> build;
    };
    const Case cases[] = {
        {"a button half out of the window", ScreenInspector::kOutside,
         [](ScreenInspectorTest& t, bool faulty) {
             // From 280 the button would end at 380, 60 past the window's 320; from 200 it ends at
             // 300.
             t.button({faulty ? 280.0 : 200.0, 200, 100, 44}, "Send");
         }},
        {"a button half under an opaque panel", ScreenInspector::kCovered,
         [](ScreenInspectorTest& t, bool faulty) {
             t.button({60, 200, 200, 44}, "Send");
             // The button spans 200 to 244. A panel from 230 hides its lower 14 points, one from
             // 260 starts 16 below it. The panel has to be added after the button to lie over it.
             auto panel = std::make_shared<ui::View>(ui::Rect{0, faulty ? 230.0 : 260.0, 320, 100});
             panel->setBackgroundColor(graphics::Color::white());
             t.window->addSubview(panel);
         }},
        {"a title cut in its button", ScreenInspector::kCut,
         [](ScreenInspectorTest& t, bool faulty) {
             t.button({60, 200, faulty ? 30.0 : 200.0, 44}, "Save wallpaper");
         }},
        {"a name truncated with its row free beside it", ScreenInspector::kCutWithRoom,
         [](ScreenInspectorTest& t, bool faulty) {
             // At 180 wide the label ends at 230 and leaves 90 points free up to the window's
             // edge; at 260 it ends at 310.
             t.name({50, 200, faulty ? 180.0 : 260.0, 20}, "Facebook member 123456");
         }},
        {"a name truncated where a button beside it takes the rest of the row",
         ScreenInspector::kCutWithRoom,
         [](ScreenInspectorTest& t, bool faulty) {
             // The label is 160 wide in both runs, too narrow for the name, so truncation alone
             // must not be reported. It ends at 222: a button at 280 leaves 58 points free, one at
             // 232 only 10.
             t.name({62, 200, 160, 20}, "Facebook member 123456");
             t.button({faulty ? 280.0 : 232.0, 196, 30, 28}, "+");
         }},
        {"two buttons on one another", ScreenInspector::kOverlap,
         [](ScreenInspectorTest& t, bool faulty) {
             t.button({20, 200, 120, 44}, "Yes");
             // The first button ends at 140, so one starting at 100 overlaps it by 40 points and
             // one at 180 stands 40 clear.
             t.button({faulty ? 100.0 : 180.0, 200, 120, 44}, "No");
         }},
        {"an empty list saying nothing", ScreenInspector::kEmptyList,
         [](ScreenInspectorTest& t, bool faulty) {
             // No data source is set, so the table has no rows in either run; only the note over
             // it makes the screen sound.
             auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, 320, 400},
                                                          ui::TableViewStyle::Plain);
             t.window->addSubview(table);
             if (!faulty) {
                 auto note = std::make_shared<ui::Label>(ui::Rect{20, 200, 280, 30});
                 note->setText("No photos yet");
                 t.window->addSubview(note);
             }
         }},
        {"a list with a header and a blank loading row only", ScreenInspector::kEmptyList,
         [](ScreenInspectorTest& t, bool faulty) {
             auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, 320, 400},
                                                          ui::TableViewStyle::Plain);
             auto header = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 60});
             header->setText("Ann's profile");
             table->setTableHeaderView(header);
             // Both runs have one row and the same header, so neither a row count nor the header's
             // text may settle the matter: only the row's own text differs.
             t.loadingRow(*table, faulty ? "" : "No photos yet");
             t.window->addSubview(table);
         }},
        {"a field edited out of sight", ScreenInspector::kNoCaret,
         [](ScreenInspectorTest& t, bool faulty) {
             auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 280, 30});
             field->setAccessibilityLabel("Name");
             t.window->addSubview(field);
             field->becomeFirstResponder();
             // Moved only once editing has begun, so the field is still the one being edited while
             // it lies at -100 to -70, above the window.
             if (faulty)
                 field->setFrame({20, -100, 280, 30});
         }},
        {"a field with text whose caret is drawn in nothing", ScreenInspector::kNoCaret,
         [](ScreenInspectorTest& t, bool faulty) {
             auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 280, 30});
             field->setAccessibilityLabel("Comment");
             t.window->addSubview(field);
             field->becomeFirstResponder();
             // The shared keyboard types into the field being edited, so the field must become
             // first responder before this.
             ui::Keyboard::shared().insertText("a comment");
             // The caret takes the tint colour, so a clear tint hides it while the field and its
             // text stay in sight.
             if (faulty)
                 field->setTintColor(graphics::Color::clear());
         }},
    };
    for (const auto& each : cases) {
        for (bool faulty : {false, true}) {
            SCOPED_TRACE(std::string(each.name) + (faulty ? "" : ", sound"));
            // A new window for each run, so nothing built by the run before can be found in this
            // one.
            window = shownWindow();
            each.build(*this, faulty);
            EXPECT_EQ(finds(each.kind), faulty);
            // The keyboard is shared by the whole process, so an edit left open would carry over
            // into the next run.
            window->endEditing(true);
        }
    }
}

// Content of a list may lie under the tab bar while the list can still bring it out; a button
// fixed under the bar cannot be.
TEST_F(ScreenInspectorTest, UnderTheTabBarOnlyWhatCannotBeScrolledOut) {
    // The button spans 498 to 542 and the bar starts at 519, so its lower 23 points are covered.
    button({60, 498, 200, 44}, "Save wallpaper");
    tabBar();
    EXPECT_TRUE(finds(ScreenInspector::kUnderTabBar));

    window = shownWindow();
    auto list = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, 320, 504});
    list->setContentSize({320, 1000});
    window->addSubview(list);
    // Placed in the list's coordinates: 64 + 440 puts it at 504 to 548 in the window, 29 points
    // under the bar. The content is 1000 high in a frame of 504, so 496 points of scrolling remain
    // to bring it out. Built by hand because button() would add it to the window itself.
    auto row = std::make_shared<ui::Button>(ui::Rect{60, 440, 200, 44});
    row->setTitle("Follow", ui::ControlStateNormal);
    row->setAccessibilityLabel("Follow");
    list->addSubview(row);
    tabBar();
    EXPECT_FALSE(finds(ScreenInspector::kUnderTabBar)) << "the list scrolls it out";
}

// Long names in the rows the program shows them in: each takes the room its row gives it
// before it is cut.
TEST_F(ScreenInspectorTest, NamesInTheirRowsAreNotCutWithRoomBesideThem) {
    // Returns the lines themselves rather than a yes or no, so a failed comparison prints which
    // view was cut. It reads `window` afresh at each call.
    auto findings = [&] {
        std::vector<std::string> found;
        for (const auto& finding : ScreenInspector(*window).inspect(true))
            if (finding.rfind(ScreenInspector::kCutWithRoom, 0) == 0)
                found.push_back(finding);
        return found;
    };
    const std::vector<std::string> none;

    // A mention suggestion, whose row shows no button.
    auto source = LRVShareMentionUsersDataSource::create(nullptr);
    // Put straight into the source's results, so no search has to run before the table loads its
    // rows.
    source->searchResult().push_back(User::initWithDictionary(
        Json{{"identifier", 71}, {"displayName", "Facebook member 123456"}}));
    auto suggestions =
        std::make_shared<ui::TableView>(ui::Rect{0, 64, 320, 200}, ui::TableViewStyle::Plain);
    LRVShareMentionUsersDataSource::registerCellPrototypes(*suggestions);
    suggestions->setDataSource(source);
    suggestions->setDelegate(source);
    window->addSubview(suggestions);
    // The rows must be loaded and then laid out before the inspection, which judges the labels by
    // their frames.
    suggestions->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(findings(), none) << "a mention suggestion";
    // Taken away because the next row is placed at the same spot, from 64 down, and must be judged
    // alone.
    suggestions->removeFromSuperview();

    // A linked network's name beside its title, before the row's switch.
    auto linked = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "Switch");
    // This cell stands in no table, so it is given the frame a row would have. The 51-point switch
    // takes part of the 320, and the title and the name share what is left beside the image.
    linked->setFrame({0, 64, 320, 44});
    linked->setAccessoryView(std::make_shared<ui::Switch>(ui::Rect{0, 0, 51, 31}));
    linked->imageView()->setImage(graphics::Image::named("t_logo_ON"));
    linked->textLabel()->setText(std::string("Twitter"));
    linked->detailTextLabel()->setText(std::string("@tw343123"));
    window->addSubview(linked);
    window->layoutIfNeeded();
    EXPECT_EQ(findings(), none) << "a linked Twitter name";
}

}  // namespace
