/*
 * Serves a few fixed HTML pages and a small set of example users whose pictures are drawn in
 * memory when they are asked for. One table drives the examples: romNoticeCelebrities turns each
 * row into a settings entry with two picture addresses, and the /rom-examples route turns such an
 * address back into the row and draws it. The two sides agree only through the row's index and the
 * "-icon.png" and "-photo.png" endings, so a change to either must be made in both.
 */
#include "SiteEndpoints.h"

#include "Router.h"
#include "ServiceRequest.h"
#include "WorldPage.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace localservice {
namespace {

constexpr const char* kHomeContent = "<h1>Lirvane</h1><p>Photos with friends.</p>";

constexpr const char* kTermsContent =
    "<h2>Terms of Use</h2>"
    "<p>By using Lirvane you agree to these terms. Post only photos you took or may share, "
    "and treat other members with respect.</p>"
    "<p>How we handle your data is told in the <a href=\"#showpolicy\">privacy policy</a>.</p>"
    "<p>You may remove every post, like and comment of your account at any time: "
    "<a href=\"#accountRefresh\">refresh your account</a>.</p>";

// Where the application's privacy policy sends a person who wants to read more.
constexpr const char* kPhotosContent =
    "<h2>How your photos are handled</h2>"
    "<p>A photo you post is kept with your account and shown to the members who may see "
    "your posts. Photos you only take or edit stay on your phone.</p>"
    "<p>A photo you share with another network goes there as well, with the text you "
    "wrote; what that network does with it is told on its own site.</p>"
    "<p>Deleting a post deletes its photo, its likes and its comments. Refreshing your "
    "account deletes them all.</p>"
    "<p>This site belongs to the local world of this machine: its members and photos are "
    "kept here and nowhere else.</p>";

struct Example {
    const char* name;
    unsigned newsType;
    unsigned icon;   // RGB of the icon
    unsigned photo;  // RGB of the photo
};
// A row's position is the number in its picture addresses, so reordering the rows changes which
// picture an address already handed out leads to.
constexpr Example kExamples[] = {
    {"Hana", 0, 0xe8965a, 0x78be78},
    {"Kenji", 1, 0x5a96d2, 0xf0c850},
    {"Mia", 2, 0xaa78c8, 0x50a0dc},
};

// Takes the channels from the high byte down: 0xe8965a becomes red 232, green 150, blue 90.
graphics::Color colour(unsigned rgb) {
    return graphics::Color::rgb255(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff),
                                   int(rgb & 0xff));
}

// An icon (a face-like disc) or a photo (a sky over a hill) of the example's colour.
std::string picture(unsigned rgb, bool icon) {
    auto context = graphics::Context::bitmap(120, 120, false);
    // The colour fills the whole square of a photo, but only the disc of an icon, which therefore
    // starts from white.
    context->setFillColor(icon ? graphics::Color::white() : colour(rgb));
    context->fillRect({0, 0, 120, 120});
    if (icon) {
        context->setFillColor(colour(rgb));
        context->fillEllipse({{10, 10}, {100, 100}});
    } else {
        // White at 40 percent lightens the photo's colour instead of covering it. The ellipse
        // starts left of the bitmap and is wider than it, so its sides are cut off and it reads as
        // a hill.
        context->setFillColor(graphics::Color(1, 1, 1, 0.4));
        context->fillEllipse({{-20, 70}, {160, 120}});
    }
    auto bytes = graphics::encodePNG(context->makeImage());
    // Built from the byte range, not from a C string, because PNG data contains zero bytes.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Json SiteEndpoints::romNoticeCelebrities(const std::string& baseURL) {
    Json list = Json::array();
    for (std::size_t i = 0; i < std::size(kExamples); ++i) {
        const Example& example = kExamples[i];
        // The second row, index 1, gets "/rom-examples/1-icon.png" and "/rom-examples/1-photo.png"
        // after the base address.
        std::string base = baseURL + "/rom-examples/" + std::to_string(i);
        list.push_back({{"displayName", example.name},
                        {"newsType", example.newsType},
                        {"userImageURL", base + "-icon.png"},
                        {"postImageURL", base + "-photo.png"}});
    }
    return list;
}

void SiteEndpoints::install(Router& router) {
    // The handler keeps the two pointers, not copies of the text, and runs long after install has
    // returned. Pass only string literals or constants that live as long as the program.
    auto page = [](const char* title, const char* content) {
        return [title, content](ServiceRequest&) { return WorldPage::answer(title, content); };
    };
    router.add("GET", "/", Access::None, page("Lirvane", kHomeContent), Reach::Anyone);
    router.add("GET", "/sp_terms.html", Access::None, page("Terms of Use", kTermsContent),
               Reach::Anyone);
    router.add("GET", "/privacy.html", Access::None,
               page("How your photos are handled", kPhotosContent), Reach::Anyone);
    router.add(
        "GET", "/rom-examples/:name", Access::None,
        [](ServiceRequest& request) {
            std::string name = request.text("name");
            // The name is compared with the names that can exist and is never parsed, so anything
            // else, such as "3-icon.png" with three rows, falls through to the 404 answer.
            for (std::size_t i = 0; i < std::size(kExamples); ++i) {
                std::string base = std::to_string(i);
                if (name == base + "-icon.png")
                    return ServiceAnswer::raw(picture(kExamples[i].icon, true), "image/png");
                if (name == base + "-photo.png")
                    return ServiceAnswer::raw(picture(kExamples[i].photo, false), "image/png");
            }
            return ServiceAnswer::json({{"status", 0}, {"error", {{"code", "err.404"}}}}, 404);
        },
        Reach::Anyone);
}

}  // namespace localservice
