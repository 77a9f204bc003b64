// A confirmation or password-reset mail's link, at the world: the mail leads to the program, and
// the token it carries sets a password only when the member's own program sends it.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "MailPageEndpoints.h"
#include "PasswordHash.h"
#include "ServiceFixture.h"
#include "platform/foundation/CompilerWarnings.h"

namespace {

using localservicetest::Answer;
using localservicetest::Member;

// Most tests write a row into the mails table with mail(), post its token and a password through
// setPassword(), and read the members and mails tables to see what changed. Inserting rows by hand
// gives each test control over the purpose, address, owner and age of a mail. Hanako, signed up
// before each test, is the member the mails are for.
class MailLinkTest : public localservicetest::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        hanako = world->signUp("Hanako");
    }
    localservice::Database& db() { return world->service->world().db(); }
    // A mail sent `age` seconds ago.
    std::string mail(const std::string& token, std::int64_t to, const std::string& address,
                     const std::string& purpose, double age = 0) {
        // The row is dated back by age instead of moving the clock, so mails of different ages can
        // be tried in one test. The used column is left to its default, which the tests read back
        // as 0.
        db().run(
            "INSERT INTO mails(token, member_id, address, purpose, created) VALUES(?, ?, ?, ?, ?)",
            {token, to, address, purpose, world->now.load() - age});
        return token;
    }
    void confirmAddress(const Member& member, const std::string& address,
                        const std::string& password) {
        // Puts the member straight into the state after a confirmation. A second call replaces
        // both address and password, which the test of the outdated reset relies on.
        db().run("UPDATE members SET email = ?, email_verified = 1, password_hash = ? WHERE id = ?",
                 {address, localservice::PasswordHash::make(password), member.identifier});
    }
    // The password sent by the member's program: with the owner's key, and the session of the
    // member signed in there (none for a program nobody is signed in to).
    Answer setPassword(const std::string& token, const std::string& password,
                       const Member* signedIn) {
        // Two tokens travel in the form: emailToken is the one from the mail, token is the session
        // of the signed-in member. Without a sender the second is left out rather than sent empty.
        Json form{{"emailToken", token}, {"password", password}};
        if (signedIn)
            form["token"] = signedIn->token;
        return world->post("/ridds/registerEmail/v1", form);
    }
    bool hasPassword(const Member& member, const std::string& password) {
        auto hash =
            db().text("SELECT password_hash FROM members WHERE id = ?", {member.identifier});
        // A member without a stored hash counts as not having the password, and the optional is
        // dereferenced only after that check.
        return hash && localservice::PasswordHash::verify(password, *hash);
    }
    // The newest mail's text.
    std::string lastMail() {
        std::string newest;
        std::filesystem::file_time_type when;
        for (const auto& entry :
             std::filesystem::directory_iterator(world->service->world().mailDirectory())) {
            // The first file is taken whatever its time. Of two files with the same write time the
            // one visited later wins, because only strictly older ones are skipped.
            if (!newest.empty() && entry.last_write_time() < when)
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            newest = text.str();
            when = entry.last_write_time();
        }
        return newest;
    }

    Member hanako;
};

