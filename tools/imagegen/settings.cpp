// Pictures of the settings: the first-screen choices (camera and home, the chosen one
// on the brand colour), the check mark of the notification choices and the networks'
// marks of the read-only settings (grey when not connected).

#include "imagegen/ImageRegistry.h"
#include "imagegen/Palette.h"
#include "imagegen/Pictograms.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace {

using graphics::Color;
using graphics::Context;
using graphics::Rect;
using graphics::Size;
using imagegen::Registration;
namespace palette = imagegen::palette;
namespace pictogram = imagegen::pictogram;

// Draws small interface pictures in code and ties each one to a name and a size through a
// namespace-scope Registration object. The objects are not used again below, so constructing them
// is their whole purpose. Their captureless lambdas receive a context and a size and mostly hand
// over to shared helpers, which take the colours, a letter or a pictogram function as arguments.
// Proportional coordinates come from the size passed in, while fonts, corner radii and some
// offsets are fixed points. The unnamed namespace is reopened for each group but stays one scope,
// so later groups can call earlier helpers and names must be unique across all of them.
constexpr Size kChoiceSize{130, 130};

// The on flag picks three colours together: border, panel and mark. The mark comes in as a plain
// function pointer, so any pictogram with this signature fits, but a lambda with captures would
// not.
void choice(Context& c, Size s, bool on, void (*mark)(Context&, const Rect&, const Color&)) {
    Color border = on ? palette::brandDark() : palette::line();
    pictogram::roundedPanel(c, {1, 1, s.width - 2, s.height - 2}, 16,
                            on ? palette::brand() : palette::paper(), &border, 2);
    // A quarter margin on each side centres the mark: at 130 by 130 its box starts at 32.5, 32.5
    // and measures 65 by 65.
    mark(c, {s.width * 0.25, s.height * 0.25, s.width * 0.5, s.height * 0.5},
         on ? palette::paper() : palette::inkSoft());
}

const Registration cameraOn("info_bt_change_camera_on", kChoiceSize,
                            [](Context& c, Size s) { choice(c, s, true, pictogram::camera); });
const Registration cameraOff("info_bt_change_camera", kChoiceSize,
                             [](Context& c, Size s) { choice(c, s, false, pictogram::camera); });
const Registration homeOn("info_bt_change_home_on", kChoiceSize,
                          [](Context& c, Size s) { choice(c, s, true, pictogram::house); });
const Registration homeOff("info_bt_change_home", kChoiceSize,
                           [](Context& c, Size s) { choice(c, s, false, pictogram::house); });

const Registration check("setting_check", {22, 22}, [](Context& c, Size s) {
    c.setStrokeColor(palette::brand());
    c.setLineWidth(3);
    c.beginPath();
    // At 22 by 22 the tick runs from about (4, 11.4) down to (9.2, 16.7) and up to (18.5, 5.7),
    // which leaves room at the edges for half of the 3-point stroke.
    c.moveTo(s.width * 0.18, s.height * 0.52);
    c.lineTo(s.width * 0.42, s.height * 0.76);
    c.lineTo(s.width * 0.84, s.height * 0.26);
    c.strokePath();
});

// A network's letter on its colour, or on grey when the network is not connected.
void networkMark(Context& c, Size s, const char* letter, const Color& color) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 6, color);
    graphics::Font font = graphics::Font::boldSystemFont(18);
    // The letter is measured with the same font it is drawn with, because the centring below
    // depends on that result. A letter measuring 7 by 21 in a 29-point square would be placed at
    // (11, 4).
    auto measured = graphics::TextLayout::measure(letter, font, {s.width, 0});
    Rect text{(s.width - measured.size.width) / 2, (s.height - measured.size.height) / 2,
              measured.size.width, measured.size.height};
    graphics::TextLayout::draw(c, letter, text, font, palette::paper());
}

constexpr Size kMarkSize{29, 29};
// Shared by the three unconnected marks, so they change together. It is defined before the
// registrations that use it because objects in one source file are initialised in order of
// definition.
const Color kOffGrey = Color::rgb255(176, 176, 180);

const Registration facebookOn("f_logo_ON", kMarkSize, [](Context& c, Size s) {
    networkMark(c, s, "f", Color::rgb255(66, 103, 178));
});
const Registration facebookOff("f_logo", kMarkSize,
                               [](Context& c, Size s) { networkMark(c, s, "f", kOffGrey); });
const Registration twitterOn("t_logo_ON", kMarkSize, [](Context& c, Size s) {
    networkMark(c, s, "t", Color::rgb255(29, 161, 242));
});
const Registration twitterOff("t_logo", kMarkSize,
                              [](Context& c, Size s) { networkMark(c, s, "t", kOffGrey); });
const Registration mixiOn("m_logo_ON", kMarkSize, [](Context& c, Size s) {
    networkMark(c, s, "m", Color::rgb255(214, 161, 36));
});
const Registration mixiOff("m_logo", kMarkSize,
                           [](Context& c, Size s) { networkMark(c, s, "m", kOffGrey); });

}  // namespace

