/*
 * Drives ShareSequence, the chain of steps behind the share button, with fakes in place of its
 * services, overlay, log and screen. The fakes write into one World, so the order of steps across
 * different ports can be compared as a single list, with usage stamps kept in a second list. A
 * test builds the ports and a request, starts the sequence and, where delayed steps matter,
 * advances the time past the success message. Further tests press the button twice with what was
 * already delivered, and parse the own service's answers. The World has to outlive the sequence,
 * because the fakes hold references to it.
 */
#include "app/share/ShareSequence.h"

#include <array>

#include <gtest/gtest.h>

#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "support/NetworkSessionsFake.h"
#include "support/TestFixture.h"

namespace {

using Outcome = ShareSequence::Outcome;
using Events = std::vector<std::string>;

constexpr const char* kPage = "https://site.test/p/77";
constexpr const char* kProductSite = "https://site.test";

// Everything the fakes see and do, in order.
struct World {
    // Steps in the order they happened. Stamps are not among them, so the order between a step and
    // a stamp is not compared.
    Events events;
    Events stamps;
    // What the sequence told the screen the photo has reached.
    ShareSequence::Delivered delivered;
    // The screen goes away when this event has been recorded (before its answer).
    std::string screenGoesAfter;
    // Goes from true to false at most once in a World; nothing here sets it back.
    bool present = true;

    // The flag changes before the fake goes on to answer, so the sequence finds the screen gone
    // when its callback runs. The whole event text has to match, for instance "own". An empty
    // screenGoesAfter matches none of the events the fakes here write, so the screen stays.
    void record(std::string event) {
        if (event == screenGoesAfter)
            present = false;
        events.push_back(std::move(event));
    }
};

// Answers inside postPhoto itself, before it returns, so the steps that follow the own post also
// run within start().
struct FakeOwnService final : ShareSequence::OwnService {
    World& world;
    std::optional<Json> answer;  // none: the post fails
    FakeOwnService(World& w, std::optional<Json> a) : world(w), answer(std::move(a)) {}
    void postPhoto(const graphics::Image& photo, const std::string& message,
                   const std::string& mentions, std::function<void(const Json&)> completion,
                   std::function<void(const foundation::Error&)> failure) override {
        // A missing photo changes the event's text, so a sequence that loses the photo on the way
        // fails the comparison of events.
        world.record(photo.empty() ? "own without photo" : "own");
        // The words are recorded only if there are any. Requests that fill just the caption
        // therefore show a plain "own", which keeps the tables short.
        if (!message.empty() || !mentions.empty())
            world.record("own says " + message + " " + mentions);
        // Exactly one of the two callbacks is called, after the event has been recorded.
        if (answer)
            completion(*answer);
        else
            failure(foundation::Error("test", 500, {}));
    }
};

// Plays the incentive registry with a fixed result and code. Result 2 with code 0 is the grant;
// result 3, or result 2 with another code, is not.
struct FakeRewards final : ShareSequence::Rewards {
    World& world;
    bool completed;
    int result;
    int code;
    FakeRewards(World& w, bool c, int r, int k) : world(w), completed(c), result(r), code(k) {}
    // When this is true the sequence is expected not to call permitPostIncentive at all, so no
    // "incentive" event appears.
    bool isPostIncentiveCompleted() override { return completed; }
    void permitPostIncentive(std::function<void(int, int)> done) override {
        world.record("incentive");
        // Answered at once, which puts the grant's stamp before the stamp that goes with the
        // wallpaper.
        done(result, code);
    }
    // Recorded as "gallery", the name to look for in the expected lists.
    void releaseWallpaper() override { world.record("gallery"); }
};

// Turns each usage event into a short text such as "9030 sns 1" or "4530 photo 77", so that a list
// of strings can state both the code and the attribute that matters.
struct FakeLog final : UsageLogPort {
    World& world;
    explicit FakeLog(World& w) : world(w) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        const std::string code = usageEventCode(event);
        std::string entry = code;
        // Null attributes mean the event was sent without any, so there is nothing to check and
        // the bare code is kept.
        if (attributes.is_null()) {
            world.stamps.push_back(entry);
            return;
        }
        EXPECT_TRUE(attributes.is_object());
        // Events with attributes must carry the user type that FakeStatus hands out, except 4530.
        // The default of -1 makes a missing key fail just as a wrong value does.
        if (code != "4530") {
            EXPECT_EQ(attributes.value("user_type", -1), 1) << code;
        }
        // An event whose attributes hold neither of the two keys is written as the bare code, the
        // same as an event without attributes.
        if (attributes.contains("sns_id"))
            entry += " sns " + attributes["sns_id"].dump();
        if (attributes.contains("photo_id"))
            entry += " photo " + attributes["photo_id"].dump();
        world.stamps.push_back(entry);
    }
};

