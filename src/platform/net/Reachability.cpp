#include "platform/net/Reachability.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>

#include "platform/foundation/Config.h"

namespace net {
namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

std::optional<std::string> readText(const char* path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
        out.push_back(field);
    return out;
}

std::set<std::string> interfacesUp() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_name && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) &&
            !(entry->ifa_flags & IFF_LOOPBACK)) {
            names.insert(entry->ifa_name);
        }
    }
    freeifaddrs(list);
    return names;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>();
}

std::optional<unsigned> Reachability::flagsFromRouteTables(
    std::optional<std::string_view> ipv4Routes, std::optional<std::string_view> ipv6Routes,
    const std::set<std::string>& up) {
    if (!ipv4Routes && !ipv6Routes)
        return std::nullopt;
    bool defaultRoute = false;
    if (ipv4Routes) {
        std::istringstream in{std::string(*ipv4Routes)};
        std::string line;
        std::getline(in, line);  // the column titles
        while (std::getline(in, line)) {
            auto f = fields(line);
            // Iface Destination Gateway Flags RefCnt Use Metric Mask …
            if (f.size() < 8 || !up.count(f[0]))
                continue;
            unsigned long flags = std::strtoul(f[3].c_str(), nullptr, 16);
            if (f[1] == "00000000" && f[7] == "00000000" && (flags & kRouteUp) &&
                !(flags & kRouteReject)) {
                defaultRoute = true;
            }
        }
    }
    if (ipv6Routes) {
        std::istringstream in{std::string(*ipv6Routes)};
        std::string line;
        while (std::getline(in, line)) {
            auto f = fields(line);
            // destination, prefix length, source, source prefix, next hop, metric, refs,
            // use, flags, interface
            if (f.size() < 10 || !up.count(f[9]))
                continue;
            unsigned long flags = std::strtoul(f[8].c_str(), nullptr, 16);
            if (f[0] == std::string(32, '0') && f[1] == "00" && (flags & kRouteUp) &&
                !(flags & kRouteReject)) {
                defaultRoute = true;
            }
        }
    }
    return defaultRoute ? unsigned(kReachabilityFlagsReachable) : 0u;
}

bool Reachability::getFlags(unsigned* flags) const {
    auto setting = foundation::Config::shared().value("network.reachabilityFlags");
    if (setting.is_number()) {
        if (flags)
            *flags = setting.get<unsigned>();
        return true;
    }
    auto ipv4 = readText("/proc/net/route");
    auto ipv6 = readText("/proc/net/ipv6_route");
    auto result = flagsFromRouteTables(ipv4 ? std::optional<std::string_view>(*ipv4) : std::nullopt,
                                       ipv6 ? std::optional<std::string_view>(*ipv6) : std::nullopt,
                                       interfacesUp());
    if (!result)
        return false;
    if (flags)
        *flags = *result;
    return true;
}

bool Reachability::isReachable() const {
    unsigned flags = 0;
    return getFlags(&flags) && (flags & kReachabilityFlagsReachable);
}

bool Reachability::connectionRequired() const {
    unsigned flags = 0;
    return getFlags(&flags) && (flags & kReachabilityFlagsConnectionRequired);
}

}  // namespace net
