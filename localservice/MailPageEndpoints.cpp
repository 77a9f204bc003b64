#include "MailPageEndpoints.h"

#include "PasswordHash.h"
#include "Router.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "WorldPage.h"
#include "platform/foundation/Text.h"

namespace localservice {
namespace {

// A mail's link is good for a day, once.
constexpr double kLinkLifetime = 24 * 3600;
constexpr std::size_t kMinimumPassword = 6;
constexpr std::size_t kMaximumPassword = 64;

struct MailLink {
    std::int64_t member = 0;
    std::string address;
    std::string purpose;
};

std::optional<MailLink> openMailLink(ServiceWorld& world, const std::string& token) {
    std::optional<MailLink> link;
    double created = 0;
    world.db().run(
        "SELECT member_id, address, purpose, created FROM mails WHERE token = ? AND used = 0 AND "
        "purpose IN ('register', 'reset')",
        {token}, [&](const SqlRow& row) {
            link = MailLink{row.integer(0), row.text(1), row.text(2)};
            created = row.real(3);
        });
    if (link && world.now() - created > kLinkLifetime)
        link.reset();
    return link;
}

ServiceAnswer mailPage(const std::string& title, const std::string& content, int status = 200) {
    return WorldPage::answer(
        title, "<h2>" + foundation::text::xmlEscaped(title) + "</h2>" + content, status);
}

ServiceAnswer expiredLinkPage() {
    return mailPage("Link expired",
                    "<p>This link is no longer valid. Ask the application for a new mail.</p>",
                    404);
}

ServiceAnswer passwordForm(const std::string& token, const MailLink& link,
                           const std::string& problem) {
    std::string content = "<p>" + foundation::text::xmlEscaped(link.address) + "</p>";
    if (!problem.empty())
        content += "<p class=\"problem\">" + foundation::text::xmlEscaped(problem) + "</p>";
    content += "<form method=\"post\" action=\"/mail/confirm/" +
               foundation::text::xmlEscaped(token) +
               "\"><label>Password <input type=\"password\" name=\"password\"></label>"
               "<label>Again <input type=\"password\" name=\"repeat\"></label>"
               "<button type=\"submit\">Set password</button></form>";
    return mailPage(link.purpose == "reset" ? "Set a new password" : "Confirm your e-mail address",
                    content);
}

}  // namespace

std::string MailPageEndpoints::pageURL(const ServiceWorld& world, const std::string& token) {
    return world.baseURL() + "/mail/confirm/" + token;
}

void MailPageEndpoints::install(Router& router, ServiceWorld& world) {
    router.add(
        "GET", "/mail/confirm/:token", Access::None,
        [&world](ServiceRequest& request) {
            std::string token = request.text("token");
            auto link = openMailLink(world, token);
            return link ? passwordForm(token, *link, "") : expiredLinkPage();
        },
        Reach::OwnProof);
    router.add(
        "POST", "/mail/confirm/:token", Access::None,
        [&world](ServiceRequest& request) {
            std::string token = request.text("token");
            auto link = openMailLink(world, token);
            if (!link)
                return expiredLinkPage();
            std::string password = request.text("password", "");
            if (password.size() < kMinimumPassword || password.size() > kMaximumPassword)
                return passwordForm(token, *link, "Use 6 to 64 characters.");
            if (password != request.text("repeat", ""))
                return passwordForm(token, *link, "The two passwords are not the same.");
            bool taken = false;
            world.db().transaction([&] {
                taken = world.db()
                            .integer(
                                "SELECT 1 FROM members WHERE email = ? AND email_verified = 1 "
                                "AND id <> ?",
                                {link->address, link->member})
                            .has_value();
                if (taken)
                    return;
                world.db().run("UPDATE mails SET used = 1 WHERE token = ?", {token});
                if (link->purpose == "reset")
                    world.db().run(
                        "UPDATE members SET password_hash = ? WHERE id = ? AND email = ? AND "
                        "email_verified = 1",
                        {PasswordHash::make(password), link->member, link->address});
                else
                    world.db().run(
                        "UPDATE members SET email = ?, email_verified = 1, password_hash = ? WHERE "
                        "id = ?",
                        {link->address, PasswordHash::make(password), link->member});
            });
            if (taken)
                return mailPage("Address in use",
                                "<p>Another member has confirmed this address already.</p>", 409);
            return mailPage("Done",
                            "<p>Your password is set. You can log in with your e-mail address "
                            "in the application.</p>");
        },
        Reach::OwnProof);
}

}  // namespace localservice