// The values are arbitrary but fixed; FakeLog compares user_type with the 1 given here to see that
// the status reached the log.
struct FakeStatus final : ShareSequence::UserStatus {
    Json attributes() override { return Json{{"user_type", 1}, {"user_id", 42}}; }
};

struct FakeOverlay final : WindowOverlay {
    World& world;
    explicit FakeOverlay(World& w) : world(w) {}
    void showProgress(Mask mask) override {
        // Checked here because the line below would write any other mask down as the gradient.
        EXPECT_TRUE(mask == Mask::Black || mask == Mask::Gradient);
        world.record(mask == Mask::Black ? "progress black" : "progress gradient");
    }
    void dismiss() override { world.record("dismiss"); }
    void showError(const std::string& message) override {
        world.record("overlay error " + message);
    }
    void showError(const foundation::Error& error) override {
        world.record("overlay error " + error.localizedDescription());
    }
    // The message is checked on the spot and left out of the event, so the expected lists hold
    // only "success" whatever the language.
    void showSuccess(const std::string& message) override {
        EXPECT_EQ(message, foundation::localizedString("SNS_POST_ACTIONSHEET_TWEET_COMPLETE"));
        world.record("success");
    }
};

// The screen as the sequence sees it. Its presence is read from the World at each question, so it
// can change between two steps.
struct FakeScreen final : ShareSequence::Screen {
    World& world;
    explicit FakeScreen(World& w) : world(w) {}
    bool isPresent() override { return world.present; }
    void showErrorMessage(const std::string& message) override {
        // Translates the one localized message back to its key, so the expected lists do not
        // depend on the wording. Other messages, such as "twitter down", pass through unchanged.
        world.record("error " + (message == foundation::localizedString("HUD_MESSAGE_ERROR_08")
                                     ? std::string("HUD_MESSAGE_ERROR_08")
                                     : message));
    }
    // A missing page is written as "page none", so that the sequence clearing the page can be told
    // from not setting it at all.
    void setSharePageURL(const std::optional<std::string>& url) override {
        world.record("page " + url.value_or("none"));
    }
    // Keeps only the latest report and records no event, so the tables of steps do not mention it.
    // The test with two presses hands it to the second request.
    void setDelivered(const ShareSequence::Delivered& delivered) override {
        world.delivered = delivered;
    }
    void goTimeline() override { world.record("timeline"); }
};

// One run of the sequence. The rows are filled by position, so a field added or moved here shifts
// the meaning of each row in kCases.
struct Case {
    const char* name;
    ShareSequence::Targets targets;
    bool member;
    bool deviceOnly;
    // No value makes the own service fail, which differs from an answer that lacks a page or a
    // number.
    std::optional<Json> ownAnswer;
    Outcome facebook, twitter, mixi;
    bool incentiveCompleted;
    // The registry's result: 2 grants the incentive, 3 refuses it. It plays no part when the
    // incentive is already completed or is not asked for.
    int permitResult;
    const char* screenGoesAfter;
    Events events;  // "later" marks the success message's 0.4 s
    Events stamps;
};

