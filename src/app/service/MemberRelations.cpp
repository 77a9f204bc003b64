/*
 * Sends follows through UserFollowManager and tells the registered observers of the relations that
 * come of them. An answer enters by publishAnswer, which compares its sender with the current
 * account before passing it to publish; publish itself tells everyone without asking.
 */
#include "app/service/MemberRelations.h"

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/UserFollowManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"

MemberRelations& MemberRelations::sharedRelations() {
    return foundation::Shared<MemberRelations>::instance();
}

void MemberRelations::sendFollow(bool follow, const LRVSNSUserIdentityProtocol& target, Sent sent,
                                 Failed failed) {
    UserFollowManager::sendFollow(follow, target, std::move(sent), std::move(failed));
}

void MemberRelations::addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) {
    observers_.add(observer);
}

void MemberRelations::removeObserver(const MemberRelationsObserver* observer) {
    observers_.remove(observer);
}

void MemberRelations::publish(const MemberRelation& relation) {
    // The loop runs over a snapshot, so an observer may add or remove observers while it is told.
    for (const auto& observer : observers_.snapshot())
        observer->memberRelationDidChange(relation);
}

void MemberRelations::publishAnswer(const Json& sender, const MemberRelation& relation) {
    // The account is read when the answer arrives, not when the request was sent, so an answer
    // outlasting its sign-in is dropped.
    if (LRVAccountManager::currentAccount().hasSNSIdentifier(sender))
        publish(relation);
}
