// The ports every feature shares: each call of each adapter reaches the shared object of the
// moment of the call, the one the call names, with its arguments in their places.

#include "app/shell/SharedPorts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/service/FakeAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/service/SignedInMemberObserver.h"
#include "app/service/User.h"
#include "app/support/ConfigurationPort.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/FakeUserLog.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// What an observer of the member heard, as "member <identifier> updated …".
class HeardAccount : public SignedInMemberObserver {
  public:
    // Grows with each callback, so the text shows which callbacks ran and in what order; it stays
    // empty when none did.
    std::string heard;
    // A session without an identifier is written as 0, so a sign-out would read "member 0 ".
    void signedInMemberDidChange(const MemberSession& session) override {
        heard += "member " + std::to_string(session.identifier().value_or(0)) + " ";
    }
    void signedInMemberDidUpdate() override { heard += "updated "; }
};

// What an observer of the relations heard, as "<identifier> follows|unfollows".
class HeardRelations : public MemberRelationsObserver {
  public:
    std::string heard;
    // Appends without a separator, so a relation published twice would show as a longer text and
    // fail the comparison.
    void memberRelationDidChange(const MemberRelation& relation) override {
        heard +=
            std::to_string(relation.identifier) + (relation.follow ? " follows" : " unfollows");
    }
};

// Sets just the two fields that HeardRelations writes out; the rest of the record keeps its
// defaults.
MemberRelation relation(std::int64_t identifier, bool follow) {
    MemberRelation made;
    made.identifier = identifier;
    made.follow = follow;
    return made;
}

std::string yes(bool value) {
    return value ? "yes" : "no";
}

// An absent text becomes "none" while an empty one stays empty, so the expected strings can tell
// the two apart.
std::string text(const std::optional<std::string>& value) {
    return value ? *value : "none";
}

// The same convention as text(): "none" stands for no number, which keeps it distinct from an
// identifier of 0.
std::string number(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "none";
}

// The progress overlay as a person sees it: hidden, or its kind, mask and text.
std::string overlayShown() {
    // Asked first, because the kind, mask and status are worth describing only while the overlay
    // shows. The cases expect exactly "hidden" after a dismissal.
    if (!ui::ProgressOverlay::isVisible())
        return "hidden";
    const auto overlay = ui::ProgressOverlay::sharedView();
    // Both arrays are indexed by the numeric value of the overlay's enums, so their order must
    // follow the order of those values. A kind or mask added there needs its word here too, or the
    // index runs past the end.
    const char* kinds[] = {"busy", "success", "error"};
    const char* masks[] = {"none", "clear", "black", "gradient"};
    return std::string(kinds[int(overlay->kind())]) + " " + masks[int(overlay->maskType())] + " " +
           text(overlay->status());
}

class SharedPortsTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        foundation::Config::shared().set("languages", "en");
        accounts = accounttest::FakeAccountManager::install();
        log = usagetest::FakeUserLog::install();
    }

  public:
    // What the table's cases reach.
    bool waitFor(const std::function<bool()>& done) { return runUntil(done); }
    // The last stamp: its event's code and attributes.
    std::string lastStamp() const {
        // Only the newest stamp is described, so a case must make its own stamp last. The
        // attributes are dumped as compact JSON, which is why the expected texts hold no spaces,
        // and null attributes read "null". A stamp without a code would show "?".
        const auto stamps = log->stamps();
        if (stamps.empty())
            return "none";
        return stamps.back().code.value_or("?") + " " + stamps.back().data.dump();
    }

    // These members are public because the table's lambdas reach them through a SharedPortsTest
    // reference. They are written inside a test class derived from it, and C++ does not allow
    // protected access through a reference to the base.
    testsupport::StandInService service;
    // Replaced by the loop before each case, so this pointer names the account installed for the
    // running case unless the case installs another itself.
    std::shared_ptr<accounttest::FakeAccountManager> accounts;
    // Installed once for each test and shared by its cases; the loop empties it in between instead
    // of installing a new one.
    std::shared_ptr<usagetest::FakeUserLog> log;
};