// Declared above kCases because the rows copy it, and objects at this level are initialised in the
// order they are written.
const Json kAnswer = {{"status", 1}, {"photo_id", 77}, {"url", kPage}};
constexpr Outcome kOk = Outcome::Posted;
constexpr Outcome kCancel = Outcome::Cancelled;
constexpr Outcome kFail = Outcome::Failed;
// The order is own service, Facebook, Twitter, mixi; so {true, false, true, false} in a row means
// the own service and Twitter.
const ShareSequence::Targets kAll{true, true, true, true};

// Facebook, Twitter and mixi as the fakes record them with the caption "Sea".
std::string facebookAt(const std::string& page) {
    // Has to agree letter for letter with what NetworkSessionsFake records for a share, as do the
    // two functions below.
    return "facebook 'Sea' " + page;
}
std::string twitterAt(const std::string& page) {
    return "twitter 'Sea' " + page;
}
std::string mixiAt(const std::string& page) {
    return "mixi 'Sea' " + page;
}

// The rows share one order. The own post comes first under the black overlay and, if it fails,
// ends the run. Facebook follows, then the gradient, Twitter and mixi; one network's failure does
// not stop the next. After the overlay goes come the errors, the incentive for members, the way to
// the timeline and the wallpaper. An error keeps the user on the screen. With an own post the
// timeline opens at once; without one the success message shows first and the timeline opens after
// "later".
const Case kCases[] = {
    {"member, every target, every step succeeds",
     kAll,
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "",
     {"progress black", "own", std::string("page ") + kPage, facebookAt(kPage), "progress gradient",
      twitterAt(kPage), mixiAt(kPage), "dismiss", "incentive", "timeline", "gallery", "later"},
     {"9020", "9030 sns 0", "9030 sns 1", "9030 sns 2", "4530 photo 77", "6231"}},
    {"own post fails: only its message, no network, no incentive, no wallpaper",
     kAll,
     true,
     false,
     std::nullopt,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "",
     {"progress black", "own", "dismiss", "error HUD_MESSAGE_ERROR_08", "later"},
     {}},
    {"Twitter fails: mixi still posts, the post stays, the member stays on the screen",
     kAll,
     true,
     false,
     kAnswer,
     kOk,
     kFail,
     kOk,
     false,
     2,
     "",
     {"progress black", "own", std::string("page ") + kPage, facebookAt(kPage), "progress gradient",
      twitterAt(kPage), mixiAt(kPage), "dismiss", "error twitter down", "incentive", "gallery",
      "later"},
     {"9020", "9030 sns 0", "9030 sns 2", "4530 photo 77", "6231"}},
    {"every network fails: the errors in network order",
     kAll,
     true,
     false,
     kAnswer,
     kFail,
     kFail,
     kFail,
     false,
     2,
     "",
     {"progress black", "own", std::string("page ") + kPage, facebookAt(kPage), "progress gradient",
      twitterAt(kPage), mixiAt(kPage), "dismiss", "error facebook down", "error twitter down",
      "error mixi down", "incentive", "gallery", "later"},
     {"9020", "4530 photo 77", "6231"}},
    {"a cancelled network is no error",
     {true, false, true, false},
     true,
     false,
     kAnswer,
     kOk,
     kCancel,
     kOk,
     false,
     2,
     "",
     {"progress black", "own", std::string("page ") + kPage, "progress gradient", twitterAt(kPage),
      "dismiss", "incentive", "timeline", "gallery", "later"},
     {"9020", "4530 photo 77", "6231"}},
    {"device-only user, Twitter only: the product site, the success message, then the timeline",
     {false, false, true, false},
     false,
     true,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "",
     {"progress black", "page none", "progress gradient", twitterAt(kProductSite), "dismiss",
      "success", "gallery", "later", "timeline"},
     {"9030 sns 1", "6231"}},
    {"member without the own target sees the success message first",
     {false, true, false, false},
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "",
     {"progress black", "page none", facebookAt(kProductSite), "progress gradient", "dismiss",
      "incentive", "success", "gallery", "later", "timeline"},
     {"9030 sns 0", "4530 photo 0", "6231"}},
    {"incentive already completed: not asked again",
     {true, false, false, false},
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     true,
     2,
     "",
     {"progress black", "own", std::string("page ") + kPage, "progress gradient", "dismiss",
      "timeline", "gallery", "later"},
     {"9020", "6231"}},
    {"incentive refused: no incentive stamp, still the timeline",
     {true, false, false, false},
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     3,
     "",
     {"progress black", "own", std::string("page ") + kPage, "progress gradient", "dismiss",
      "incentive", "timeline", "gallery", "later"},
     {"9020", "6231"}},
    {"an answer without page or number: the product site, photo 0",
     {true, false, true, true},
     true,
     false,
     Json{{"status", 1}, {"url", " "}},
     kOk,
     kOk,
     kOk,
     false,
     2,
     "",
     {"progress black", "own", "page none", "progress gradient", twitterAt(kProductSite),
      mixiAt(kProductSite), "dismiss", "incentive", "timeline", "gallery", "later"},
     {"9020", "9030 sns 1", "9030 sns 2", "4530 photo 0", "6231"}},
    {"the screen goes during the own post: the overlay goes, nothing else runs",
     kAll,
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "own",
     {"progress black", "own", "dismiss", "later"},
     {"9020"}},
    {"the screen goes during Twitter: mixi and the final step do not run",
     kAll,
     true,
     false,
     kAnswer,
     kOk,
     kOk,
     kOk,
     false,
     2,
     "twitter 'Sea' https://site.test/p/77",
     {"progress black", "own", std::string("page ") + kPage, facebookAt(kPage), "progress gradient",
      twitterAt(kPage), "dismiss", "later"},
     {"9020", "9030 sns 0", "9030 sns 1"}},
};

