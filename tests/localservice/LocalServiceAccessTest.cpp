// Every route declares what it asks of its caller, and the service checks it before the
// handler runs: the table of routes and rules, and each rule refusing a caller without it.

#include <gtest/gtest.h>

#include <sstream>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Text.h"

#include <cctype>
#include <functional>

namespace {

using localservicetest::Member;

// Checks who may call the routes of the local service, partly by calling its handle() directly and
// partly over HTTP. The route table that the service reports about itself is the shared input: one
// test compares it as text, and two others parse it with routes(), turn the patterns into paths
// with pathOf() and send requests that lack something the entry asks for. The last two tests use
// hand-picked requests, for refusals over the network and for empty device names. As the loops
// take their expectations from the declared rule and reach, a newly listed route is exercised
// without a new case.
class LocalServiceAccessTest : public localservicetest::ServiceFixture {
  protected:
    struct Route {
        std::string method, pattern, rule, reach;
    };
    // Reads the table afresh from the service and splits each line at white space, keeping the
    // service's order, which the owner-key test relies on to tell the two hosts apart.
    std::vector<Route> routes() {
        std::vector<Route> list;
        for (const auto& line : world->service->routes()) {
            std::istringstream in(line);
            Route route;
            in >> route.method >> route.pattern >> route.rule >> route.reach;
            // The table leaves the fourth word out for the ordinary case, so the extraction leaves
            // reach empty. "GET /p/:post none" becomes reach "owner", while "GET /howto/:page none
            // anyone" keeps "anyone".
            if (route.reach.empty())
                route.reach = "owner";
            list.push_back(route);
        }
        return list;
    }
    // Gives the error's message, or an empty string when the body is not JSON or has no such
    // member. An HTML page from an open route therefore compares as different from the refusal
    // text instead of stopping the test.
    static std::string messageOf(const localservice::ServiceAnswer& answer) {
        const auto json = foundation::json::parse(answer.body).value_or(Json());
        return foundation::json::stringFromValue(foundation::json::get(json, {"error", "message"}))
            .value_or("");
    }
    // The route's path with every capture filled in.
    static std::string pathOf(const std::string& pattern, const std::string& token) {
        std::string path;
        // Empty segments are skipped, which also makes reading segment[0] below valid. The path is
        // rebuilt with single slashes, so "/staff_credit/" comes out as "/staff_credit", and the
        // pattern "/" leaves nothing and needs the fallback at the end.
        for (const auto& segment : foundation::text::split(pattern, "/")) {
            if (segment.empty())
                continue;
            // Only ":token" gets the real token; any other capture becomes "1", whether it stands
            // for a number or a name. "/timelines/feeds/v2/:token/:last" with token T gives
            // "/timelines/feeds/v2/T/1". The resource need not exist, since the tests that use
            // these paths look at the access check and not at the handler's result.
            path += "/" + (segment == ":token" ? token : segment[0] == ':' ? "1" : segment);
        }
        return path.empty() ? "/" : path;
    }
};

// Pins the whole table as text, order included. Adding, removing or moving a route, or changing
// its rule or reach, fails here until the list is edited too, so a change of access has to be made
// in two places.
TEST_F(LocalServiceAccessTest, EveryRouteDeclaresItsRule) {
    // The raw string starts right after its opening bracket and ends with a line break, matching
    // the loop below, which puts one after each line. "/dev/worldProof/v1" stands twice because
    // each host has its own: the first closes the service's routes, the second those of the
    // verification host.
    const std::string expected = R"(POST /users/signup/v1 device
POST /users/login/v1 device
POST /devices/settings/v1 device
POST /accounts/activate/v1 device
GET /accounts/startup/v1/:token member
POST /pushes/delivered/v1 none
POST /accounts/idCheck/v1 none
POST /accounts/uniqueCheck/v1 member
POST /accounts/signup/v1 device
POST /verifyEmails/emailLogin/v1 device
POST /snsLogins/auth/facebook/v1 device
POST /snsLogins/auth/twitter/v1 device
POST /accounts/logout/v1 member
DELETE /accounts/reflesh/v1 member
POST /apptoken/redistribution/v1 none
POST /apptoken/renew/v1 none
POST /apptoken/complete/v1 none
GET /accounts/getLinkid/v1/:token member
GET /settings/get/v1/:token member
POST /settings/update/v2 member
POST /accounts/modify/v1 member
POST /accounts/releaseFacebook/v1 member
POST /accounts/releaseTwitter/v1 member
POST /verifyEmails/getStatus/v1 member
POST /verifyEmails/checkYourMail/v1 member
POST /ridds/registerEmail/v1 none
POST /verifyEmails/auth/v1 member
POST /verifyEmails/editYourPassword/v1 member
POST /verifyEmails/changeEmail/v1 member
POST /verifyEmails/resetPassword/v1 none
GET /ridds/getEmail/v1/:token/:mailToken member
GET /ridds/getMmStatus/v1/:token member
POST /ridds/setMmStatus/v1 member
GET /ridds/getStatus/v1/:token member
POST /ridds/validateQuestionnaire/v1 member
POST /ridds/addQuestionnaire/v1 member
POST /timelines/post/v2 member
DELETE /timelines/post/v1 member
GET /timelines/feeds/v2/:token/:last member
GET /timelines/feed/v2/:token/:post member
GET /timelines/feed/v2r/:post none
GET /timelines/getUserFeed/v2/:token/:user/:last member
GET /timelines/getUserFeed/v2r/:user/:last none
GET /trends/getNewPosts/v2/:token/:last member
GET /trends/getNewPosts/v2r/:last none
GET /trends/getPopularPosts/v2/:token/:last member
GET /trends/getPopularPosts/v2r/:last none
GET /trends/getOfficialRanking/v2/:token/:last member
GET /trends/getOfficialRanking/v2r/:last none
GET /hashtags/getPhotosByHashtag/v1/:last/:tag none
GET /likes/getLikePosts/v2/:token/:last member
GET /comments/get/v2/:token/:post/:last member
GET /comments/get/v2r/:post/:last none
POST /comments/add/v2 member
DELETE /comments/delete/v1 member
POST /likes/add/v1 member
DELETE /likes/delete/v1 member
GET /likes/get/v1/:token/:id/:last member
GET /likes/get/v1r/:id/:last none
GET /likes/getCommentLikes/v1/:token/:id/:last member
GET /likes/getCommentLikes/v1r/:id/:last none
GET /comments/getPhotoComments/v1/:token/:post/:last member
POST /report/v1 member
POST /report/comment/v1 member
GET /mentions/get/v1/:token/:comment/:query member
POST /friends/findByFacebookId/v1 member
POST /friends/findByFacebookId/v1r none
POST /friends/findByTwitterId/v1 member
POST /friends/findByTwitterId/v1r none
POST /dev/networkFriends/v1 stand-in
POST /friends/add/v1 device
POST /friends/findByPhoneNumber/v1 member
POST /dev/networkSession/v1 stand-in
GET /facebook/me none
POST /facebook/me/photos none
GET /twitter/account/verify_credentials.json none
GET /twitter/users/show.json none
POST /twitter/statuses/update_with_media.json none
GET /facebook/dialog/oauth none own-proof
POST /facebook/dialog/oauth/allow none own-proof
GET /facebook/oauth/access_token none
POST /facebook/oauth/access_token none
POST /twitter/oauth/request_token none
GET /twitter/oauth/authenticate none
GET /twitter/oauth/authorize none
GET /twitter/oauth/allow none
POST /twitter/oauth/access_token none
GET /accounts/get/v3/:token/:user member
GET /accounts/get/v3r/:user none
POST /follows/follow/v2 member
POST /follows/bulkFollow/v1 member
POST /blocks/add/v1 member
DELETE /blocks/delete/v1 member
GET /follows/getUsers/v1/:token/:user/:kind/:last member
GET /follows/getUsers/v1r/:user/:kind/:last none
GET /follows/getCandidateList/v1/:token/:os member
GET /friends/suggestion/v1/:token/:page member
POST /friends/suggestion/v1r none
POST /friends/findByDisplayName/v1 member
POST /friends/findByDisplayName/v1r none
GET /news/getNotifications/v4/:token/:kind member
GET /lirvane-settings/JSON/ios/application_v2.json none
GET /lirvane-settings/JSON/ios/inquiry.json none
GET /lirvane-filters/newFilters_v7.json none
GET /lirvane-filters/filter_alert.json none
GET /filters/getAll/v1 none
GET /lirvane-filters/packages/:name none
GET /lirvane-filters/thumbnails/:name none
GET /lirvane-filters/images/:name none
GET /photos/:name none
GET /icons/:name none
GET /p/:post none
POST /stamps/v1 none
GET /sandbox/app/update none
GET / none anyone
GET /sp_terms.html none anyone
GET /privacy.html none anyone
GET /rom-examples/:name none anyone
POST /incentive/add/v1 member
GET /incentive/get/v1/:token/:incentive member
GET /incentive/getAll/v2/:token member
GET /notices/get/v1/:language/:page api-key
GET /howto/:page none anyone
GET /ridds/getProductList/v2/:token/:seller/:language/:page member
GET /ridds/getProductList/v2r/:seller/:language/:page none
GET /rewards/checkState/v1/:token/:product member
POST /rewards/purchase/v1 member
POST /rewards/subscribe/v1 member
GET /shop-contents/:product/summer.zip none own-proof
POST /ridds/subscribe/v1 member
POST /ridds/generateEmail/v1 member
GET /shops/:seller/premiums none anyone
GET /rewards/getPointGrantItemList/v1/:token/:uuid/:language/:version/:page member
GET /rewards/getPointGrantItemState/v1/:token/:uuid/:language/:version/:offer member
GET /rewards/getAchievedPointGrantIdList/v1/:token member
POST /rewards/grantPoint/v1 member
POST /rewards/setInstalledApps/v1 member
GET /offers/:offer/store none own-proof
POST /offers/:offer/install none own-proof
GET /offers/:offer/complete none own-proof
POST /dev/shopMail/v1 none
GET /incentiveWallpapers/getAll/v1/:token member
GET /incentiveWallpapers/getAll/v1r/:language none
GET /wallpapers/get/v1 api-key
GET /wallpaper-pictures/:name none
GET /faq/ios/index.html none anyone
GET /faq/ios/answer/lirvaneAccount.html none anyone
GET /staff_credit/ none anyone
GET /mail/confirm/:token none anyone
GET /dev/worldProof/v1 none anyone
POST /sms/send none
POST /sms/auth none
GET /ivr/number none
POST /ivr/auth none
GET /dev/worldProof/v1 none anyone
)";
    std::string listed;
    for (const auto& line : world->service->routes())
        listed += line + "\n";
    EXPECT_EQ(listed, expected);
}

