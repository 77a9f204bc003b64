/*
 * Drives the colour and gain slider panels through their touch methods and checks the values they
 * settle on, the balloon texts and what reaches the delegate. A touch runs tapdownSlider, then
 * valueChangedSlider for each move, then tapSlider, which is where a commit is reported. Snapping
 * is measured from the last committed or set value, so the order of set, move and release matters
 * in each test. One Host receives the commits of both panels.
 */
#include "app/camera/NewMainSliderPanelView.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/NewMainHSVView.h"
#include "app/camera/NewMainRGBView.h"
#include "app/shell/CameraPortAdapters.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "support/TestFixture.h"

namespace {

class Host : public NewMainHSVViewDelegate, public NewMainRGBViewDelegate {
  public:
    // Both panels append here, and each numbers its sliders from 1, so a tag alone does not tell
    // the panels apart.
    std::vector<std::pair<long, double>> commits;
    void hsvViewDidChangeValue(ui::Slider& slider) override {
        commits.push_back({slider.tag(), slider.value()});
    }
    void rgbViewDidChangeValue(ui::Slider& slider) override {
        commits.push_back({slider.tag(), slider.value()});
    }
};

class NewMainSliderPanelViewTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        kits::KitRecorder::shared().clear();
        host = std::make_shared<Host>();
        const auto ports = CameraPortAdapters::make();
        hsv = std::make_shared<NewMainHSVView>(ui::Rect(0, 0, 320, 174), ports.log);
        hsv->setDelegate(host);
        rgb = std::make_shared<NewMainRGBView>(ui::Rect(0, 0, 320, 134), ports.log);
        rgb->setDelegate(host);
    }
    // A touch on a slider: down, moves to each value, up.
    static void drag(NewMainSliderPanelView& panel, std::size_t row, std::vector<double> values) {
        auto slider = panel.rows()[row].slider;
        panel.tapdownSlider(slider);
        for (double v : values) {
            slider->setValue(v);
            panel.valueChangedSlider(slider);
        }
        panel.tapSlider(slider);
    }
    static std::string balloon(NewMainSliderPanelView& panel, std::size_t row) {
        return panel.rows()[row].valueLabel->text().value_or("");
    }

    std::shared_ptr<Host> host;
    std::shared_ptr<NewMainHSVView> hsv;
    std::shared_ptr<NewMainRGBView> rgb;
};

TEST_F(NewMainSliderPanelViewTest, ColourSlidersSnapToZeroWhenCrossingItFromTheLastCommit) {
    EXPECT_EQ(hsv->rows()[0].slider->minimumValue(), -100);
    EXPECT_EQ(hsv->rows()[3].slider->maximumValue(), 10);
    hsv->setSliderValuesWithBright(30, 0, 0, 0);
    auto bright = hsv->rows()[0].slider;
    struct Step {
        double to, shown;
    };
    // The last commit stays 30 through all four moves, as no touch-up comes between them. 10 is on
    // the same side of zero and stays; −5 and −9.9 have crossed by less than 10 and snap to 0; −11
    // is far enough past to stand.
    const Step steps[] = {{10, 10}, {-5, 0}, {-9.9, 0}, {-11, -11}};
    hsv->tapdownSlider(bright);
    for (const auto& step : steps) {
        bright->setValue(step.to);
        hsv->valueChangedSlider(bright);
        EXPECT_DOUBLE_EQ(bright->value(), step.shown) << step.to;
    }
    // The touch-up commits −11, which becomes the value the next crossing is measured from.
    hsv->tapSlider(bright);
    bright->setValue(4);
    hsv->valueChangedSlider(bright);
    EXPECT_DOUBLE_EQ(bright->value(), 0);  // from −11 it snaps on the way up
    // Last value 0: nothing snaps; skin smoothing never does.
    hsv->setSliderValuesWithBright(0, 0, 0, 0);
    // With 0 as the last value there is no side to cross from, so a small value can be set at all.
    bright->setValue(-3);
    hsv->valueChangedSlider(bright);
    EXPECT_DOUBLE_EQ(bright->value(), -3);
    EXPECT_EQ(balloon(*hsv, 0), "-3");
    bright->setValue(-0.4);
    hsv->valueChangedSlider(bright);
    EXPECT_EQ(balloon(*hsv, 0), "-1");  // the floor
}

