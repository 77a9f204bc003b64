#include "SettingsEndpoints.h"

#include <string>

#include "Router.h"
#include "ServiceRequest.h"

namespace localservice {

namespace {

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body><h3>" + title + "</h3>" + body + "</body></html>";
}

Router::Handler html(std::string body) {
    return [body = std::move(body)](ServiceRequest&) {
        return ServiceAnswer::raw(body, "text/html; charset=utf-8");
    };
}

}  // namespace

void SettingsEndpoints::install(Router& router, ServiceWorld&) {
    // The site's home and terms pages are the site endpoints'.
    router.add("GET", "/faq/ios/index.html", Access::None,
               html(page("Frequently asked questions",
                         "<p><a href=\"answer/lirvaneAccount.html\">What is a Lirvane "
                         "account?</a></p><p>Still stuck? <a "
                         "href=\"mailto:support@lirvane.com\">Write to us</a>.</p>")));
    router.add("GET", "/faq/ios/answer/lirvaneAccount.html", Access::None,
               html(page("What is a Lirvane account?",
                         "<p>A Lirvane account keeps your photos, followers and points when "
                         "you move to a new phone. Register an e-mail address in the account "
                         "settings to take it with you.</p>")));
    router.add("GET", "/staff_credit/", Access::None,
               html(page("Lirvane", "<p>Made by the Lirvane team.</p>")));
}

}  // namespace localservice