// Sends each route that has a rule one request that satisfies the owner key but not the rule, and
// expects the refusal belonging to that rule. Routes with rule "none" have nothing to refuse at
// this stage and are skipped, among them those with reach "own-proof".
TEST_F(LocalServiceAccessTest, EachRuleRefusesACallerWithoutWhatItAsks) {
    Member stranger = world->signUp("Stranger");
    // Expiring the tokens after the sign-up keeps the member and the device known to the world, so
    // the refusal of the member routes can be put down to the token's age and not to an unknown
    // caller.
    world->service->world().expireTokens(stranger.identifier);
    int checked = 0;
    for (const auto& route : routes()) {
        if (route.rule == "none")
            continue;
        ++checked;
        // The person's own program: the world's key, and nothing else the rule asks.
        std::map<std::string, std::string> headers{{"x-owner-key", world->ownerKey()}};
        std::string body;
        std::string path = pathOf(route.pattern, stranger.token);
        if (route.rule == "member") {
            // A known member's token that has expired, sent by the member's own device.
            headers["uuid"] = stranger.uuid;
            headers["api-key"] = "key";
            // Patterns with ":token" already carry the token in the path through pathOf(). For the
            // others, such as POST /likes/add/v1, it goes into a form body, and the content type
            // declares it as one. Without this the request would hold no token at all, which is a
            // different case from an expired one.
            if (route.pattern.find(":token") == std::string::npos) {
                headers["content-type"] = "application/x-www-form-urlencoded";
                body = "token=" + stranger.token;
            }
        }
        // Calls the service in the test's own process, with no socket between, so walking the
        // whole table stays cheap.
        auto answer = world->service->handle(route.method, path, headers, body);
        auto json = foundation::json::parse(answer.body).value_or(Json());
        const std::string code = foundation::json::string(json["error"], "code");
        if (route.rule == "member")
            EXPECT_EQ(code, "err.032")
                << route.method << " " << route.pattern << " " << answer.body;
        else if (route.rule == "device")
            EXPECT_EQ(code, "err.001")
                << route.method << " " << route.pattern << " " << answer.body;
        else if (route.rule == "api-key")
            EXPECT_EQ(answer.status, 401)
                << route.method << " " << route.pattern << " " << answer.body;
        else if (route.rule == "stand-in")
            EXPECT_EQ(answer.status, 403)
                << route.method << " " << route.pattern << " " << answer.body;
        else
            ADD_FAILURE() << "unknown rule " << route.rule;
    }
    // Guards against a pass with nothing tested: if the table came back empty or its rules were
    // misread as "none", the loop would find no fault. The bound is a floor, so adding routes does
    // not disturb it.
    EXPECT_GT(checked, 70);
}

