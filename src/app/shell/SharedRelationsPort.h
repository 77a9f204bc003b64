#pragma once

#include <memory>

#include "app/service/MemberRelations.h"

// A feature's follows port hears every relation the service answered from the one shared
// place; `Port` declares the observation as `addObserver`/`removeObserver`.
template <class Port>
class SharedRelationsPort : public Port {
  public:
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        MemberRelations::sharedRelations().addObserver(observer);
    }
    void removeObserver(const MemberRelationsObserver* observer) override {
        MemberRelations::sharedRelations().removeObserver(observer);
    }
};
