/*
 * Keeps a list of registrations behind one mutex and delivers each posted notification, on the
 * posting thread, to those whose name and object match. A post copies the matching entries under
 * the lock and runs their blocks without it, so a block may itself post, register or remove.
 * Removal both erases an entry and sets its removed flag, which is how a delivery already under
 * way learns of it. Observations are movable handles that hold a token and give it back through
 * removeToken().
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Notification.h"

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Allocated and never deleted, so an observation destroyed during the program's exit still
    // finds the centre to remove itself from.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void* observer, std::string name,
                                                          const void* object, Block block) {
    std::lock_guard lock(mutex_);
    auto registration = std::make_shared<Registration>();
    // Tokens start at 1 and count up, so the 0 of an empty observation matches no registration.
    // The same observer may register twice and is then called twice, in order of registration.
    registration->token = nextToken_++;
    registration->observer = observer;
    registration->name = std::move(name);
    registration->object = object;
    registration->block = std::move(block);
    registrations_.push_back(registration);
    return registration->token;
}

NotificationCenter::Observation::Observation(Observation&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)), token_(std::exchange(other.token_, 0)) {}

NotificationCenter::Observation& NotificationCenter::Observation::operator=(
    Observation&& other) noexcept {
    // Without this check, assigning an observation to itself would remove its own registration in
    // reset().
    if (this != &other) {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        token_ = std::exchange(other.token_, 0);
    }
    return *this;
}

NotificationCenter::Observation::~Observation() {
    reset();
}

void NotificationCenter::Observation::reset() {
    // The centre pointer is cleared first, so a second reset(), or the destructor after one, does
    // nothing.
    if (auto* center = std::exchange(center_, nullptr))
        center->removeToken(std::exchange(token_, 0));
}

NotificationCenter::Observation NotificationCenter::observe(std::string name, const void* object,
                                                            Block block) {
    // No observer identity: only the observation's token removes it (removeObserver ignores a
    // null observer).
    const Token token = addObserver(nullptr, std::move(name), object, std::move(block));
    return Observation(this, token);
}

void NotificationCenter::removeObserver(const void* observer) {
    if (!observer)
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& r) {
        if (r->observer != observer)
            return false;
        r->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name,
                                        const void* object) {
    if (!observer)
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& r) {
        if (r->observer != observer)
            return false;
        // An empty name or a null object leaves that filter out, as in post(). A registration made
        // for every name has an empty name itself, so removing by a particular name leaves it in
        // place.
        if (!name.empty() && r->name != name)
            return false;
        if (object && r->object != object)
            return false;
        r->removed = true;
        return true;
    });
}

void NotificationCenter::removeToken(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& r) {
        if (r->token != token)
            return false;
        r->removed = true;
        return true;
    });
}

void NotificationCenter::post(const Notification& notification) {
    // Shared ownership keeps a registration and its block alive through this delivery even if it
    // is erased meanwhile. An observer added by one of the blocks is not in this copy and first
    // hears the next post.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            if (!r->name.empty() && r->name != notification.name)
                continue;
            if (r->object && r->object != notification.object)
                continue;
            matching.push_back(r);
        }
    }
    for (const auto& r : matching) {
        bool removed;
        {
            std::lock_guard lock(mutex_);
            removed = r->removed;
        }
        // A registration removed by an earlier observer of this post is not called.
        if (!removed && r->block)
            r->block(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object) {
    post(Notification{std::move(name), object, Json::object()});
}

void NotificationCenter::post(std::string name, const void* object, const Json& userInfo) {
    post(Notification{std::move(name), object, userInfo});
}

std::size_t NotificationCenter::registrationCount() const {
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

void NotificationCenter::reset() {
    // Declared outside the locked scope so that the blocks are destroyed after the mutex is
    // released: something a block captured may call back into the centre as it goes.
    std::vector<std::shared_ptr<Registration>> old;
    {
        std::lock_guard lock(mutex_);
        for (auto& r : registrations_)
            r->removed = true;
        old.swap(registrations_);
    }
}

}  // namespace foundation