// The world answers only the programs of the person it belongs to: every route but the open
// pages and those a browser opens with a proof of their own refuses a request without the owner
// key, whatever else it carries, before anything else is looked at; with the key, the route's own
// rule decides.
TEST_F(LocalServiceAccessTest, EveryRouteButTheOpenOnesRefusesARequestWithoutTheOwnersKey) {
    Member member = world->signUp("Alice");
    const std::string why =
        "this local world answers only the programs of the person it belongs to";
    struct Caller {
        const char* what;
        std::map<std::string, std::string> headers;
    };
    // The capitals differ from the key only where it has lower-case letters; the comparison is
    // expected to be exact. The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    std::string upper = world->ownerKey();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Near misses as well as plain absence: the key without its first character, the key in
    // another case, a different secret of the same world under the right header, and the right
    // value under a header that lacks the "x-" prefix. Each must be refused just like a request
    // with no key.
    const Caller strangers[] = {
        {"no key", {}},
        {"an empty key", {{"x-owner-key", ""}}},
        {"the key cut by one", {{"x-owner-key", world->ownerKey().substr(1)}}},
        {"the key in capitals", {{"x-owner-key", upper}}},
        {"the stand-in secret", {{"x-owner-key", world->standInSecret()}}},
        {"the key as a parameter's name", {{"owner-key", world->ownerKey()}}},
    };
    // The service's routes, then the verification host's (after the service's own proof).
    const auto all = routes();
    std::size_t serviceRoutes = 0;
    // Finds where the service's own routes end by looking for the first world proof. The assertion
    // below must come before the increment: without the marker the count would equal the table's
    // size, and every route would be taken for the service's.
    while (serviceRoutes < all.size() && all[serviceRoutes].pattern != "/dev/worldProof/v1")
        ++serviceRoutes;
    ASSERT_LT(serviceRoutes, all.size());
    // Steps past the proof itself, making this a count: indexes below it belong to the service,
    // and the rest, from "/sms/send" on, to the verification host.
    ++serviceRoutes;
    httplib::Client verification("127.0.0.1", world->service->verificationPort());
    int owners = 0, open = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& route = all[i];
        const std::string path = pathOf(route.pattern, member.token);
        for (const auto& caller : strangers) {
            // A copy for each request, so what is added here does not build up in the caller
            // table.
            auto headers = caller.headers;
            // Everything the route's own rule asks, but the key.
            headers["uuid"] = member.uuid;
            headers["api-key"] = "key";
            headers["x-stand-in-secret"] = world->standInSecret();
            localservice::ServiceAnswer answer;
            // The service's routes are called directly, while those of the verification host go
            // over HTTP to its port. Both branches fill the same answer, but the second copies
            // just status and body, so the checks after it may use no other field.
            if (i < serviceRoutes) {
                answer = world->service->handle(route.method, path + "?token=" + member.token,
                                                headers, "");
            } else {
                httplib::Request request;
                request.method = route.method;
                LIRVANE_GCC12_STRING_BOUNDS_BEGIN
                request.path = path;
                LIRVANE_GCC12_STRING_BOUNDS_END
                for (const auto& [name, value] : headers)
                    request.headers.emplace(name, value);
                auto result = verification.send(request);
                // The result is empty when the connection itself failed; reading it then would be
                // invalid, so the test stops here.
                ASSERT_TRUE(result) << route.pattern;
                answer.status = result->status;
                answer.body = result->body;
            }
            if (route.reach == "owner") {
                EXPECT_EQ(answer.status, 403)
                    << caller.what << ": " << route.method << " " << route.pattern;
                EXPECT_EQ(messageOf(answer), why)
                    << caller.what << ": " << route.method << " " << route.pattern;
            } else {
                // An open route may still answer with an error, for example because "1" names
                // nothing or its own proof is lacking. All that is asked is that the refusal is
                // not the owner check's.
                EXPECT_NE(messageOf(answer), why)
                    << caller.what << ": " << route.method << " " << route.pattern;
            }
        }
        // Counted once per route, outside the loop over callers. The second total is exact, so
        // opening a further route to callers without the key fails here even if the table's text
        // was updated.
        ++(route.reach == "owner" ? owners : open);
    }
    EXPECT_GT(owners, 100);
    EXPECT_EQ(open, 18) << "12 open to anyone, 6 with a proof of their own";
}

