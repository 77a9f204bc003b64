/*
 * Registers three fixed help pages: a list of questions, the one answer it links to and the staff
 * credits. Their texts are set when the routes are installed, so neither the request nor the world
 * changes what is served.
 */
#include "SettingsEndpoints.h"

#include <string>

#include "Router.h"
#include "ServiceRequest.h"
#include "WorldPage.h"

namespace localservice {

namespace {

// Title and body are copied into the handler, which outlives the arguments. The title enters the
// heading unescaped, so pass HTML-ready text.
Router::Handler page(const std::string& title, const std::string& body) {
    return [title, body](ServiceRequest&) {
        return WorldPage::answer(title, "<h3>" + title + "</h3>" + body);
    };
}

}  // namespace

void SettingsEndpoints::install(Router& router, ServiceWorld&) {
    // The site's home and terms pages are the site endpoints'. Help pages are anyone's.
    router.add("GET", "/faq/ios/index.html", Access::None,
               page("Frequently asked questions",
                    "<p><a href=\"answer/lirvaneAccount.html\">What is a Lirvane "
                    "account?</a></p><p>Still stuck? <a "
                    "href=\"mailto:support@lirvane.com\">Write to us</a>.</p>"),
               Reach::Anyone);
    // The list page links here by the relative address "answer/lirvaneAccount.html", so both paths
    // must change together.
    router.add("GET", "/faq/ios/answer/lirvaneAccount.html", Access::None,
               page("What is a Lirvane account?",
                    "<p>A Lirvane account keeps your photos, followers and points when "
                    "you move to a new phone. Register an e-mail address in the account "
                    "settings to take it with you.</p>"),
               Reach::Anyone);
    router.add("GET", "/staff_credit/", Access::None,
               page("Lirvane", "<p>Made by the Lirvane team.</p>"), Reach::Anyone);
}

}  // namespace localservice