// Each row turns what its call did into a text, and the loop at the end compares that text with
// the expected one. A new adapter call is covered by adding a row; the loop itself need not
// change.
TEST_F(SharedPortsTest, EveryCallOfEveryAdapterReachesItsSharedObject) {
    using Mask = WindowOverlay::Mask;
    // Set once for the whole table, as the loop leaves the configuration alone. The key
    // "sharedPorts.absent" is deliberately left unset so that the fallback rows have something to
    // miss.
    foundation::Config::shared().set("sharedPorts.present", "its value");
    enum class Signed { DeviceOnly, Member42 };
    // A row's action gets the fixture as an argument, since the lambdas capture nothing from
    // outside. Rows that need neither the service nor the log ignore it.
    const struct {
        const char* call;
        Signed signedIn;
        std::function<std::string(SharedPortsTest&)> act;
        std::string seen;
    } cases[] = {
        // The configuration: the key's value, else the fallback.
        {"configuration.string of a key that is set", Signed::DeviceOnly,
         [](auto&) { return SharedPorts::configuration()->string("sharedPorts.present", "fb"); },
         "its value"},
        {"configuration.string of a key that is not", Signed::DeviceOnly,
         [](auto&) { return SharedPorts::configuration()->string("sharedPorts.absent", "fb"); },
         "fb"},
        {"configuration.string, an empty fallback", Signed::DeviceOnly,
         [](auto&) { return SharedPorts::configuration()->string("sharedPorts.absent", ""); }, ""},

        // The member: the account of the moment.
        {"member.isMember of a member", Signed::Member42,
         [](auto&) { return yes(SharedPorts::member()->isMember()); }, "yes"},
        {"member.isMember of a device-only user", Signed::DeviceOnly,
         [](auto&) { return yes(SharedPorts::member()->isMember()); }, "no"},
        {"member.identifier", Signed::Member42,
         [](auto&) { return number(SharedPorts::member()->identifier()); }, "42"},
        {"member.identifier of a device-only user", Signed::DeviceOnly,
         [](auto&) { return number(SharedPorts::member()->identifier()); }, "none"},
        {"member.token", Signed::Member42,
         [](auto&) { return text(SharedPorts::member()->token()); }, "token-42"},
        {"member.token of a device-only user", Signed::DeviceOnly,
         [](auto&) { return text(SharedPorts::member()->token()); }, "none"},
        // isSelf takes a number alone.
        {"member.isSelf of its number", Signed::Member42,
         [](auto&) { return yes(SharedPorts::member()->isSelf(Json(42))); }, "yes"},
        {"member.isSelf of another number", Signed::Member42,
         [](auto&) { return yes(SharedPorts::member()->isSelf(Json(43))); }, "no"},
        {"member.isSelf of its number's text", Signed::Member42,
         [](auto&) { return yes(SharedPorts::member()->isSelf(Json("42"))); }, "no"},
        {"member.isSelf of null, device-only", Signed::DeviceOnly,
         [](auto&) { return yes(SharedPorts::member()->isSelf(Json(nullptr))); }, "no"},
        // The session: the sign-in of the moment, whose it is and whether it still is.
        {"member.session of a member", Signed::Member42,
         [](auto&) {
             // One session is kept in a local so that the identifier and the currency are asked of
             // the same object, not of two separate lookups.
             const auto session = SharedPorts::member()->session();
             return number(session->identifier()) + " " + yes(session->isCurrent());
         },
         "42 yes"},
        {"member.session of a device-only user", Signed::DeviceOnly,
         [](auto&) {
             // A device-only user has a session as well, so the pointer can be followed: it has no
             // identifier, yet it is current, hence "none yes".
             const auto session = SharedPorts::member()->session();
             return number(session->identifier()) + " " + yes(session->isCurrent());
         },
         "none yes"},
        {"member.session, asked again", Signed::Member42,
         [](auto&) {
             // Compares the two pointers, not their contents: while the sign-in lasts, the port
             // must hand out one and the same session object.
             return yes(SharedPorts::member()->session() == SharedPorts::member()->session());
         },
         "yes"},
        {"member.session, another member signed in since", Signed::Member42,
         [](auto&) {
             // The first session is held across the change of member. It must then report that it
             // is no longer current, while the port, asked again, gives the session of member 7.
             const auto session = SharedPorts::member()->session();
             accounttest::becomeMember(7);
             return yes(session->isCurrent()) + " " +
                    number(SharedPorts::member()->session()->identifier());
         },
         "no 7"},
        {"member.addObserver hears a sign-in", Signed::DeviceOnly,
         [](auto&) {
             // The observer stays alive in this local while it is registered, and it must be added
             // before the sign-in to hear it. The expected text also fixes the order: the change
             // is told before the update.
             auto observer = std::make_shared<HeardAccount>();
             SharedPorts::member()->addObserver(observer);
             accounttest::becomeMember(7);
             return observer->heard;
         },
         "member 7 updated "},
        {"member.removeObserver", Signed::DeviceOnly,
         [](auto&) {
             auto observer = std::make_shared<HeardAccount>();
             SharedPorts::member()->addObserver(observer);
             // Removal goes by the observer's address. The sign-in that follows would otherwise
             // leave "member 7 updated " in the text, so the empty result shows that both
             // callbacks stayed away.
             SharedPorts::member()->removeObserver(observer.get());
             accounttest::becomeMember(7);
             return observer->heard;
         },
         ""},
        {"member, another account installed since", Signed::Member42,
         [](auto&) {
             // The port is fetched while member 42 is signed in, and a new account object is
             // installed afterwards. An adapter that had kept the account it first saw would still
             // answer 42; looking it up at each call gives 7.
             const auto port = SharedPorts::member();
             accounttest::FakeAccountManager::install()->setMember(7);
             return number(port->identifier());
         },
         "7"},

        // The overlay.
        {"overlay.showProgress without a mask", Signed::DeviceOnly,
         [](auto&) {
             // The two words "none" in the expected text have different sources: the first is the
             // mask, the second the missing status text.
             SharedPorts::overlay()->showProgress(Mask::None);
             return overlayShown();
         },
         "busy none none"},
        {"overlay.showProgress clear", Signed::DeviceOnly,
         [](auto&) {
             SharedPorts::overlay()->showProgress(Mask::Clear);
             return overlayShown();
         },
         "busy clear none"},
        {"overlay.showProgress black", Signed::DeviceOnly,
         [](auto&) {
             SharedPorts::overlay()->showProgress(Mask::Black);
             return overlayShown();
         },
         "busy black none"},
        {"overlay.showProgress gradient", Signed::DeviceOnly,
         [](auto&) {
             SharedPorts::overlay()->showProgress(Mask::Gradient);
             return overlayShown();
         },
         "busy gradient none"},
        {"overlay.dismiss", Signed::DeviceOnly,
         [](auto&) {
             // The overlay is put up first because the loop starts each case with it hidden;
             // without this step the case would pass even if dismiss did nothing.
             SharedPorts::overlay()->showProgress(Mask::Black);
             SharedPorts::overlay()->dismiss();
             return overlayShown();
         },
         "hidden"},
        {"overlay.showError of a text", Signed::DeviceOnly,
         [](auto&) {
             SharedPorts::overlay()->showError(std::string("It failed."));
             return overlayShown();
         },
         "error none It failed."},
        // The service's code in the error, not the error's own.
        {"overlay.showError of an error", Signed::DeviceOnly,
         [](auto&) {
             // The error itself carries 400 while its body says err.141, and the shown text has
             // 141 between full-width brackets, written as UTF-8 bytes. The expected literal is
             // split after the first bracket because a hex escape takes in all hex digits that
             // follow, so the digits 141 would become part of it.
             SharedPorts::overlay()->showError(
                 foundation::Error("Lirvane", 400, Json{{"error", {{"code", "err.141"}}}}));
             return overlayShown();
         },
         "error none Server error.\xEF\xBC\x88"
         "141\xEF\xBC\x89"},
        {"overlay.showSuccess", Signed::DeviceOnly,
         [](auto&) {
             SharedPorts::overlay()->showSuccess("Saved.");
             return overlayShown();
         },
         "success none Saved."},

        // The usage log.
        {"usageLog.stamp with attributes", Signed::DeviceOnly,
         [](auto& t) {
             // The stamp's text joins the event's code and its attributes, so this row checks that
             // the event and the JSON both arrive, each in its place.
             SharedPorts::usageLog()->stamp(UsageEvent::FollowAction, Json{{"target_id", 9}});
             return t.lastStamp();
         },
         R"(9010 {"target_id":9})"},
        {"usageLog.stamp without", Signed::DeviceOnly,
         [](auto& t) {
             // Null attributes still make a stamp: the event is recorded with its code 9020, and
             // the null is passed on rather than turned into an empty object.
             SharedPorts::usageLog()->stamp(UsageEvent::PostAction, Json(nullptr));
             return t.lastStamp();
         },
         "9020 null"},

        // The relations: the shared ones of the moment.
        {"relations.addObserver hears what is published", Signed::Member42,
         [](auto&) {
             auto observer = std::make_shared<HeardRelations>();
             SharedPorts::relations()->addObserver(observer);
             // Published straight on the shared hub, not through the port, so the text can only be
             // filled if the port registered the observer with that very hub.
             MemberRelationsHub::sharedHub().publish(relation(5, true));
             return observer->heard;
         },
         "5 follows"},
        {"relations.removeObserver", Signed::Member42,
         [](auto&) {
             auto observer = std::make_shared<HeardRelations>();
             SharedPorts::relations()->addObserver(observer);
             SharedPorts::relations()->removeObserver(observer.get());
             MemberRelationsHub::sharedHub().publish(relation(5, true));
             return observer->heard;
         },
         ""},
        {"relations, made anew since", Signed::Member42,
         [](auto&) {
             // The port is taken before the hub is reset, and the observer is added through it
             // afterwards. Had the adapter held on to the old hub, the publication on the new one
             // would go unheard.
             const auto port = SharedPorts::relations();
             foundation::Shared<MemberRelationsHub>::reset();
             auto observer = std::make_shared<HeardRelations>();
             port->addObserver(observer);
             MemberRelationsHub::sharedHub().publish(relation(5, false));
             return observer->heard;
         },
         "5 unfollows"},
        {"relations.sendFollow", Signed::Member42,
         [](auto& t) {
             // The route must be in place before the request is sent. Its answer holds a result of
             // 1 and a count of 6, which the success callback receives as true and 6.
             t.service.route(
                 "POST", "/service/follows/follow/v2",
                 CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 6}}}}));
             auto observer = std::make_shared<HeardRelations>();
             SharedPorts::relations()->addObserver(observer);
             const auto user = User::initWithDictionary({{"identifier", 5}});
             // Doubles as the signal that an answer has come: both callbacks write a non-empty
             // text into it. They capture it by reference, so the wait below has to finish before
             // this lambda returns.
             std::string answered;
             SharedPorts::relations()->sendFollow(
                 true, *user,
                 [&](bool followed, std::int64_t count) {
                     answered = yes(followed) + " " + std::to_string(count);
                 },
                 [&](const foundation::Error&) { answered = "failed"; });
             // A wait that runs out does not end the case, so the comparison in the loop still
             // shows how far the call got.
             EXPECT_TRUE(t.waitFor([&] { return !answered.empty(); }));
             // Collects the form of each request sent to the follow path and skips other requests.
             // For member 42 following user 5 it reads "token-42 5 1", where true has gone out as
             // 1; a missing field would show as "?", and a second follow would lengthen the text.
             std::string sent;
             for (const auto& request : t.service.requests())
                 if (request.path == "/service/follows/follow/v2")
                     sent += request.formValue("token").value_or("?") + " " +
                             request.formValue("userIdentifier").value_or("?") + " " +
                             request.formValue("follow").value_or("?");
             // Joins the three effects of one call: what was sent, what the caller was answered
             // and what the observers heard.
             return sent + "; " + answered + "; " + observer->heard;
         },
         "token-42 5 1; yes 6; 5 follows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Overlay, hub, log and request list are shared by the rows, so they are put back before
        // each one. Without this a row could pass on what an earlier row left behind, such as a
        // stamp or an overlay still showing.
        foundation::Shared<MemberRelationsHub>::reset();
        ui::ProgressOverlay::dismiss();
        log->clear();
        service.clearRequests();
        // A fresh account also drops the member an earlier row signed in; it stays device-only
        // unless the row asks for member 42.
        accounts = accounttest::FakeAccountManager::install();
        if (c.signedIn == Signed::Member42)
            accounts->setMember(42);
        EXPECT_EQ(c.act(*this), c.seen);
    }
}

}  // namespace