// The other tab: the grounds of the grid's three slots, the tiles' icons, the top
// buttons' pictures and the sign-up picture of a device-only user.
namespace {

constexpr Size kTileSize{106, 92};

// The paper fill leaves out the top row and the bottom row. At 106 by 92 with insets 0 and 1 it
// covers x 0 to 105 and y 1 to 91, then the line colour takes the last row and the last column.
// The top row gets no paint except where the divider crosses it.
void tileGround(Context& c, Size s, double leftInset, double rightInset) {
    c.setFillColor(palette::paper());
    c.fillRect({leftInset, 1, s.width - leftInset - rightInset, s.height - 2});
    c.setFillColor(palette::line());
    c.fillRect({0, s.height - 1, s.width, 1});
    // The divider is as wide as the right inset and runs the full height, so it fills exactly the
    // strip the paper left free. An inset of zero means no divider.
    if (rightInset > 0)
        c.fillRect({s.width - rightInset, 0, rightInset, s.height});
}

const Registration menuLeft("info_menu_left", kTileSize,
                            [](Context& c, Size s) { tileGround(c, s, 0, 1); });
const Registration menuMiddle("info_menu_middle", kTileSize,
                              [](Context& c, Size s) { tileGround(c, s, 0, 1); });
// With no right inset the paper reaches the edge, so the last slot ends without a divider.
const Registration menuRight("info_menu_right", kTileSize,
                             [](Context& c, Size s) { tileGround(c, s, 0, 0); });

constexpr Size kIconSize{43, 42};

// The mark's box is 56 percent of each side after a 22 percent margin, which keeps it centred. On
// a 43 by 42 icon it is about 24.1 by 23.5, so not quite square.
void roundIcon(Context& c, Size s, const Color& ground,
               void (*mark)(Context&, const Rect&, const Color&)) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 9, ground);
    mark(c, {s.width * 0.22, s.height * 0.22, s.width * 0.56, s.height * 0.56}, palette::paper());
}

// Reuses the network mark with ground and letter in swapped order. These icons therefore get its
// corner radius of 6 and its 18-point letter, not the radius of 9 that roundIcon uses.
void letterIcon(Context& c, Size s, const Color& ground, const char* letter) {
    networkMark(c, s, letter, ground);
}

const Registration newsIcon("info_menu04_news", kIconSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::brand(), pictogram::menuLines);
});
// The colour repeats the literal of the connected "t" mark above, as the "f" icon below does with
// its own. A change of shade has to be made in both places.
const Registration twitterIcon("info_menu09_tw", kIconSize, [](Context& c, Size s) {
    letterIcon(c, s, Color::rgb255(29, 161, 242), "t");
});
const Registration facebookIcon("info_menu10_fb", kIconSize, [](Context& c, Size s) {
    letterIcon(c, s, Color::rgb255(66, 103, 178), "f");
});
const Registration collageIcon("info_menu11_collage", kIconSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::sky(), pictogram::photoGrid);
});
const Registration albumIcon("info_menu12_album", kIconSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::leaf(), pictogram::frame);
});
const Registration pointsIcon("sample_point_get_button", kIconSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::gold(), pictogram::star);
});
const Registration modelChangeIcon("setting_btn_modelChange_B", kIconSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::inkSoft(), pictogram::rotateArrow);
});

// The top buttons share roundIcon with the smaller tiles. At this size the mark's box is 28 by 28,
// starting at (11, 11), while the corner radius stays 9.
constexpr Size kTopSize{50, 50};

const Registration friendButton("setting_btn_friend_B", kTopSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::brand(), pictogram::sparkle);
});
const Registration settingButton("setting_btn_setting_B", kTopSize, [](Context& c, Size s) {
    roundIcon(c, s, palette::inkSoft(), pictogram::menuLines);
});
const Registration signUpPicture("rom_setting_btn_sineup_B", {107, 105}, [](Context& c, Size s) {
    c.setFillColor(palette::brand());
    c.fillRect({0, 0, s.width, s.height});
    graphics::Font font = graphics::Font::boldSystemFont(30);
    auto measured = graphics::TextLayout::measure("+", font, {s.width, 0});
    // The plus sign is centred across the width only. Its top is fixed at 18 points, so a larger
    // font grows downwards.
    graphics::TextLayout::draw(
        c, "+",
        {(s.width - measured.size.width) / 2, 18, measured.size.width, measured.size.height}, font,
        palette::paper());
});

}  // namespace

// The official notices: the open and closed arrows of a title row, the new-notice mark
// and the back button of the pushed screen.
namespace {

// The box is wide and flat to suit an arrow opening up or down: in a 20-point square it is 10 by
// 4.8, starting at (5, 7.6).
void chevron(Context& c, Size s, bool down) {
    pictogram::chevronVertical(c, {s.width * 0.25, s.height * 0.38, s.width * 0.5, s.height * 0.24},
                               down, palette::inkSoft(), 2);
}

const Registration spread("btn_cell_spread", {20, 20},
                          [](Context& c, Size s) { chevron(c, s, true); });
const Registration contract("btn_cell_contract", {20, 20},
                            [](Context& c, Size s) { chevron(c, s, false); });

const Registration newMark("filter_new_icon", {30, 14}, [](Context& c, Size s) {
    pictogram::roundedPanel(c, {0, 0, s.width, s.height}, 3, palette::brand());
    graphics::Font font = graphics::Font::boldSystemFont(9);
    // The measuring width is the whole 30 points of the badge, so a longer word or a larger font
    // also needs a wider picture.
    auto measured = graphics::TextLayout::measure("NEW", font, {s.width, 0});
    graphics::TextLayout::draw(
        c, "NEW",
        {(s.width - measured.size.width) / 2, (s.height - measured.size.height) / 2,
         measured.size.width, measured.size.height},
        font, palette::paper());
});

// Only the arrow is painted, in the paper colour and without a ground, so it needs a contrasting
// surface behind it to be seen.
const Registration back("icon07", {30, 30}, [](Context& c, Size s) {
    pictogram::chevronLeft(c, {5, 5, 20, 20}, palette::paper());
});

}  // namespace
