#include "SiteEndpoints.h"

#include "Router.h"
#include "ServiceRequest.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace localservice {
namespace {

constexpr const char* kHome =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lirvane</title></head>"
    "<body><h1>Lirvane</h1><p>Photos with friends.</p></body></html>";

constexpr const char* kTerms =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Terms of Use</title></head>"
    "<body><h2>Terms of Use</h2>"
    "<p>By using Lirvane you agree to these terms. Post only photos you took or may share, "
    "and treat other members with respect.</p>"
    "<p>How we handle your data is told in the <a href=\"#showpolicy\">privacy policy</a>.</p>"
    "<p>You may remove every post, like and comment of your account at any time: "
    "<a href=\"#accountRefresh\">refresh your account</a>.</p>"
    "</body></html>";

struct Example {
    const char* name;
    unsigned newsType;
    unsigned icon;   // RGB of the icon
    unsigned photo;  // RGB of the photo
};
constexpr Example kExamples[] = {
    {"Hana", 0, 0xe8965a, 0x78be78},
    {"Kenji", 1, 0x5a96d2, 0xf0c850},
    {"Mia", 2, 0xaa78c8, 0x50a0dc},
};

graphics::Color colour(unsigned rgb) {
    return graphics::Color::rgb255(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff),
                                   int(rgb & 0xff));
}

// An icon (a face-like disc) or a photo (a sky over a hill) of the example's colour.
std::string picture(unsigned rgb, bool icon) {
    auto context = graphics::Context::bitmap(120, 120, false);
    context->setFillColor(icon ? graphics::Color::white() : colour(rgb));
    context->fillRect({0, 0, 120, 120});
    if (icon) {
        context->setFillColor(colour(rgb));
        context->fillEllipse({{10, 10}, {100, 100}});
    } else {
        context->setFillColor(graphics::Color(1, 1, 1, 0.4));
        context->fillEllipse({{-20, 70}, {160, 120}});
    }
    auto bytes = graphics::encodePNG(context->makeImage());
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Json SiteEndpoints::romNoticeCelebrities(const std::string& baseURL) {
    Json list = Json::array();
    for (std::size_t i = 0; i < std::size(kExamples); ++i) {
        const Example& example = kExamples[i];
        std::string base = baseURL + "/rom-examples/" + std::to_string(i);
        list.push_back({{"displayName", example.name},
                        {"newsType", example.newsType},
                        {"userImageURL", base + "-icon.png"},
                        {"postImageURL", base + "-photo.png"}});
    }
    return list;
}

void SiteEndpoints::install(Router& router) {
    auto page = [](const char* html) {
        return [html](ServiceRequest&) {
            return ServiceAnswer::raw(html, "text/html; charset=utf-8");
        };
    };
    router.add("GET", "/", Access::None, page(kHome));
    router.add("GET", "/sp_terms.html", Access::None, page(kTerms));
    router.add("GET", "/rom-examples/:name", Access::None, [](ServiceRequest& request) {
        std::string name = request.text("name");
        for (std::size_t i = 0; i < std::size(kExamples); ++i) {
            std::string base = std::to_string(i);
            if (name == base + "-icon.png")
                return ServiceAnswer::raw(picture(kExamples[i].icon, true), "image/png");
            if (name == base + "-photo.png")
                return ServiceAnswer::raw(picture(kExamples[i].photo, false), "image/png");
        }
        return ServiceAnswer::json({{"status", 0}, {"error", {{"code", "err.404"}}}}, 404);
    });
}

}  // namespace localservice