TEST_F(NewMainSliderPanelViewTest, GainSlidersSnapToOneAndShowPercentOffsets) {
    rgb->setSliderValuesWithRed(1.2f, 1, 1);
    auto red = rgb->rows()[0].slider;
    // From 1.2, 0.95 is past 1 by less than 0.1 and snaps, while 0.85 is past by 0.15 and stands.
    red->setValue(0.95);
    rgb->valueChangedSlider(red);
    EXPECT_DOUBLE_EQ(red->value(), 1);
    red->setValue(0.85);
    rgb->valueChangedSlider(red);
    EXPECT_NEAR(red->value(), 0.85, 1e-9);
    const std::pair<double, const char*> labels[] = {
        {1.25, "25"}, {1.0, "0"}, {0.994, "-1"}, {0.5, "-50"}};
    // Starting from exactly 1 turns snapping off; from 1.2, 0.994 would be pulled to 1 and read
    // "0". The text is the floor of (value − 1) × 100: 0.994 gives −0.6, hence "-1".
    rgb->setSliderValuesWithRed(1, 1, 1);
    for (const auto& [value, text] : labels) {
        red->setValue(value);
        rgb->valueChangedSlider(red);
        EXPECT_EQ(balloon(*rgb, 0), text) << value;
    }
}

TEST_F(NewMainSliderPanelViewTest, ATouchCommitsOnlyWhenAValueMovedAndBalloonsGoHalfASecondLater) {
    drag(*hsv, 1, {});  // touched, not moved
    EXPECT_TRUE(host->commits.empty());
    EXPECT_FALSE(hsv->rows()[1].balloon->isHidden());
    // 0.49 s and then 0.51 s in all stand on either side of the half second.
    advance(0.49);
    EXPECT_FALSE(hsv->rows()[1].balloon->isHidden());
    advance(0.02);
    EXPECT_TRUE(hsv->rows()[1].balloon->isHidden());
    drag(*hsv, 1, {20, 40});
    // Two moves give one commit holding the last of them; row 1 carries tag 2.
    EXPECT_EQ(host->commits, (std::vector<std::pair<long, double>>{{2, 40}}));
    // The balloon follows the thumb: x + (width − 20) × (v − min) / (max − min) + 10.
    const auto frame = hsv->rows()[1].slider->frame();
    // 140 is 40 − (−100), the distance from the minimum, and 200 is the whole range.
    EXPECT_DOUBLE_EQ(hsv->rows()[1].balloon->center().x,
                     frame.origin.x + (frame.size.width - 20) * 140.0 / 200.0 + 10);
    // The RGB panel's first touch-up before any commit reports a change (last values 0).
    drag(*rgb, 2, {});
    EXPECT_EQ(host->commits.back(), (std::pair<long, double>{3, 1}));
    host->commits.clear();
    // The first commit stored 1 as the last value, so the same touch now finds no change.
    drag(*rgb, 2, {});
    EXPECT_TRUE(host->commits.empty());
}

TEST_F(NewMainSliderPanelViewTest, FirstTouchesAreStampedOnceEachUntilTheHostArmsThemAgain) {
    hsv->setAdjustmentMenuDispFlg(true);
    drag(*hsv, 1, {});
    drag(*hsv, 2, {});
    drag(*hsv, 1, {});
    EXPECT_EQ(editortest::stamps("4360").size(), 1u);
    EXPECT_EQ(editortest::stamps("4370").size(), 1u);
    EXPECT_TRUE(editortest::stamps("4350").empty());
    // Arming again lets saturation's row stamp a second 4360; without it the third drag above
    // added none.
    hsv->setAdjustmentMenuDispFlg(true);
    drag(*hsv, 1, {});
    EXPECT_EQ(editortest::stamps("4360").size(), 2u);

    rgb->setRgbMenuDispFlg(true);
    drag(*rgb, 0, {});
    drag(*rgb, 1, {});
    drag(*rgb, 2, {});
    drag(*rgb, 0, {});
    for (const char* code : {"4290", "4300", "4310"})
        EXPECT_EQ(editortest::stamps(code).size(), 1u) << code;
}

TEST_F(NewMainSliderPanelViewTest, APanAdjustsFinelyFromTheLastValue) {
    struct Case {
        std::size_t row;
        double expected;
    };
    const Case cases[] = {{0, 20}, {3, 2}};  // 40 points: × 0.5, skin × 0.05
    for (const auto& c : cases) {
        hsv->setSliderValuesWithBright(0, 0, 0, 0);
        host->commits.clear();
        auto& row = hsv->rows()[c.row];
        auto pan = row.pan;
        // The translation goes in before each state change, so that what the change triggers reads
        // the new distance.
        pan->setTranslation({0, 0}, hsv.get());
        pan->setState(ui::GestureRecognizerState::Began);
        pan->setTranslation({40, 0}, hsv.get());
        pan->setState(ui::GestureRecognizerState::Changed);
        EXPECT_DOUBLE_EQ(row.slider->value(), c.expected) << c.row;
        pan->setState(ui::GestureRecognizerState::Ended);
        ASSERT_EQ(host->commits.size(), 1u);
        EXPECT_DOUBLE_EQ(host->commits[0].second, c.expected);
    }
}

}  // namespace
