// The page a confirmation or password-reset mail links to.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PasswordHash.h"
#include "app/service/LRVUserAccount.h"

namespace {

// Signs a member up through the application, inserts mails for her and requests their pages under
// /mail/confirm/ as a browser would. mail() returns the page's path, so it can go straight into a
// get or post, and the outcome is read from the status, the body and the stored row.
class MailPageTest : public localservicetest::JourneyFixture {
  protected:
    void SetUp() override {
        JourneyFixture::SetUp();
        signUp("Hanako");
        member = *LRVAccountManager::currentAccount().SNSIdentifier();
    }
    localservice::Database& db() { return world->service->world().db(); }
    std::string mail(const std::string& token, const std::string& address,
                     const std::string& purpose, std::int64_t to = 0) {
        // to is 0 by default and then stands for the fixture's member, because a default argument
        // cannot name a non-static data member.
        db().run(
            "INSERT INTO mails(token, member_id, address, purpose, created) VALUES(?, ?, ?, ?, ?)",
            {token, to ? to : member, address, purpose, world->now.load()});
        return "/mail/confirm/" + token;
    }
    std::optional<std::string> storedHash() {
        return db().text("SELECT password_hash FROM members WHERE id = ?", {member});
    }
    // The form takes the password and its repetition; filling both alike leaves the password
    // itself as the only ground for refusal.
    static Json twice(const std::string& password) {
        return {{"password", password}, {"repeat", password}};
    }

    std::int64_t member = 0;
};

TEST_F(MailPageTest, TheAddressIsShownEscapedAndBadPasswordsAreRefused) {
    std::string page = mail("t1", "a<b>\"c@example.com", "register");
    auto form = world->get(page);
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("a&lt;b&gt;&quot;c@example.com"), std::string::npos);
    // The raw form must be absent too, since the escaped one could appear beside an unescaped
    // copy.
    EXPECT_EQ(form.body.find("a<b>"), std::string::npos);
    // 5 and 65 characters, one outside each end of the range.
    for (const std::string& bad : {std::string("abc12"), std::string(65, 'a')}) {
        auto refused = world->post(page, twice(bad));
        EXPECT_EQ(refused.status, 200);
        // The refusal comes with status 200, so only the text of the page tells it from success.
        EXPECT_NE(refused.body.find("6 to 64"), std::string::npos);
    }
    // Refused passwords leave the link usable.
    EXPECT_EQ(world->get(page).status, 200);
}

TEST_F(MailPageTest, AResetSetsThePasswordOfTheVerifiedAddressOnly) {
    db().run(
        "UPDATE members SET email = 'hanako@example.com', email_verified = 1, "
        "password_hash = ? WHERE id = ?",
        {localservice::PasswordHash::make("old1pass"), member});
    EXPECT_EQ(world->post(mail("r1", "hanako@example.com", "reset"), twice("new1pass")).status,
              200);
    EXPECT_TRUE(localservice::PasswordHash::verify("new1pass", *storedHash()));
    // A reset for another address changes nothing.
    world->post(mail("r2", "other@example.com", "reset"), twice("new2pass"));
    // The stored hash decides here, so the status of the second post is not looked at.
    EXPECT_TRUE(localservice::PasswordHash::verify("new1pass", *storedHash()));
}

TEST_F(MailPageTest, ALinkIsGoodForADayOnceAndNotForAnAddressAnotherMemberConfirmed) {
    std::string late = mail("e1", "hanako@example.com", "register");
    // The mail is stored before the clock moves, which makes it 25 hours old, past its day.
    world->now = world->now.load() + 25 * 3600;
    EXPECT_EQ(world->get(late).status, 404);
    EXPECT_EQ(world->post(late, twice("pass1word")).status, 404);
    EXPECT_EQ(world->get("/mail/confirm/unknown").status, 404);

    // Signing up another member changes the current account, so the first identifier is kept and
    // passed to mail() explicitly.
    std::int64_t first = member;
    signUp("Other");
    std::int64_t other = *LRVAccountManager::currentAccount().SNSIdentifier();
    db().run("UPDATE members SET email = 'taken@example.com', email_verified = 1 WHERE id = ?",
             {other});
    EXPECT_EQ(
        world->post(mail("c1", "taken@example.com", "register", first), twice("pass1word")).status,
        409);
    auto email = db().text("SELECT email FROM members WHERE id = ?", {first});
    // Besides the 409, the first member's row must not have received the address.
    EXPECT_NE(email, std::optional<std::string>("taken@example.com"));
}

}  // namespace