// The fakes, the networks answering `outcomes` (Facebook, Twitter, mixi).
ShareSequence::Ports fakePorts(World& world, const std::optional<Json>& ownAnswer,
                               const std::array<Outcome, 3>& outcomes, bool incentiveCompleted,
                               int permitResult) {
    ShareSequence::Ports ports;
    // Without a value in ownAnswer this service reports a failure, so one function serves both
    // kinds of run.
    ports.ownService = std::make_shared<FakeOwnService>(world, ownAnswer);
    // The networks record through the same World as the other fakes, so their posts land in the
    // right place among the overlay and screen events.
    auto networks = std::make_shared<sharedfakes::NetworkSessionsFake>(
        [&world](std::string event) { world.record(std::move(event)); });
    // The array is read by position: Facebook, Twitter, mixi. Callers have to keep that order,
    // since the three have the same type and a mix-up would compile.
    networks->shares = {{OutsideNetwork::Facebook, outcomes[0]},
                        {OutsideNetwork::Twitter, outcomes[1]},
                        {OutsideNetwork::Mixi, outcomes[2]}};
    ports.networks = networks;
    // The code is 0 throughout, so here the result alone decides whether the incentive is granted.
    ports.rewards = std::make_shared<FakeRewards>(world, incentiveCompleted, permitResult, 0);
    ports.usageLog = std::make_shared<FakeLog>(world);
    ports.status = std::make_shared<FakeStatus>();
    ports.overlay = std::make_shared<FakeOverlay>(world);
    ports.screen = std::make_shared<FakeScreen>(world);
    return ports;
}

// A small photo captioned "Sea" for `targets`, the product site the page without a post.
ShareSequence::Request captionedRequest(const ShareSequence::Targets& targets) {
    ShareSequence::Request request;
    // Two by two pixels at four bytes each make the 16 bytes. The photo only has to be non-empty,
    // so that the own service records "own" and not "own without photo".
    request.photo = graphics::Image(2, 2, std::vector<std::uint8_t>(16, 200));
    // Message and mentions stay empty, so the own service adds no "own says" event to the lists.
    request.caption = "Sea";
    request.targets = targets;
    // Networks get this address when there is no page from the own service, either because it was
    // not a target or because its answer named none.
    request.productSiteURL = kProductSite;
    return request;
}

