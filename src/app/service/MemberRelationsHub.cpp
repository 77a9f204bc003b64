/*
 * Hands follows to UserFollowManager together with the session they are made in, and spreads
 * relations to the observers. Answers to a request belong in publishAnswer, which drops those of
 * an ended session; publish makes no such check.
 */
#include "app/service/MemberRelationsHub.h"

#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsObserver.h"
#include "app/service/MemberSession.h"
#include "app/service/UserFollowManager.h"
#include "platform/foundation/Shared.h"

MemberRelationsHub& MemberRelationsHub::sharedHub() {
    return foundation::Shared<MemberRelationsHub>::instance();
}

void MemberRelationsHub::sendFollow(const std::shared_ptr<const MemberSession>& session,
                                    bool follow, const LRVSNSUserIdentityProtocol& target,
                                    Sent sent, Failed failed) {
    UserFollowManager::sendFollow(session, follow, target, std::move(sent), std::move(failed));
}

void MemberRelationsHub::addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) {
    observers_.add(observer);
}

void MemberRelationsHub::removeObserver(const MemberRelationsObserver* observer) {
    observers_.remove(observer);
}

void MemberRelationsHub::publish(const MemberRelation& relation) {
    // The snapshot keeps the loop steady when an observer adds or removes one while it is told.
    for (const auto& observer : observers_.snapshot())
        observer->memberRelationDidChange(relation);
}

void MemberRelationsHub::publishAnswer(const MemberSession& sender,
                                       const MemberRelation& relation) {
    // This asks the sending session itself, not who is signed in: after a content reset the same
    // member has a new session, and an answer to the old one is dropped too.
    if (sender.isCurrent())
        publish(relation);
}
