#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace net {

// The platform's reachability flags (bit values as the platform defines them).
enum ReachabilityFlags : unsigned {
    kReachabilityFlagsTransientConnection = 1u << 0,
    kReachabilityFlagsReachable = 1u << 1,
    kReachabilityFlagsConnectionRequired = 1u << 2,
};

// Whether the internet can be reached from this machine, as its interfaces and routes
// tell: reachable when an interface that is up carries a default route (IPv4 or IPv6).
// Linux knows no connections made on demand, so "connection required" and "transient
// connection" are never set. The setting "network.reachabilityFlags" (a number) replaces
// the reading, to try the offline paths of the application. The HTTP client asks it when
// a host cannot be found or reached: without a route out, that is "not connected" (−1009).
class Reachability {
  public:
    // Reachability of the zero address: the internet at large.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    // The current flags; false when they cannot be read.
    bool getFlags(unsigned* flags) const;
    bool isReachable() const;
    bool connectionRequired() const;

    // The flags told by the kernel's route tables (/proc/net/route and
    // /proc/net/ipv6_route text) and the names of the interfaces that are up; nullopt when
    // neither table could be read.
    static std::optional<unsigned> flagsFromRouteTables(std::optional<std::string_view> ipv4Routes,
                                                        std::optional<std::string_view> ipv6Routes,
                                                        const std::set<std::string>& interfacesUp);
};

}  // namespace net
