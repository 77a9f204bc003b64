#pragma once

struct MemberRelation;

// Told of each relation the service answered for the signed-in member.
class MemberRelationsObserver {
  public:
    virtual ~MemberRelationsObserver() = default;
    virtual void memberRelationDidChange(const MemberRelation& relation) = 0;
};
