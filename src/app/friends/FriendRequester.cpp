/*
 * Collects the account, its linked networks and the device's open sessions into one value. The
 * strings are held in the struct itself, so a request built from it keeps the identity of that
 * moment even if the account or a session changes later.
 */
#include "app/friends/FriendRequester.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"

FriendRequester FriendRequester::current(std::shared_ptr<const MemberSession> session) {
    const auto& account = LRVAccountManager::currentAccount();
    FriendRequester who;
    who.member = account.isSNSUser();
    who.deviceOnly = account.isROMUser();
    // Has to come before the move below, which leaves session null. A null session and one without
    // a token both give "".
    who.token = session ? session->token().value_or("") : std::string();
    who.session = std::move(session);
    if (account.hasFacebookAccount())
        who.linkedFacebook = Network{.identifier = account.facebookID(),
                                     .token = account.facebookToken(),
                                     .tokenSecret = {}};
    if (account.hasTwitterAccount())
        who.linkedTwitter = Network{.identifier = account.twitterID(),
                                    .token = account.twitterToken(),
                                    .tokenSecret = account.twitterTokenSecret()};
    // Read whatever the account is, so a member can have linked accounts and open sessions filled
    // in side by side.
    const auto& facebook = LRVFBManager::sharedManager();
    if (facebook.isSessionOpen())
        who.facebookSession = Network{.identifier = facebook.facebookID(),
                                      .token = facebook.facebookToken(),
                                      .tokenSecret = {}};
    const auto& twitter = LRVTWManager::sharedManager();
    if (twitter.isSessionOpen())
        who.twitterSession = Network{.identifier = twitter.twitterID(),
                                     .token = twitter.twitterToken(),
                                     .tokenSecret = twitter.twitterTokenSecret()};
    return who;
}
