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
    router.add("GET", "/", html(page("Lirvane", "<p>Take, edit and share square photos.</p>")));
    router.add("GET", "/faq/ios/index.html",
               html(page("Frequently asked questions",
                         "<p><a href=\"answer/lirvaneAccount.html\">What is a Lirvane "
                         "account?</a></p><p>Still stuck? <a "
                         "href=\"mailto:support@lirvane.com\">Write to us</a>.</p>")));
    router.add("GET", "/faq/ios/answer/lirvaneAccount.html",
               html(page("What is a Lirvane account?",
                         "<p>A Lirvane account keeps your photos, followers and points when "
                         "you move to a new phone. Register an e-mail address in the account "
                         "settings to take it with you.</p>")));
    router.add("GET", "/staff_credit/", html(page("Lirvane", "<p>Made by the Lirvane team.</p>")));
    router.add("GET", "/sp_terms.html",
               html(page("Terms of use",
                         "<p>By using Lirvane you agree to these terms.</p><p>Read the <a "
                         "href=\"#showpolicy\">privacy policy</a>.</p><p>Want a fresh start? "
                         "<a href=\"#accountRefresh\">Refresh your account</a>.</p>")));
}

}  // namespace localservice