class ShareSequenceTest : public testsupport::Fixture {};

TEST_F(ShareSequenceTest, Steps) {
    // Each row gets a fresh World, so neither events nor a vanished screen carry over to the next.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        World world;
        world.screenGoesAfter = c.screenGoesAfter;
        // The outcomes go in as Facebook, Twitter, mixi, the order fakePorts reads them in.
        ShareSequence::Ports ports = fakePorts(world, c.ownAnswer, {c.facebook, c.twitter, c.mixi},
                                               c.incentiveCompleted, c.permitResult);
        ShareSequence::Request request = captionedRequest(c.targets);
        request.member = c.member;
        request.deviceOnly = c.deviceOnly;

        auto sequence = ShareSequence::make(std::move(ports), std::move(request));
        sequence->start();
        sequence.reset();  // the pending steps keep it
        // Written after start() has returned, this marks the border between the steps that ran at
        // once and those that waited. In the row for a device-only user, "timeline" stands behind
        // it.
        world.events.push_back("later");
        // The extra tenth of a second puts the clock clearly past the delay, so the waiting step
        // has run before the lists are compared.
        advance(ShareSequence::kSuccessMessageDelay + 0.1);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.stamps, c.stamps);
    }
}

// A post to the own service only, which the service takes; the incentive registry answers
// `incentiveCode` (or was completed before).
ShareSequence::Ports ownServiceOnly(World& world, bool incentiveCompleted, int incentiveCode) {
    // No networks are set here, so the request used with these ports must name the own service
    // only.
    ShareSequence::Ports ports;
    ports.ownService = std::make_shared<FakeOwnService>(world, kAnswer);
    // The result is fixed at 2, the one that grants, so that a test can show the effect of the
    // code by itself.
    ports.rewards = std::make_shared<FakeRewards>(world, incentiveCompleted, 2, incentiveCode);
    ports.usageLog = std::make_shared<FakeLog>(world);
    ports.status = std::make_shared<FakeStatus>();
    ports.overlay = std::make_shared<FakeOverlay>(world);
    ports.screen = std::make_shared<FakeScreen>(world);
    return ports;
}

// What reached the own service and the networks, in order.
Events sent(const Events& events) {
    Events out;
    for (const auto& event : events) {
        // The networks' names end in a space and have to be followed by a caption, while "own" has
        // none, so that "own without photo" and "own says" count as well.
        for (const char* target : {"own", "facebook ", "twitter ", "mixi "}) {
            // Matches at the start only, so "error twitter down" is not taken for a post to
            // Twitter.
            if (event.rfind(target, 0) == 0) {
                out.push_back(event);
                break;
            }
        }
    }
    return out;
}