TEST_F(MailLinkTest, EachMailLeadsToTheProgramAndNamesNoPageOfTheWorld) {
    // The reset is requested by address alone, so the address has to belong to a member first.
    confirmAddress(hanako, "hanako@example.com", "old1pass");
    const Answer reset =
        world->post("/verifyEmails/resetPassword/v1", {{"email", "hanako@example.com"}});
    ASSERT_TRUE(reset.ok()) << reset.body;
    const std::string mail = lastMail();
    std::smatch link;
    // The token is 32 lowercase hexadecimal digits, and the newline after it in the pattern makes
    // sure that nothing follows it in the link. The match points into mail, which therefore has to
    // be a named string that outlives it.
    ASSERT_TRUE(std::regex_search(
        mail, link, std::regex("lirvane://x/oth_etc_pass_resend_lirvane_btn/([0-9a-f]{32})\n")))
        << mail;
    // The captured token is looked up in the table, which ties the link in the text to a stored
    // mail of the right purpose.
    EXPECT_EQ(db().text("SELECT purpose FROM mails WHERE token = ?", {link[1].str()}),
              std::optional<std::string>("reset"));
    // Looking for http also rules out https.
    EXPECT_EQ(mail.find("http"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("/mail/confirm"), std::string::npos) << mail;

    // The other mails: the buttons of a new address and of a changed one.
    using localservice::MailPageEndpoints;
    // The purpose chooses the middle of the link and the token is appended: register, change and
    // reset each lead to a different button name.
    EXPECT_EQ(MailPageEndpoints::programLink("register", "t0"),
              "lirvane://x/oth_etc_safari_add_mail_lirvane_btn/t0");
    EXPECT_EQ(MailPageEndpoints::programLink("change", "t0"),
              "lirvane://x/oth_etc_safari_edit_mail_lirvane_btn/t0");
    EXPECT_EQ(MailPageEndpoints::programLink("reset", "t0"),
              "lirvane://x/oth_etc_pass_resend_lirvane_btn/t0");
}

TEST_F(MailLinkTest, TheEarlierMailsPageSaysWhereToGoAndLooksAtNoToken) {
    const std::string token = mail("0123456789abcdef0123456789abcdef", hanako.identifier,
                                   "hanako@example.com", "register");
    // Without the world's key, as a browser asks.
    localservicetest::Client browser(world->service->port());
    // A token that exists and one that does not get the same answer, so the page does not tell
    // whether a token is real.
    for (const std::string& path : {"/mail/confirm/" + token, std::string("/mail/confirm/none")}) {
        const Answer page = browser.get(path);
        EXPECT_EQ(page.status, 410) << path;
        EXPECT_NE(page.body.find("Open the link in Lirvane"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("hanako@example.com"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("<form"), std::string::npos) << page.body;
    }
    // The form earlier pages posted is gone, and the token is as good as before.
    const Answer posted = browser.post("/mail/confirm/" + token,
                                       {{"password", "pass1word"}, {"repeat", "pass1word"}});
    // 405 means that the path exists but takes no POST. The successful setPassword() below then
    // proves that neither the visits nor this post used up the token.
    EXPECT_EQ(posted.status, 405) << posted.body;
    EXPECT_TRUE(setPassword(token, "pass1word", &hanako).ok());
}

TEST_F(MailLinkTest, TheTokenAloneBuysNothing) {
    const std::string token =
        mail("a1b2c3d4e5f60718293a4b5c6d7e8f90", hanako.identifier, "hanako@example.com", "reset");
    // The mail is fresh and its address is the member's confirmed one, so the token would be good
    // for a reset. What the request below lacks is the world's key, which a bare Client does not
    // send.
    confirmAddress(hanako, "hanako@example.com", "old1pass");
    localservicetest::Client another(world->service->port());
    const Answer refused = another.post("/ridds/registerEmail/v1",
                                        {{"emailToken", token}, {"password", "their1pass"}});
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_TRUE(hasPassword(hanako, "old1pass"));
    // The refusal must not spend the token, or a stranger's attempt would cost the member her
    // link.
    EXPECT_EQ(db().integer("SELECT used FROM mails WHERE token = ?", {token}),
              std::optional<std::int64_t>(0));
}

TEST_F(MailLinkTest, AConfirmationActsForItsMemberOnceWithinADay) {
    const Member taro = world->signUp("Taro");
    // sender is the member whose session goes with the request, null for none. It points to the
    // fixture's or the test's Member, which both outlive the table.
    struct Case {
        const char* name;
        double age;
        const Member* sender;
        std::string password;
        std::string error;  // empty: the password is set
    };
    const std::string pass64(64, 'p');
    // Each limit is tried on both sides: 86,400 seconds old passes and 86,401 does not; 6 and 64
    // characters pass, 5 and 65 do not. The order matters, because the cases share one member: the
    // late case uses a password of its own, since pass1word is already Hanako's by then and the
    // check that it was not set would fail.
    const std::vector<Case> cases = {
        {"another member's program", 0, &taro, "pass1word", "err.138"},
        {"no member signed in", 0, nullptr, "pass1word", "err.138"},
        {"a day old, to the second", 24 * 3600, &hanako, "pass1word", ""},
        {"a second later", 24 * 3600 + 1, &hanako, "late1word", "err.138"},
        {"five characters", 0, &hanako, "pass1", "err.139"},
        {"six", 0, &hanako, "pass1w", ""},
        {"64", 0, &hanako, pass64, ""},
        {"65", 0, &hanako, pass64 + "p", "err.139"},
    };
    int n = 0;
    for (const auto& c : cases) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        const std::string token = "c" + std::to_string(++n) + std::string(31, '0');
        LIRVANE_GCC12_STRING_BOUNDS_END
        mail(token, hanako.identifier, "hanako" + std::to_string(n) + "@example.com", "register",
             c.age);
        const Answer answer = setPassword(token, c.password, c.sender);
        if (c.error.empty()) {
            EXPECT_TRUE(answer.ok()) << c.name << ": " << answer.body;
            // valid is checked besides the status because a request can be answered successfully
            // and still set nothing, as with an address that is already taken.
            EXPECT_EQ(answer.json["valid"], 1) << c.name;
            EXPECT_TRUE(hasPassword(hanako, c.password)) << c.name;
            EXPECT_EQ(db().text("SELECT email FROM members WHERE id = ? AND email_verified = 1",
                                {hanako.identifier}),
                      std::optional<std::string>("hanako" + std::to_string(n) + "@example.com"))
                << c.name;
            // Once.
            EXPECT_EQ(setPassword(token, "again1pass", &hanako).errorCode(), "err.138") << c.name;
        } else {
            EXPECT_EQ(answer.errorCode(), c.error) << c.name << ": " << answer.body;
            // An error code alone would not show that the member's row was left as it was.
            EXPECT_FALSE(hasPassword(hanako, c.password)) << c.name;
        }
    }
}

TEST_F(MailLinkTest, AResetNamesItsMemberForWhicheverOwnProgramSendsIt) {
    confirmAddress(hanako, "hanako@example.com", "old1pass");
    const Member taro = world->signUp("Taro");
    // Nobody signed in (the person forgot the password), and another member of the person's.
    for (const Member* sender : {static_cast<const Member*>(nullptr), &taro}) {
        // The two rounds need different tokens, as each works once, and different passwords, or
        // the second check would pass on the result of the first.
        const std::string token =
            sender ? "r2" + std::string(30, '0') : "r1" + std::string(30, '0');
        mail(token, hanako.identifier, "hanako@example.com", "reset");
        const std::string password = sender ? "second2pass" : "first1pass";
        // In the second round Taro's session sends Hanako's mail, and the password still goes to
        // Hanako. A registration mail sent that way is refused with err.138.
        const Answer answer = setPassword(token, password, sender);
        ASSERT_TRUE(answer.ok()) << answer.body;
        EXPECT_TRUE(hasPassword(hanako, password));
        EXPECT_FALSE(hasPassword(taro, password));
    }
    // A reset mailed before the member confirmed another address sets nothing, and stays unused.
    const std::string stale =
        mail("r3" + std::string(30, '0'), hanako.identifier, "hanako@example.com", "reset");
    confirmAddress(hanako, "new@example.com", "third3pass");
    EXPECT_EQ(setPassword(stale, "fourth4pass", nullptr).errorCode(), "err.138");
    EXPECT_TRUE(hasPassword(hanako, "third3pass"));
    EXPECT_EQ(db().integer("SELECT used FROM mails WHERE token = ?", {stale}),
              std::optional<std::int64_t>(0));
}

TEST_F(MailLinkTest, AnAddressAnotherMemberConfirmedIsNotTaken) {
    const Member taro = world->signUp("Taro");
    confirmAddress(taro, "taken@example.com", "taro1pass");
    const std::string token =
        mail("d" + std::string(31, '0'), hanako.identifier, "taken@example.com", "change");
    // The right member sends a fresh mail with a password of allowed length, which leaves the
    // address, confirmed by Taro, as the only obstacle.
    const Answer answer = setPassword(token, "pass1word", &hanako);
    ASSERT_TRUE(answer.ok()) << answer.body;
    // The conflict is reported as a successful answer with valid 0, not as an error code, so a
    // caller has to look at both.
    EXPECT_EQ(answer.json["valid"], 0);
    EXPECT_FALSE(hasPassword(hanako, "pass1word"));
    EXPECT_EQ(db().text("SELECT email FROM members WHERE id = ?", {taro.identifier}),
              std::optional<std::string>("taken@example.com"));
}

}  // namespace
