#include "MailPageEndpoints.h"

#include "Router.h"
#include "ServiceRequest.h"
#include "WorldPage.h"

namespace localservice {

std::string MailPageEndpoints::programLink(const std::string& purpose, const std::string& token) {
    // The program counts these actions as the mails' buttons; with a token it opens the
    // password screen.
    const char* action = purpose == "reset"    ? "oth_etc_pass_resend_lirvane_btn"
                         : purpose == "change" ? "oth_etc_safari_edit_mail_lirvane_btn"
                                               : "oth_etc_safari_add_mail_lirvane_btn";
    return std::string("lirvane://x/") + action + "/" + token;
}

void MailPageEndpoints::install(Router& router) {
    // The token in the address is not even looked at: whoever holds it learns nothing here.
    router.add(
        "GET", "/mail/confirm/:token", Access::None,
        [](ServiceRequest&) {
            return WorldPage::answer(
                "Open the link in Lirvane",
                "<h2>Open the link in Lirvane</h2><p>Passwords are chosen in the Lirvane "
                "application now. Ask Lirvane for a new mail, and open its link on the computer "
                "where you use Lirvane.</p>",
                410);
        },
        Reach::Anyone);
}

}  // namespace localservice
