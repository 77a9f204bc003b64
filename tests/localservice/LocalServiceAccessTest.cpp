// Every route declares what it asks of its caller, and the service checks it before the
// handler runs: the table of routes and rules, and each rule refusing a caller without it.

#include <gtest/gtest.h>

#include <sstream>

#include "LocalServiceTestSupport.h"
#include "ServiceFixture.h"
#include "platform/foundation/Text.h"

namespace {

using localservicetest::Member;

class LocalServiceAccessTest : public localservicetest::ServiceFixture {
  protected:
    struct Route {
        std::string method, pattern, rule;
    };
    std::vector<Route> routes() {
        std::vector<Route> list;
        for (const auto& line : world->service->routes()) {
            std::istringstream in(line);
            Route route;
            in >> route.method >> route.pattern >> route.rule;
            list.push_back(route);
        }
        return list;
    }
    // The route's path with every capture filled in.
    static std::string pathOf(const std::string& pattern, const std::string& token) {
        std::string path;
        for (const auto& segment : foundation::text::split(pattern, "/")) {
            if (segment.empty())
                continue;
            path += "/" + (segment == ":token" ? token : segment[0] == ':' ? "1" : segment);
        }
        return path.empty() ? "/" : path;
    }
};

TEST_F(LocalServiceAccessTest, EveryRouteDeclaresItsRule) {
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
POST /ridds/registerEmail/v1 member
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
GET /facebook/dialog/oauth none
POST /facebook/dialog/oauth/allow none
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
GET / none
GET /sp_terms.html none
GET /privacy.html none
GET /rom-examples/:name none
POST /incentive/add/v1 member
GET /incentive/get/v1/:token/:incentive member
GET /incentive/getAll/v2/:token member
GET /notices/get/v1/:language/:page api-key
GET /howto/:page none
GET /ridds/getProductList/v2/:token/:seller/:language/:page member
GET /ridds/getProductList/v2r/:seller/:language/:page none
GET /rewards/checkState/v1/:token/:product member
POST /rewards/purchase/v1 member
POST /rewards/subscribe/v1 member
GET /shop-contents/:product/summer.zip none
POST /ridds/subscribe/v1 member
POST /ridds/generateEmail/v1 member
GET /shops/:seller/premiums none
GET /rewards/getPointGrantItemList/v1/:token/:uuid/:language/:version/:page member
GET /rewards/getPointGrantItemState/v1/:token/:uuid/:language/:version/:offer member
GET /rewards/getAchievedPointGrantIdList/v1/:token member
POST /rewards/grantPoint/v1 member
POST /rewards/setInstalledApps/v1 member
GET /offers/:offer/store none
POST /offers/:offer/install none
GET /offers/:offer/complete none
POST /dev/shopMail/v1 none
GET /incentiveWallpapers/getAll/v1/:token member
GET /incentiveWallpapers/getAll/v1r/:language none
GET /wallpapers/get/v1 api-key
GET /wallpaper-pictures/:name none
GET /faq/ios/index.html none
GET /faq/ios/answer/lirvaneAccount.html none
GET /staff_credit/ none
GET /mail/confirm/:token none
POST /mail/confirm/:token none
GET /dev/worldProof/v1 none
POST /sms/send none
POST /sms/auth none
GET /ivr/number none
POST /ivr/auth none
GET /dev/worldProof/v1 none
)";
    std::string listed;
    for (const auto& line : world->service->routes())
        listed += line + "\n";
    EXPECT_EQ(listed, expected);
}

TEST_F(LocalServiceAccessTest, EachRuleRefusesACallerWithoutWhatItAsks) {
    Member stranger = world->signUp("Stranger");
    world->service->world().expireTokens(stranger.identifier);
    int checked = 0;
    for (const auto& route : routes()) {
        if (route.rule == "none")
            continue;
        ++checked;
        std::map<std::string, std::string> headers;
        std::string body;
        std::string path = pathOf(route.pattern, stranger.token);
        if (route.rule == "member") {
            // A known member's token that has expired, sent by the member's own device.
            headers["uuid"] = stranger.uuid;
            headers["api-key"] = "key";
            if (route.pattern.find(":token") == std::string::npos) {
                headers["content-type"] = "application/x-www-form-urlencoded";
                body = "token=" + stranger.token;
            }
        }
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
    EXPECT_GT(checked, 70);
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
        auto answer = world->service->handle("POST", "/devices/settings/v1", headers, c.body);
        auto json = foundation::json::parse(answer.body).value_or(Json());
        const std::string message = foundation::json::string(json["error"], "message");
        EXPECT_EQ(message == "the request names no device", !c.named)
            << c.name << " " << answer.body;
        if (!c.named) {
            EXPECT_EQ(foundation::json::string(json["error"], "code"), "err.001") << c.name;
        }
    }
}

}  // namespace