// The share button pressed twice on the same screen: the second press is told where the first
// sent the photo, and sends it only where it has not gone, with the first post's page.
TEST_F(ShareSequenceTest, APressAfterAFailureSendsThePhotoOnlyWhereItHasNotGone) {
    // One press of the button: what is switched on, how each service answers, and which posts are
    // expected to leave.
    struct Press {
        ShareSequence::Targets targets;
        std::optional<Json> ownAnswer;
        Outcome facebook, twitter, mixi;
        // Only the posts are compared. The overlay, page and incentive steps of each press are
        // covered by the table of steps above.
        Events sent;
    };
    struct Retry {
        const char* name;
        bool member;
        Press first, second;
        ShareSequence::Delivered delivered;  // after both
    };
    using Delivered = ShareSequence::Delivered;
    const std::string page = kPage;
    // Delivered is filled in the order own service, photo number, page, Facebook, Twitter, mixi.
    // In the third row Twitter fails both times, so its flag stays false while the others are
    // true. In the fifth row Facebook failed and was then switched off, so it also stays false.
    const Retry retries[] = {
        {"Twitter failed: only Twitter again",
         true,
         {kAll, kAnswer, kOk, kFail, kOk, {"own", facebookAt(page), twitterAt(page), mixiAt(page)}},
         {kAll, kAnswer, kOk, kOk, kOk, {twitterAt(page)}},
         Delivered{true, 77, page, true, true, true}},
        {"Facebook failed, Twitter and mixi posted: only Facebook again",
         true,
         {kAll, kAnswer, kFail, kOk, kOk, {"own", facebookAt(page), twitterAt(page), mixiAt(page)}},
         {kAll, kAnswer, kOk, kOk, kOk, {facebookAt(page)}},
         Delivered{true, 77, page, true, true, true}},
        {"every network failed, then two of them post: the third is left for the next press",
         true,
         {kAll,
          kAnswer,
          kFail,
          kFail,
          kFail,
          {"own", facebookAt(page), twitterAt(page), mixiAt(page)}},
         {kAll, kAnswer, kOk, kFail, kOk, {facebookAt(page), twitterAt(page), mixiAt(page)}},
         Delivered{true, 77, page, true, false, true}},
        {"the own post failed: the next press posts it",
         true,
         {kAll, std::nullopt, kOk, kOk, kOk, {"own"}},
         {kAll, kAnswer, kOk, kOk, kOk, {"own", facebookAt(page), twitterAt(page), mixiAt(page)}},
         Delivered{true, 77, page, true, true, true}},
        {"Facebook failed and was switched off, Twitter switched on: Twitter alone",
         true,
         {{true, true, false, false}, kAnswer, kFail, kOk, kOk, {"own", facebookAt(page)}},
         {{true, false, true, false}, kAnswer, kOk, kOk, kOk, {twitterAt(page)}},
         Delivered{true, 77, page, false, true, false}},
        {"a device-only user without the own service: Twitter again, with the product site",
         false,
         {{false, true, true, false},
          kAnswer,
          kOk,
          kFail,
          kOk,
          {facebookAt(kProductSite), twitterAt(kProductSite)}},
         {{false, true, true, false}, kAnswer, kOk, kOk, kOk, {twitterAt(kProductSite)}},
         Delivered{false, std::nullopt, std::nullopt, true, true, false}},
    };
    for (const auto& r : retries) {
        SCOPED_TRACE(r.name);
        // One World lasts for both presses, because its delivered record is what links them.
        World world;
        for (const Press* press : {&r.first, &r.second}) {
            SCOPED_TRACE(press == &r.first ? "first press" : "second press");
            // The first press's events are removed so that the second list holds only what the
            // second press sent. The delivered record is left alone.
            world.events.clear();
            // Fresh ports for each press let a network fail the first time and succeed the second.
            // The incentive counts as completed, so the registry is not asked.
            ShareSequence::Ports ports = fakePorts(
                world, press->ownAnswer, {press->facebook, press->twitter, press->mixi}, true, 2);
            ShareSequence::Request request = captionedRequest(press->targets);
            request.member = r.member;
            // A user is either a member or device-only in these rows, so one field sets both
            // flags.
            request.deviceOnly = !r.member;
            // What the screen keeps from the earlier press.
            request.delivered = world.delivered;
            // The sequence is not kept in a variable; any steps still waiting have to hold it
            // themselves.
            ShareSequence::make(std::move(ports), std::move(request))->start();
            // Lets the delayed steps of this press finish before the next one starts, so the two
            // do not mix.
            advance(ShareSequence::kSuccessMessageDelay + 0.1);
            EXPECT_EQ(sent(world.events), press->sent);
        }
        // Checked once after both presses, so it shows that the second report keeps what the first
        // had reached and does not replace it.
        EXPECT_EQ(world.delivered, r.delivered);
    }
}