// Over the network as another user's program, curl or browser reaches it: each kind of route
// (the API, a page, an upload, a picture, a sign-in, the verification host) says why, a browser
// in a page of its own; the open pages answer.
TEST_F(LocalServiceAccessTest, AnotherUsersRequestsAreRefusedOnEveryKindOfRoute) {
    Member member = world->signUp("Alice");
    ASSERT_TRUE(world->postPhoto(member, "Sea", R"({"mentionUsers":[]})").ok());
    // The stored name of a real picture makes the refusal below meaningful: the same address
    // answers 200 to the owner's program at the end of the test.
    const std::string photo =
        world->service->world().db().text("SELECT photo FROM posts LIMIT 1").value_or("");
    ASSERT_FALSE(photo.empty());
    localservicetest::Client stranger(world->service->port());
    localservicetest::Client strangersVerification(world->service->verificationPort());
    const std::string why =
        "this local world answers only the programs of the person it belongs to";
    struct Case {
        const char* what;
        std::function<localservicetest::Answer()> ask;
    };
    // The requests are kept as functions and run one by one in the loop below. They capture by
    // reference, so the clients, the member and the photo name must outlive the table.
    const Case refused[] = {
        {"the API",
         [&] { return stranger.get("/accounts/get/v3r/" + std::to_string(member.identifier)); }},
        {"a member's timeline",
         [&] {
             return stranger.get("/timelines/getUserFeed/v2r/" + std::to_string(member.identifier) +
                                 "/0");
         }},
        {"a sign-in",
         [&] {
             return stranger.post("/snsLogins/auth/twitter/v1",
                                  {{"uuid", "0123456789ABCDEF-x"}, {"snsId", "1"}});
         }},
        {"an upload",
         [&] {
             // The upload carries Alice's valid token and a proper JPEG, so nothing but the absent
             // owner key stands in its way.
             return stranger.multipart("/timelines/post/v2", {{"token", member.token}}, "photo",
                                       localservicetest::Harness::jpeg(640, 640));
         }},
        {"a picture", [&] { return stranger.get("/photos/" + photo); }},
        {"a post's page", [&] { return stranger.get("/p/1"); }},
        {"the stand-in Twitter's page",
         [&] { return stranger.get("/twitter/oauth/authenticate?oauth_token=x"); }},
        {"the verification host",
         [&] {
             return strangersVerification.post("/sms/send", {{"phoneNumber", "09012345678"}});
         }},
    };
    for (const auto& c : refused) {
        auto answer = c.ask();
        EXPECT_EQ(answer.status, 403) << c.what << " " << answer.body;
        EXPECT_EQ(foundation::json::string(answer.json["error"], "message"), why) << c.what;
        // A code of its own, which the program shows as whose the world is.
        EXPECT_EQ(foundation::json::string(answer.json["error"], "code"), "err.403") << c.what;
    }
    // The one post is Alice's own from the start of the test. A second would mean that the upload
    // was stored before it was refused.
    EXPECT_EQ(world->service->world().db().integer("SELECT COUNT(*) FROM posts"), 1)
        << "the upload made no post";
    // A browser is answered with a page.
    auto page =
        stranger.get("/accounts/get/v3r/1", {{"Accept", "text/html,application/xhtml+xml"}});
    // The Accept header changes the form of the refusal and not its outcome: the status stays 403
    // while the body becomes HTML.
    EXPECT_EQ(page.status, 403);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("It answers only the programs of the person it belongs to."),
              std::string::npos)
        << page.body;
    // The site's, help and terms pages are anyone's.
    for (const char* open : {"/", "/sp_terms.html", "/privacy.html", "/faq/ios/index.html",
                             "/staff_credit/", "/howto/filters.html"})
        EXPECT_EQ(stranger.get(open).status, 200) << open;
    // The person's own program passes, on both hosts.
    EXPECT_EQ(world->get("/photos/" + photo).status, 200);
    // The same request that was refused above. Only the owner check is of interest, so any status
    // but 403 will do, whatever the host makes of the number.
    EXPECT_NE(world->verification->post("/sms/send", {{"phoneNumber", "09012345678"}}).status, 403);
}

