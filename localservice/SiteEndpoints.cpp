#include "SiteEndpoints.h"

#include "Router.h"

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

}  // namespace

void SiteEndpoints::install(Router& router) {
    auto page = [](const char* html) {
        return [html](ServiceRequest&) {
            return ServiceAnswer::raw(html, "text/html; charset=utf-8");
        };
    };
    router.add("GET", "/", page(kHome));
    router.add("GET", "/sp_terms.html", page(kTerms));
}

}  // namespace localservice