TEST_F(ShareSequenceTest, IncentiveAnswerWithAnErrorCodeIsNotAGrant) {
    World world;
    // Result 2 would grant the incentive, but code 5 comes with it. The code has to overrule the
    // result.
    ShareSequence::Ports ports = ownServiceOnly(world, false, 5);
    ShareSequence::Request request;
    request.targets.own = true;
    request.member = true;
    ShareSequence::make(std::move(ports), std::move(request))->start();
    // The missing 4530 is the point. No time is advanced, since these stamps are made before
    // start() returns.
    EXPECT_EQ(world.stamps, (Events{"9020", "6231"}));
}

TEST_F(ShareSequenceTest, AnswerParsing) {
    struct Parse {
        Json answer;
        std::optional<std::int64_t> photo;
        std::optional<std::string> page;
    };
    // A number is taken as a whole number or as text of digits with blanks around it: " 78 " gives
    // 78 and 79.0 gives 79. A fraction, a minus sign, a letter, a boolean and a value beyond 64
    // bits give nothing. The text of 19 digits is refused although it would fit into 64 bits. The
    // page has to be text that reads as an address.
    const Parse parses[] = {
        {{{"photo_id", 77}, {"url", kPage}}, 77, kPage},
        {{{"photo_id", " 78 "}, {"url", std::string(" ") + kPage + " "}}, 78, kPage},
        {{{"photo_id", 79.0}}, 79, std::nullopt},
        {{{"photo_id", 79.5}}, std::nullopt, std::nullopt},
        {{{"photo_id", 1e300}}, std::nullopt, std::nullopt},
        {{{"photo_id", "7a"}, {"url", "not a url"}}, std::nullopt, std::nullopt},
        {{{"photo_id", "-5"}}, std::nullopt, std::nullopt},
        {{{"photo_id", "1234567890123456789"}}, std::nullopt, std::nullopt},
        {{{"photo_id", true}, {"url", Json::array({kPage})}}, std::nullopt, std::nullopt},
        {{{"photo_id", nullptr}, {"url", nullptr}}, std::nullopt, std::nullopt},
        {Json::array({1, 2}), std::nullopt, std::nullopt},
        {Json(), std::nullopt, std::nullopt},
    };
    for (const auto& p : parses) {
        // Puts the answer itself into a failure message, as the rows have no names.
        SCOPED_TRACE(p.answer.dump());
        // The two values are read independently: an answer without an address still gives its
        // number, and one that is no object gives neither.
        EXPECT_EQ(ShareSequence::photoIdentifierOf(p.answer), p.photo);
        EXPECT_EQ(ShareSequence::sharePageOf(p.answer), p.page);
    }
}

TEST_F(ShareSequenceTest, TheOwnServiceGetsTheCaptionAsItTakesIt) {
    World world;
    ShareSequence::Ports ports = ownServiceOnly(world, true, 0);
    ShareSequence::Request request;
    // Caption and message differ on purpose. The caption has the name written out, while the
    // message holds the placeholder {{0}} that belongs to the list of mentions.
    request.caption = "Hi Ann";
    request.message = "Hi {{0}}";
    request.mentions = R"([{"id":5}])";
    request.targets.own = true;
    request.member = true;
    ShareSequence::make(std::move(ports), std::move(request))->start();
    // The request has no photo, which is why the event is the longer one. It serves as the mark
    // behind which the words are recorded.
    const auto own = std::find(world.events.begin(), world.events.end(), "own without photo");
    ASSERT_NE(own, world.events.end());
    // Both ends are asserted before the element after the post is read, since reading past the
    // last event would be undefined.
    ASSERT_NE(own + 1, world.events.end());
    // The placeholder and the mentions have to arrive unchanged, and "Hi Ann" must not appear in
    // their place.
    EXPECT_EQ(*(own + 1), R"(own says Hi {{0}} [{"id":5}])");
}

}  // namespace