// A route that needs a device takes the "uuid" parameter, else the "UUID" header: an empty one
// names no device, whichever way it comes.
TEST_F(LocalServiceAccessTest, AnEmptyDeviceNameIsNoDevice) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> headers;
        std::string body;
        bool named;
    };
    // In the fifth case the parameter is present but empty, so it must not hide the header: the
    // lookup goes on and finds a device. With both empty there is nothing left to find.
    const Case cases[] = {
        {"nothing", {}, "", false},
        {"empty parameter", {}, "uuid=", false},
        {"empty header", {{"uuid", ""}}, "", false},
        {"both empty", {{"uuid", ""}}, "uuid=", false},
        {"empty parameter, header", {{"uuid", "0123456789ABCDEF-dev"}}, "uuid=", true},
        {"parameter", {}, "uuid=0123456789ABCDEF-dev", true},
    };
    for (const auto& c : cases) {
        auto headers = c.headers;
        headers["content-type"] = "application/x-www-form-urlencoded";
        // The owner key is checked first; without it all the cases would get that refusal and none
        // would reach the device rule.
        headers["x-owner-key"] = world->ownerKey();
        auto answer = world->service->handle("POST", "/devices/settings/v1", headers, c.body);
        auto json = foundation::json::parse(answer.body).value_or(Json());
        const std::string message = foundation::json::string(json["error"], "message");
        // Compares two truths, so the message must appear exactly when no device is named. A named
        // device may still meet another error further on without failing the case.
        EXPECT_EQ(message == "the request names no device", !c.named)
            << c.name << " " << answer.body;
        if (!c.named) {
            EXPECT_EQ(foundation::json::string(json["error"], "code"), "err.001") << c.name;
        }
    }
}

}  // namespace
