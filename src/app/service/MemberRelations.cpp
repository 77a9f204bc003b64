#include "app/service/MemberRelations.h"

#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsObserver.h"
#include "platform/foundation/Shared.h"

MemberRelations& MemberRelations::sharedRelations() {
    return foundation::Shared<MemberRelations>::instance();
}

void MemberRelations::addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) {
    observers_.add(observer);
}

void MemberRelations::removeObserver(const MemberRelationsObserver* observer) {
    observers_.remove(observer);
}

void MemberRelations::publish(const MemberRelation& relation) {
    for (const auto& observer : observers_.snapshot())
        observer->memberRelationDidChange(relation);
}
